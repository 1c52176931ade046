/*
 * Runs the batch command from checked options to either a finished package or a failure that takes
 * away what it wrote. RunBatch checks the settings and folders, pairs the files, and lets
 * RunInOrder compare pairs on worker threads through PreparePair. One consumer hands the results
 * in pair order to BatchRecorder, which starts the package at the first pair with rectangles and
 * records each rectangle. Frames travel from the comparing workers to the recorder and back
 * through a shared FramePool. Afterwards the package is finished, the table printed and the review
 * page written; on failure PackageCleanup removes what the run itself created.
 */
#include "zelforge/batch/batch_run.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "imagelib/gra.h"
#include "package/content_sums.h"
#include "package/package_files.h"
#include "package/splice_list.h"
#include "platform/file.h"
#include "platform/int_text.h"
#include "platform/path.h"
#include "zelforge/batch/batch_pairs.h"
#include "zelforge/batch/batch_report.h"
#include "zelforge/batch/frame_pool.h"
#include "zelforge/batch/ordered_parallel.h"
#include "zelforge/batch/pair_comparison.h"
#include "zelforge/batch/review_page.h"
#include "zelforge/core/authoring_log.h"
#include "zelforge/core/authoring_vars.h"
#include "zelforge/core/begin_marking.h"
#include "zelforge/core/finish_package.h"
#include "zelforge/core/record_entry.h"
#include "zelforge/core/result_hashes.h"
#include "zelforge/core/settings_check.h"
#include "zelforge/core/start_package.h"
#include "zelforge/core/texts.h"

namespace zelforge {

namespace {

// The window's log has no place here: the table says what was recorded.
class NoLog : public AuthoringLog {
public:
    void AddLogLine(const std::string &) override {}
};

// A file that exists but cannot be opened for reading counts as absent here.
bool Exists(const std::string &path) {
    platform::File file = platform::File::OpenRead(path);
    return file.IsOpen();
}

// What a failed run must take away again: only what it wrote itself (the
// data file once created, the lists once finishing began), and the copies
// only when they were not there before.
class PackageCleanup {
public:
    explicit PackageCleanup(AuthoringVars &vars) : vars_(vars) {}

    // Called right after StartPackage, whether it succeeded or not. The presence of the
    // distribution file, image library and page, and whether a data file is open, are all taken at
    // that moment.
    void NoteStart() {
        distributionWasThere_ = Exists(vars_.DistributionPath);
        libraryWasThere_ = Exists(vars_.PackageFolder + package::kImageLibraryName);
        pageWasThere_ = Exists(vars_.PackageFolder + package::kPageName);
        dataFileMade_ = vars_.DataFile != nullptr;
    }
    void NoteFinishing() { finishing_ = true; }

