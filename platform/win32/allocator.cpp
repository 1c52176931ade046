#include "platform/allocator.h"

namespace platform {

// The C runtime's heap on Windows already keeps freed blocks for reuse; there
// is no mapping threshold to turn off.
void KeepLargeBlocksForReuse() {}

}  // namespace platform
