#pragma once
#include <QString>

namespace platform {

// The folder a path typed or pasted into the folder prompt names, as an
// absolute, cleaned path (symbolic links kept as written); empty when it
// names no existing folder. Accepted forms: an absolute path, a path
// relative to base, "~" or "~/..." for the home folder, and a "file://" URL
// as file managers put on the clipboard. Blanks around a pasted path are
// dropped only when the path as typed names nothing.
[[nodiscard]] QString ResolveTypedFolder(const QString &typed, const QString &base);

}  // namespace platform
