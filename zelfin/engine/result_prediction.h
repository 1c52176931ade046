#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imagelib/gra.h"
#include "package/content_sums.h"
#include "package/splice_list.h"
#include "platform/string_list.h"
#include "zelfin/engine/apply_progress.h"
#include "zelfin/engine/failure.h"

namespace zelfin {

// An old file a package patches, where the author's copy of it lies.
struct OldFileSource {
    std::string name;  // code page 932, as on the entries' name lines
    std::string path;  // the author's file, in the file system's encoding
    std::string hash;  // its SHA-256 when it was recorded (lower-case hex)
};

// The splice record that turns an old file's bytes into its result's, when
// there is one (the authoring tool's; the applier only reads records).
using SpliceMaker = std::function<std::optional<package::FileSplice>(
    const std::string &cp932Name, const std::vector<uint8_t> &old, const std::vector<uint8_t> &result)>;

struct PredictionRequest {
    const platform::TStringList &controlList;  // header and entries as the package has them
    std::string dataFilePath;                  // its zelfin.dat
    std::vector<OldFileSource> oldFiles;       // one per distinct name, in content-list order
    // A folder (ending in '/') where the old files get second names and the
    // results are written for a moment: the package folder.
    std::string scratchFolder;
    int workers = 0;  // 0: min(cores, 4), as the applier
    // For a lossless package: asked about every file once its result is made.
    SpliceMaker makeSplice = nullptr;
};

enum class PredictionVerdict {
    Predicted,
    OldFileMissing,  // an old file cannot be read any more
    OldFileChanged,  // an old file is no longer what was recorded: its result would not be the recipient's
    Failed,          // the image library (or the disk) failed on a file; report says how
    Cancelled,
};

struct PredictionResult {
    PredictionVerdict verdict = PredictionVerdict::Failed;
    std::string file = {};      // the file concerned (UTF-8), for every verdict but Predicted and Cancelled
    FailureReport report = {};  // for Failed: the problem and the library's reason
    // For Predicted: one line per old file, in the request's order, with the
    // SHA-256 of the file the applier will write.
    package::ContentList results = {};
    // For Predicted: the splice records made, in the same order.
    package::SpliceList splices = {};
};

// What the applier will write for each file: every file of the package is
// put through WriteNewPicture, the applier's own step, with the package's
// quality and patch mode and the library gra, on a second name of the
// author's old file (a copy where the disk has no second names) in
// scratchFolder, and the new picture hashed. The author's files are only
// read; everything made in scratchFolder is removed whatever happens.
// observer hears of each file and may cancel. Throws ConvertError for a
// header line that is not an integer.
[[nodiscard]] PredictionResult PredictResults(const PredictionRequest &request, const Gra &gra,
                                              ApplyObserver *observer = nullptr);

}  // namespace zelfin
