#pragma once
#include <cstddef>
#include <string>

#include "platform/file.h"
#include "target_folder.h"

namespace zelfin {

// A worker's working file ("tmp.bmp", or the first free name of that stem):
// created exclusively and kept open, rewritten through its descriptor for
// every blob and composite, so no name is ever opened for writing twice.
class WorkingFile {
public:
    explicit WorkingFile(TargetFolder &folder);
    [[nodiscard]] bool IsOpen() const { return file_.IsOpen(); }
    [[nodiscard]] const std::string &Path() const { return path_; }
    // Replaces the whole content; false when it cannot all be written.
    [[nodiscard]] bool Rewrite(const void *bytes, size_t n);
    // Empties the file, so its pages never need to reach the disk.
    void Empty();

private:
    platform::File file_;
    std::string path_;
};

}  // namespace zelfin
