// The parts of file.h that need nothing of the system beyond the rest of
// file.h, for both sides.
#include "platform/file.h"

#include <string>

namespace platform {

bool WriteWholeFile(const std::string &path, const void *bytes, size_t n) {
    File file = File::Create(path);
    if (!file.IsOpen()) return false;
    if (file.WriteAll(bytes, n) && file.Close()) return true;
    file.Close();
    DeleteFile(path);
    return false;
}

std::string FreeFileName(const std::string &folder, const std::string &stem, const std::string &extension) {
    // FileExists sees a dangling symbolic link too: it names nothing
    // readable, but creating a file through it would write wherever it points.
    std::string candidate = folder + stem + extension;
    for (int n = 1; FileExists(candidate); ++n) candidate = folder + stem + "-" + std::to_string(n) + extension;
    return candidate;
}

}  // namespace platform
