#include "platform/path.h"

namespace platform {

std::string ExtractFilePath(std::string_view path) {
    const size_t slash = path.rfind(kPathSeparator);
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash + 1));
}

std::string ExtractFileName(std::string_view path) {
    const size_t slash = path.rfind(kPathSeparator);
    if (slash == std::string_view::npos) return std::string(path);
    return std::string(path.substr(slash + 1));
}

std::string ExecutableFolder() { return ExtractFilePath(ExecutablePath()); }

}  // namespace platform