    // While the data file is still open it goes through CancelPackage; once made and closed, it is
    // deleted by name. The four lists and the copies are touched only after finishing began.
    void RemoveAll() {
        if (vars_.DataFile)
            CancelPackage(vars_);
        else if (dataFileMade_)
            platform::DeleteFile(vars_.PackageFolder + package::kDataFileName);
        if (!finishing_) return;
        platform::DeleteFile(vars_.PackageFolder + package::kControlListName);
        platform::DeleteFile(vars_.PackageFolder + package::kContentListName);
        platform::DeleteFile(vars_.PackageFolder + package::kResultListName);
        platform::DeleteFile(vars_.PackageFolder + package::kSpliceListName);
        if (!distributionWasThere_) platform::DeleteFile(vars_.DistributionPath);
        if (!libraryWasThere_) platform::DeleteFile(vars_.PackageFolder + package::kImageLibraryName);
        if (!pageWasThere_) platform::DeleteFile(vars_.PackageFolder + package::kPageName);
    }

private:
    AuthoringVars &vars_;
    bool dataFileMade_ = false;
    bool finishing_ = false;
    // These stay true until NoteStart runs, so a run that never started deletes none of these
    // three files.
    bool distributionWasThere_ = true;
    bool libraryWasThere_ = true;
    bool pageWasThere_ = true;
};

// Finishing works out every file's result: the same counter as the pairs,
// over the files, and the same interrupt.
class ResultProgress : public zelfin::ApplyObserver {
public:
    // The counter is built on the first FileStarted, when the total is first known. The lock
    // guards that creation and the drawing against calls from more than one thread.
    explicit ResultProgress(const BatchIo &io) : io_(io) {}
    void FileStarted(int number, int total, const std::string &nameUtf8) override {
        const std::lock_guard<std::mutex> guard(lock_);
        if (!progress_) progress_ = std::make_unique<BatchProgress>(io_.err, io_.progressOnTerminal, total);
        progress_->Done(number, nameUtf8);
    }
    // Polls the same flag the recording loop checks, so an interrupt also stops working out the
    // results.
    bool CancelRequested() override { return io_.cancel != nullptr && io_.cancel->load(); }
    void Finish() {
        // There is nothing to end when no file was started.
        if (progress_) progress_->Finish();
    }

private:
    const BatchIo &io_;
    std::mutex lock_;
    std::unique_ptr<BatchProgress> progress_;
};

// A compared pair with its old file read and hashed when it has rectangles
// to record: on the worker that compared it, so that the thread recording
// the pairs in order only writes.
struct PreparedPair {
    ComparedPair compared;
    // Stays Started when the old file is not read because there are no rectangles; Take only looks
    // at it after that check.
    MarkingStart oldFileRead = MarkingStart::Started;
    OldFileNote oldFile;
};

PreparedPair PreparePair(const Gra &gra, const PicturePair &pair, bool review, FramePool &frames) noexcept {
    PreparedPair prepared;
    prepared.compared = ComparePair(gra, pair, review, frames);
    // With no rectangles there is nothing to record, so the old file is not read.
    if (prepared.compared.rectangles.empty()) return prepared;
    try {
        prepared.oldFileRead = ReadOldFile(pair.oldPath, prepared.oldFile);
    } catch (...) {
        // Only allocations throw here: as when comparing ran out of memory.
        frames.Give(prepared.compared.newPicture.release());
        // Resetting also drops the rectangles, so Take stops the run on Failed instead of
        // recording from a half-read old file.
        prepared.compared = ComparedPair();
        prepared.compared.verdict = PairVerdict::Failed;
    }
    return prepared;
}

// Holds the package being written (vars_) for the whole run. It is driven only from the in-order
// consumer, so it takes no locks.
class BatchRecorder {
public:
    BatchRecorder(const CheckedSettings &settings, const BatchOptions &options, const RecordSettings &record,
                  const Gra &gra, const std::string &currentFolder, BatchProgress &progress)
        : settings_(settings), options_(options), record_(record), gra_(gra), currentFolder_(currentFolder),
          progress_(progress), cleanup_(vars_) {}

    // False when the run must stop (the reason has been said).
    bool Take(const PicturePair &pair, const PreparedPair &prepared, BatchRow &row) {
        const ComparedPair &compared = prepared.compared;
        // Skips return true so the run goes on; only Failed stops it here.
        switch (compared.verdict) {
        case PairVerdict::Compared: break;
        case PairVerdict::OldUnreadable:
            return Skip(pair.name + texts::kCannotReadPictureSuffix,
                        "cannot read the old picture " + pair.oldPath + ", skipped");
        case PairVerdict::NewUnreadable:
            return Skip(pair.newPath + texts::kCannotReadPictureSuffix,
                        "cannot read the new picture " + pair.newPath + ", skipped");
        case PairVerdict::SizesDiffer:
            return Skip(pair.name + ": " + texts::kSizeDiffers,
                        "the pictures of " + pair.name + " differ in width or height, skipped");
        case PairVerdict::Failed:
            progress_.Say(pair.name + texts::kCannotCompareSuffix, "out of memory comparing " + pair.name);
            return false;
        }
        // Widened before multiplying: a 50000 x 50000 picture has 2,500,000,000 pixels, more than
        // an int holds.
        row.pictureArea = int64_t{compared.width} * compared.height;
        // An unchanged pair still yields a row with zero rectangles, which RunBatch later counts
        // as unchanged.
        if (compared.rectangles.empty()) return true;

        const OldFileNote &oldFile = prepared.oldFile;
        // Checked only now, so an unreadable old file skips just the pairs that have something to
        // record.
        if (prepared.oldFileRead != MarkingStart::Started)
            return Skip(MarkingRefusalText(prepared.oldFileRead, pair.name), "cannot record " + pair.name + ", skipped");
        // The package is begun lazily at the first pair with rectangles. A run with no changes
        // therefore creates nothing, and Started() stays false.
        if (!vars_.DataFile && !Start()) return false;
        // The data file grows by each recorded entry, so the offset difference is this pair's
        // bytes: going from 1000 to 4200 makes 3200.
        const int32_t before = vars_.DataOffset;
        for (const ChangeRect &rect : compared.rectangles) {
            const RecordRequest request{oldFile, compared.width, compared.height, rect, record_};
            const RecordResult result = RecordRectangle(vars_, request, *compared.newPicture, gra_, log_);
            // Any result other than Recorded stops the run. Entries already written for this pair
            // go away with the whole data file in RemoveAll.
            if (result.verdict != RecordVerdict::Recorded) {
                const std::string text = result.verdict == RecordVerdict::WorkingFileNotWritten
                                             ? texts::kFilePrefix + result.workingFile + texts::kCannotCreateFileSuffix
                                             : RecordFailureText(result, vars_);
                progress_.Say(text, "recording a rectangle of " + pair.name + " failed");
                return false;
            }
            // Counted only once recorded; on a failure the row is dropped anyway, because Take
            // returns false.
            ++row.rectangles;
            row.area += rect.Area();
        }
        row.bytes = vars_.DataOffset - before;
        return true;
    }

