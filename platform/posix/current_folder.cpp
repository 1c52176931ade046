#include "platform/path.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {

std::string CurrentFolder() {
    // getcwd fails with ERANGE rather than cut a long path: grow and ask again.
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace platform
