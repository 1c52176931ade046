#pragma once
#include <functional>
#include <string>

#include "apply_plan.h"
#include "failure.h"
#include "imagelib/gra.h"
#include "package/data_file.h"
#include "put_into_place.h"
#include "target_folder.h"
#include "working_file.h"

namespace zelfin {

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
