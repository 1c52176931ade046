#pragma once
#include <functional>
#include <string>

#include "imagelib/gra.h"
#include "package/data_file.h"
#include "package/splice_list.h"
#include "zelfin/engine/apply_plan.h"
#include "zelfin/engine/background_flush.h"
#include "zelfin/engine/failure.h"
#include "zelfin/engine/put_into_place.h"
#include "zelfin/engine/target_folder.h"

namespace zelfin {

struct NewPictureInput {
    const FileJob &job;
    const package::DataFileReader &dataFile;
    int32_t quality = 0;
    const Gra &gra;
    // Try the lossless patch first (see below).
    bool lossless = false;
    // Called when a lossless patch was asked for but the file is re-encoded
    // whole instead, with the image library's reason (English, may be empty).
    std::function<void(const std::string &reason)> fellBack;
    // Where the library's patch calls leave their new file for flushing,
    // instead of waiting for the disk themselves; null: they wait.
    BackgroundFlush *flush = nullptr;
    // With lossless: how the file's bytes become the new picture's, where the
    // package records it. The splice is used instead of the library.
    const package::FileSplice *splice = nullptr;
};

// Writes the job's new picture beside its target, and with a backup name
// the old file's bytes, both under fresh names registered as scratch in
// folder and returned in replacement. The old file's bytes are put under the
// new picture's name (a second name for the same file where the disk has
// them, else a copy); each entry's blob is decoded from memory, and the
// library decodes the file, pastes the blocks on in order and saves it once
// at quality (keeping its colour profile and camera data), renaming the new
// file over that name. It streams the picture through a few rows at a time;
// a file in another format under a JPEG's name, or a library without that
// call, goes through the library's own copy of the whole picture instead
// (loaded with flag 1, pasted on, saved), with the same bytes as the result.
// Nothing else is written: no picture makes a round trip through a file. The
// target is only read; no file is ever written in place.
// With lossless, the blocks are first put in by the library's lossless
// patch, which re-encodes only the blocks the rectangles touch; where it
// cannot (a CMYK file, arithmetic coding, a library without it, a blob that
// does not decode) the picture is made the default way and fellBack called.
// With lossless and a splice record, the library is not called: the new
// picture is the old bytes spliced in memory (SpliceFile), hashed there into
// replacement.newPictureHash and written under a fresh name;
// FileProblem::SpliceUnusable when the record does not fit the file.
// With input.flush, the new picture written by a patch call or spliced is
// handed to it to be flushed (the whole-picture route flushes its own save).
// WriteFailed on any failure (a library without the extensions included),
// naming the file and, where the image library gave one, its problem and the
// library's reason; Cancelled when cancelled() says so between entries. Uses
// the library's state of the calling thread.
[[nodiscard]] FailureReport WriteNewPicture(const NewPictureInput &input, TargetFolder &folder,
                                            Replacement &replacement, const std::function<bool()> &cancelled);

}  // namespace zelfin
