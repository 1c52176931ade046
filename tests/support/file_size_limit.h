// Making writes fail on purpose. Tests run as root, so permission bits cannot
// make a write fail: a file-size limit, a missing folder or a file standing
// where a folder should be can.
#pragma once
#include <sys/resource.h>

#include <functional>

namespace testsupport {

// While alive, no file of this process may grow beyond `bytes`: a write past
// the limit comes back short or fails with EFBIG instead of raising SIGXFSZ
// (ignored meanwhile). Throws std::runtime_error when the limit cannot be set.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

// Runs body in a forked child under a file-size limit with SIGXFSZ at its
// default action, which ends the process, as a shell's "ulimit -f" leaves it.
// Returns body's result as the child's exit code, or -1 when a signal ended
// the child.
[[nodiscard]] int ExitCodeUnderSizeLimit(rlim_t bytes, const std::function<int()> &body);

}  // namespace testsupport
