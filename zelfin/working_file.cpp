/*
 * Creates a uniquely named scratch file in the target folder, registers its name there, and
 * rewrites or empties it in place through the open descriptor.
 */
#include "working_file.h"

#include <cstdio>

#include "platform/path.h"

namespace zelfin {

WorkingFile::WorkingFile(TargetFolder &folder) {
    platform::FreshFile fresh = platform::CreateFreshFile(folder.Path(), "tmp", ".bmp");
    if (!fresh.file.IsOpen()) return;
    file_ = std::move(fresh.file);
    path_ = std::move(fresh.path);
    folder.AddScratch(platform::ExtractFileName(path_));
}

bool WorkingFile::Rewrite(const void *bytes, size_t n) {
    return file_.Truncate(0) && file_.Seek(0, SEEK_SET) == 0 && file_.WriteAll(bytes, n);
}

void WorkingFile::Empty() { (void)file_.Truncate(0); }

}  // namespace zelfin