    // RunBatch reads this before finishing to tell a nothing-changed run from one that wrote a
    // package.
    [[nodiscard]] bool Started() const { return vars_.DataFile != nullptr; }
    [[nodiscard]] const std::vector<std::string> &Skipped() const { return skipped_; }
    // Where the package's distribution file is (absolute), once started.
    [[nodiscard]] const std::string &DistributionPath() const { return vars_.DistributionPath; }

    // Finishing as the window does it. False, with the reason said, when it failed.
    bool Finish(const std::string &toolFolder, zelfin::ApplyObserver *observer) {
        // Marked before predicting, so a throw or a failure anywhere below also lets RemoveAll
        // delete the lists and the new copies.
        cleanup_.NoteFinishing();
        try {
            const zelfin::PredictionResult predicted = PredictPackageResults(vars_, gra_, observer);
            if (predicted.verdict != zelfin::PredictionVerdict::Predicted) {
                // An empty failure text is reported as an interruption.
                const std::string text = PredictionFailureText(predicted);
                progress_.Say(text.empty() ? texts::kInterrupted : text,
                              "working out the results of " + (predicted.file.empty() ? "the package" : predicted.file) +
                                  " failed");
                return false;
            }
            const auto failed = FinishPackage(vars_, toolFolder, predicted.results, predicted.splices);
            // An empty list of failed copies means success; a non-empty one is named in the
            // message.
            if (failed && failed->empty()) return true;
            if (failed) progress_.Say(CopyFailureText(*failed), "copying into the package failed");
        } catch (const std::exception &e) {
            // The exception's own text, with a full stop added, becomes the first half of the
            // message.
            progress_.Say(std::string(e.what()) + ".", "writing the package failed");
        }
        return false;
    }

    void RemoveAll() { cleanup_.RemoveAll(); }

private:
    // A pair left out, said on the way and counted for the exit status; the
    // run goes on.
    bool Skip(const std::string &japanese, const std::string &english) {
        progress_.Say(japanese, english);
        // Only the first text is kept. RunBatch appends it to the review summary, and any entry
        // there turns the exit status into a with-skips one.
        skipped_.push_back(japanese);
        return true;
    }

    bool Start() {
        // NoteStart follows StartPackage even when it fails, so whatever was left behind can still
        // be removed.
        const StartResult started = StartPackage(settings_, vars_, log_, currentFolder_);
        cleanup_.NoteStart();
        if (started != StartResult::Started) {
            progress_.Say(vars_.PackageFolder + package::kDataFileName + texts::kCannotCreateSuffix,
                          "cannot create the data file in " + vars_.PackageFolder);
            return false;
        }
        // The lossless option goes into the control list as soon as the package starts, before any
        // entry is recorded.
        if (options_.lossless) vars_.ControlList.Put(package::kPatchModeLine, package::kLosslessPatchLine);
        return true;
    }

