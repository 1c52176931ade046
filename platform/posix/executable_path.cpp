#include "platform/path.h"

#include <unistd.h>

#include <vector>

namespace platform {

std::string ExecutablePath() {
    // readlink neither terminates nor reports truncation: a result that fills
    // the buffer may have been cut, so grow and ask again.
    std::vector<char> buffer(256);
    while (true) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform
