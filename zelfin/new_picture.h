#pragma once
#include <functional>
#include <string>

#include "apply_plan.h"
#include "failure.h"
#include "imagelib/gra.h"
#include "package/data_file.h"
#include "platform/file.h"
#include "put_into_place.h"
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

struct NewPictureInput {
    const FileJob &job;
    const package::DataFileReader &dataFile;
    int32_t quality = 0;
    const Gra &gra;
};

// Writes the job's new picture beside its target, and with a backup name a
// copy of the old file's bytes, both under fresh names registered as scratch
// in folder and returned in replacement. The old file is copied to the new
// picture's name and decoded from there (with flag 1, so the library keeps
// its colour profile and camera data for the save to that name); each
// entry's blob goes through the working file and is pasted onto that one
// picture in order; the composite goes through the working file as a BMP
// and is saved once, as JPEG at quality, over the copy. The target is only
// read. WriteFailed on any failure; Cancelled when cancelled() says so
// between entries.
[[nodiscard]] Failure WriteNewPicture(const NewPictureInput &input, TargetFolder &folder, WorkingFile &work,
                                      Replacement &replacement, const std::function<bool()> &cancelled);

}  // namespace zelfin
