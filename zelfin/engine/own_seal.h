#pragma once
#include "package/seal.h"

namespace zelfin {

// The seal in this program's own reserved block: Empty in the template as
// built (and in every program but a finished package's applier), Filled once
// finishing wrote the package's hashes into the distribution file.
[[nodiscard]] package::SealState ReadOwnSeal(package::Seal &seal);

}  // namespace zelfin