    const CheckedSettings &settings_;
    const BatchOptions &options_;
    const RecordSettings &record_;
    const Gra &gra_;
    const std::string &currentFolder_;
    BatchProgress &progress_;
    AuthoringVars vars_;
    NoLog log_;
    // Declared after vars_, so vars_ is built before cleanup_ takes its reference to it.
    PackageCleanup cleanup_;
    std::vector<std::string> skipped_;
};

// Only the file-name part is checked, in any letter case. A name that is just ".html" fails,
// because EndsWithNoCase needs something before the suffix.
bool IsHtmlName(const std::string &path) {
    const std::string name = platform::ExtractFileName(path);
    return EndsWithNoCase(name, ".html") || EndsWithNoCase(name, ".htm");
}

// The package's files together: what the author is about to send.
int64_t PackageBytes(const std::string &distributionPath) {
    // Every listed file is looked up beside the distribution file. Files that cannot be opened add
    // nothing, and a negative size counts as zero.
    const std::string folder = platform::ExtractFilePath(distributionPath);
    int64_t total = 0;
    for (const std::string &path :
         {distributionPath, folder + package::kDataFileName, folder + package::kControlListName,
          folder + package::kContentListName, folder + package::kResultListName, folder + package::kSpliceListName,
          folder + package::kImageLibraryName, folder + package::kPageName}) {
        platform::File file = platform::File::OpenRead(path);
        if (file.IsOpen()) total += std::max<int64_t>(0, file.Size());
    }
    return total;
}

// The review page, when asked for. False, with the reason said, when it
// cannot be written.
bool WriteReview(const std::string &path, const ReviewSummary &summary, const std::vector<ReviewedPair> &pairs,
                 BatchProgress &progress) {
    // An empty path means no page was asked for.
    if (path.empty()) return true;
    const std::string html = ReviewPageHtml(summary, pairs);
    if (platform::WriteWholeFile(path, html.data(), html.size())) return true;
    progress.Say(texts::kFilePrefix + path + texts::kCannotCreateFileSuffix, "cannot write the review page " + path);
    return false;
}

}  // namespace

BatchExit RunBatch(const BatchOptions &options, const Gra &gra, const std::string &toolFolder,
                   const std::string &currentFolder, int workers, const BatchIo &io) {
    SettingsInput input;
    input.distributionFile = options.distributionFile;
    input.quality = options.quality;
    // Without a block JPEG quality, the check still gets the default package quality as text;
    // jpegSave records whether one was given.
    input.quality2 = options.blockJpeg.value_or(std::to_string(texts::kDefaultPackageQuality));
    input.prompt = options.title;
    input.backup = options.backup;
    input.jpegSave = options.blockJpeg.has_value();
    const SettingsCheck check = CheckSettings(input);
    if (check.verdict != SettingsVerdict::Accepted) {
        std::fprintf(io.err, "%s\n%s", SettingsMessage(check.verdict).text, BatchUsage(io.programName).c_str());
        return BatchExit::Usage;
    }
    RecordSettings record;
    // Parsed only after the check accepted the settings, and only when a value was given;
    // otherwise record keeps its default.
    if (options.blockJpeg) record.jpegQuality = platform::StrToInt(*options.blockJpeg);

    // Counts nothing: it carries only the messages said before the pairs are known.
    BatchProgress progress(io.err, io.progressOnTerminal, 0);
    for (const std::string &folder : {options.oldFolder, options.newFolder})
        if (!platform::IsDirectory(folder)) {
            // A folder that is not there is the words' fault, as for the
            // applier's --folder: the usage status.
            progress.Say(texts::kNoSuchFolderPrefix + folder, "no such folder: " + folder);
            return BatchExit::Usage;
        }
    std::string reportPath = options.reportFile;
    if (!reportPath.empty()) {
        // A relative report name is taken against the current folder, so the checks below see the
        // full path.
        if (!platform::IsAbsolutePath(reportPath)) reportPath = currentFolder + platform::kPathSeparator + reportPath;
        // The page replaces what has its name: only an HTML name, so that a
        // slip of the keyboard cannot write it over a picture or the package.
        if (!IsHtmlName(reportPath)) {
            progress.Say(texts::kReportNotHtmlPrefix + reportPath, "the review page must be named *.html: " + reportPath);
            return BatchExit::Usage;
        }
        const std::string reportFolder = platform::ExtractFilePath(reportPath);
        // An empty folder part is not checked.
        if (!reportFolder.empty() && !platform::IsDirectory(reportFolder)) {
            progress.Say(texts::kNoSuchFolderPrefix + reportFolder, "no such folder: " + reportFolder);
            return BatchExit::Usage;
        }
    }
    const FolderPairing pairing = PairFolders(options.oldFolder, options.newFolder);
    ReviewSummary summary;
    // New pictures without an old one are said and listed as skipped before any comparing starts.
    for (const std::string &name : pairing.newAlone) {
        progress.Say(name + texts::kNoOldPictureSuffix, "no old picture for " + name + ", skipped");
        summary.skipped.push_back(name + texts::kNoOldPictureSuffix);
    }
    std::vector<ReviewedPair> reviewed;

    // A second counter, whose total is the number of pairs, draws the bar while recording.
    BatchProgress counter(io.err, io.progressOnTerminal, static_cast<int>(pairing.pairs.size()));
    BatchRecorder recorder(check.settings, options, record, gra, currentFolder, counter);
    std::vector<BatchRow> rows;
    bool failed = false;
    // Each worker holds two frames while it compares; each pair done ahead
    // of the one being recorded holds one (RunInOrder lets the workers run
    // 2 x workers pairs ahead), as does the one being recorded.
    FramePool frames(static_cast<size_t>(3 * std::max(1, workers) + 1));
    RunInOrder<PreparedPair>(
        pairing.pairs.size(), workers,
        [&](size_t i) { return PreparePair(gra, pairing.pairs[i], !reportPath.empty(), frames); },
        [&](size_t i, PreparedPair &prepared) {
            // Runs for one pair at a time in pair order. Returning false ends the run, and failed
            // tells the code below why.
            ComparedPair &compared = prepared.compared;
            const PicturePair &pair = pairing.pairs[i];
            // The flag is checked before each pair is recorded, so no further pair is recorded
            // once an interrupt is seen.
            if (io.cancel != nullptr && io.cancel->load()) {
                counter.Say(texts::kInterrupted, "interrupted");
                failed = true;
                return false;
            }
            BatchRow row;
            row.name = pair.name;
            bool taken = false;
            // Nothing may unwind past the workers: stop them and clean up instead.
            try {
                taken = recorder.Take(pair, prepared, row);
            } catch (const std::exception &e) {
                counter.Say(std::string(e.what()) + ".", "recording " + pair.name + " failed");
            }
            // The new picture's frame goes back to the pool whether or not the pair was taken, so
            // the workers can reuse it.
            frames.Give(compared.newPicture.release());
            if (!taken) {
                failed = true;
                return false;
            }
            // Skipped pairs leave no row, so rows holds exactly the compared pairs.
            if (compared.verdict == PairVerdict::Compared) rows.push_back(row);
            // Only pairs with recorded rectangles and review data reach the page. Their rectangles
            // and review are moved out, as the pair is not used again.
            if (compared.review && row.rectangles > 0)
                reviewed.push_back({pair.name, compared.width, compared.height, std::move(compared.rectangles),
                                    row.bytes, std::move(*compared.review)});
            // Numbered from 1, in pair order.
            counter.Done(static_cast<int>(i + 1), pair.name);
            return true;
        });
    // Kept frames are freed once recording and comparing have returned.
    frames.FreeKept();
    counter.Finish();

    // The pictures without an old one come first, then those the recorder skipped.
    summary.skipped.insert(summary.skipped.end(), recorder.Skipped().begin(), recorder.Skipped().end());
    summary.comparedPairs = static_cast<int>(rows.size());
    // Unchanged pairs are the rows with no rectangles.
    summary.unchangedPairs =
        static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const BatchRow &r) { return r.rectangles == 0; }));
    const bool skipped = !summary.skipped.empty();
    // Nothing failed and no package was begun, so every pair was unchanged or skipped. Only the
    // table and the page are written, and the exit status is NothingChanged or
    // NothingChangedSkips.
    if (!failed && !recorder.Started()) {
        PrintBatchTable(io.out, rows);
        if (!WriteReview(reportPath, summary, reviewed, counter)) return BatchExit::Failed;
        counter.Say(texts::kNothingChanged, "nothing changed; no package written");
        return skipped ? BatchExit::NothingChangedSkips : BatchExit::NothingChanged;
    }
    ResultProgress resultProgress(io);
    // Short-circuited: a failed or interrupted run never starts finishing.
    const bool finished =
        !failed && (io.cancel == nullptr || !io.cancel->load()) && recorder.Finish(toolFolder, &resultProgress);
    // Ends the line drawn while working out results, even when finishing failed.
    resultProgress.Finish();
    if (finished) {
        summary.packageFolder = platform::ExtractFilePath(recorder.DistributionPath());
        // Counted only for a finished package, whose size then goes on the page.
        summary.packageBytes = PackageBytes(recorder.DistributionPath());
    }
    // A page that cannot be written fails the run: the author asked to see
    // what is sent before sending it.
    if (finished && WriteReview(reportPath, summary, reviewed, counter)) {
        PrintBatchTable(io.out, rows);
        const std::string folder = platform::ExtractFilePath(recorder.DistributionPath());
        std::string files = platform::ExtractFileName(recorder.DistributionPath()) + texts::kPackageMembersTail;
        // The splice list and the page are named only when finishing left them in the folder.
        if (platform::FileExists(folder + package::kSpliceListName)) files += std::string(", ") + package::kSpliceListName;
        if (platform::FileExists(folder + package::kPageName)) files += std::string(", ") + package::kPageName;
        counter.Say(texts::kPackageMadePrefix + folder + " (" + files + ")",
                    "package made in " + folder + "; distribute " + files);
        return skipped ? BatchExit::PackageMadeWithSkips : BatchExit::PackageMade;
    }
    // Also reached when the package was finished but the review page could not be written.
    // Finishing had begun, so the lists and the new copies are removed too.
    recorder.RemoveAll();
    return BatchExit::Failed;
}

