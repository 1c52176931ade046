#pragma once
#include <mutex>
#include <string>
#include <vector>

namespace zelfin {

// The target folder held open for the length of an application pass.
// Renames and removals go through the open folder, not its path: were the
// folder moved or renamed while the pass runs, the clean-up still reaches
// the files the pass made, wherever the folder now is.
class TargetFolder {
public:
    explicit TargetFolder(std::string path);  // path ends in '/'
    ~TargetFolder();
    TargetFolder(const TargetFolder &) = delete;
    TargetFolder &operator=(const TargetFolder &) = delete;

#if defined(_WIN32)
    [[nodiscard]] bool IsOpen() const { return open_; }
#else
    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
#endif
    [[nodiscard]] const std::string &Path() const { return path_; }

    // Names are plain file names inside the folder.
    [[nodiscard]] bool Rename(const std::string &from, const std::string &to) const;
    void Remove(const std::string &name) const;
    // Anything under the name, a dangling link included.
    [[nodiscard]] bool Has(const std::string &name) const;

    // A file the pass made and must remove unless it becomes a target or a
    // backup. Safe from several threads.
    void AddScratch(const std::string &name);
    // Removes every scratch file still listed, and forgets them.
    void RemoveScratch();
    // Forgets a scratch file that has been put into place.
    void KeepScratch(const std::string &name);

private:
    std::string path_;
#if defined(_WIN32)
    // Windows renames by path; a folder in use by the pass cannot be moved
    // away there while files inside it are open.
    bool open_ = false;
#else
    int fd_ = -1;
#endif
    std::mutex scratchLock_;
    std::vector<std::string> scratch_;
};

}  // namespace zelfin