int RunBatchCommand(const std::vector<std::string> &args, Gra &gra, const std::string &toolFolder,
                    const BatchIo &io) {
    // A help word anywhere wins over every other word and prints only the usage.
    for (const std::string &word : args) {
        if (word == "-h" || word == "--help") return RunToolOptions({word}, io);
    }
    std::string problem;
    const std::optional<BatchOptions> options = ParseBatchOptions(args, &problem);
    if (!options) {
        // What is wrong first, where a reader's eye lands.
        std::fprintf(io.err, "%s\n%s", problem.c_str(), BatchUsage(io.programName).c_str());
        return static_cast<int>(BatchExit::Usage);
    }
    // The library is loaded only after the words parsed, so a usage error needs no library.
    if (!gra.LoadFrom(toolFolder)) {
        std::fprintf(io.err, "%s / cannot load %sNVIEWLIB.DLL\n", texts::kLibraryMissing, toolFolder.c_str());
        return static_cast<int>(BatchExit::Failed);
    }
    // hardware_concurrency may report 0 when the count is unknown, so at least one worker runs.
    const int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return static_cast<int>(RunBatch(*options, gra, toolFolder, platform::CurrentFolder(), workers, io));
}

int RunToolOptions(const std::vector<std::string> &args, const BatchIo &io) {
    // Help and version count only as a single word; anything more falls through to the error
    // below.
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        std::fputs(BatchUsage(io.programName).c_str(), io.out);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::fputs(VersionText(io.programName).c_str(), io.out);
        return 0;
    }
    // No words at all give an empty word, which is reported as an unexpected word rather than an
    // unknown option.
    const std::string word = args.empty() ? std::string() : args[0];
    const bool option = !word.empty() && word[0] == '-';
    std::fprintf(io.err, "%s%s / %s%s\n%s", option ? texts::kUnknownOptionJa : texts::kUnexpectedWordJa, word.c_str(),
                 option ? texts::kUnknownOptionEn : texts::kUnexpectedWordEn, word.c_str(),
                 BatchUsage(io.programName).c_str());
    return static_cast<int>(BatchExit::Usage);
}

}  // namespace zelforge
