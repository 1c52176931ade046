#include "zelfin/engine/entry_passes.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "package/package_files.h"
#include "platform/allocator.h"
#include "platform/file.h"
#include "platform/int_text.h"
#include "platform/path.h"
#include "zelfin/engine/apply_plan.h"
#include "zelfin/engine/background_flush.h"
#include "zelfin/engine/entry_paths.h"
#include "zelfin/engine/new_picture.h"
#include "zelfin/engine/put_into_place.h"
#include "zelfin/engine/target_folder.h"

namespace zelfin {

namespace {

using package::EntryField;
using package::EntryLine;

const std::string &Line(const platform::TStringList &list, int k, EntryField field) {
    return list[EntryLine(k, field)];
}

// The state the workers share: which file comes next, the first failure,
// and the observer, whose calls it serialises.
class SharedRun {
public:
    SharedRun(size_t files, ApplyObserver *observer) : files_(files), observer_(observer) {}

    // The next file to work on, or nullopt when all are taken or the run stops.
    std::optional<size_t> Take(const ApplyPlan &plan) {
        const std::lock_guard<std::mutex> guard(lock_);
        if (failure_ != Failure::None || next_ >= files_) return std::nullopt;
        if (observer_ != nullptr && observer_->CancelRequested()) {
            failure_ = Failure::Cancelled;
            return std::nullopt;
        }
        const size_t index = next_++;
        if (observer_ != nullptr) observer_->FileStarted(static_cast<int>(index + 1), Total(), plan[index].name);
        return index;
    }
    void FellBack(const ApplyPlan &plan, size_t index, const std::string &reason) {
        const std::lock_guard<std::mutex> guard(lock_);
        if (observer_ != nullptr) observer_->FileFellBack(plan[index].name, reason);
    }
    void Written() {
        const std::lock_guard<std::mutex> guard(lock_);
        ++written_;
        if (observer_ != nullptr) observer_->FileWritten(written_, Total());
    }
    // Polled between entries: true once the run is to stop.
    bool Stopping() {
        const std::lock_guard<std::mutex> guard(lock_);
        if (failure_ == Failure::None && observer_ != nullptr && observer_->CancelRequested())
            failure_ = Failure::Cancelled;
        return failure_ != Failure::None;
    }
    void Fail(const FailureReport &report) {
        const std::lock_guard<std::mutex> guard(lock_);
        if (failure_ == Failure::None) {
            failure_ = report.failure;
            report_ = report;
        }
    }
    Failure Result() {
        const std::lock_guard<std::mutex> guard(lock_);
        return failure_;
    }
    // The first failure with the file it concerns (a cancel found between
    // files names none).
    FailureReport Report() {
        const std::lock_guard<std::mutex> guard(lock_);
        if (report_.failure != failure_) return FailureOf(failure_);
        return report_;
    }
    // A last look before the renames, which are not cancelled half-way.
    bool CancelledAtEnd() {
        const std::lock_guard<std::mutex> guard(lock_);
        return observer_ != nullptr && observer_->CancelRequested();
    }

private:
    int Total() const { return static_cast<int>(files_); }

    std::mutex lock_;
    size_t files_;
    size_t next_ = 0;
    int written_ = 0;
    Failure failure_ = Failure::None;
    FailureReport report_;
    ApplyObserver *observer_;
};

// The results by file-system name, as the plan names its files.
using ExpectedResults = std::map<std::string, std::string>;

ExpectedResults ExpectedOf(const std::optional<package::ContentList> &results) {
    ExpectedResults expected;
    if (!results) return expected;
    for (const package::ContentSum &result : *results) {
        const std::optional<EntryPaths> paths = MakeEntryPaths("/", result.name);
        if (paths) expected.emplace(platform::ExtractFileName(paths->target), result.hash);
    }
    return expected;
}

// The new picture is the one the package was made to write: checked before
// anything is renamed, so a library that writes other bytes changes nothing.
bool IsExpectedResult(const ExpectedResults &expected, const TargetFolder &folder, const Replacement &replacement) {
    const auto at = expected.find(replacement.target);
    if (at == expected.end()) return false;
    if (!replacement.newPictureHash.empty()) return replacement.newPictureHash == at->second;
    const std::optional<std::string> hash = package::Sha256OfFile(folder.Path() + replacement.newPicture);
    return hash && *hash == at->second;
}

// The splice records by file-system name. Only where every result is
// checked: a record is trusted no further than the hash of what it makes.
using SplicesByName = std::map<std::string, const package::FileSplice *>;

SplicesByName SplicesOf(const ApplySettings &settings) {
    SplicesByName splices;
    if (!settings.lossless || !settings.results) return splices;
    for (const package::FileSplice &splice : settings.splices) {
        const std::optional<EntryPaths> paths = MakeEntryPaths("/", splice.name);
        if (paths) splices.emplace(platform::ExtractFileName(paths->target), &splice);
    }
    return splices;
}

void Work(const ApplyPlan &plan, const package::DataFileReader &dataFile, const ApplySettings &settings,
          const Gra &gra, TargetFolder &folder, SharedRun &run, std::vector<Replacement> &replacements,
          BackgroundFlush *flush, const ExpectedResults &expected, const SplicesByName &splices) {
    while (const std::optional<size_t> index = run.Take(plan)) {
        FailureReport report = FailureOf(Failure::WriteFailed, plan[*index].name);
        try {
            const auto splice = splices.find(plan[*index].name);
            const NewPictureInput input{plan[*index],
                                        dataFile,
                                        settings.quality,
                                        gra,
                                        settings.lossless,
                                        [&run, &plan, i = *index](const std::string &reason) {
                                            run.FellBack(plan, i, reason);
                                        },
                                        flush,
                                        splice == splices.end() ? nullptr : splice->second};
            report = WriteNewPicture(input, folder, replacements[*index], [&run] { return run.Stopping(); });
            if (report.failure == Failure::None && settings.results &&
                !IsExpectedResult(expected, folder, replacements[*index])) {
                report = FailureOf(Failure::WriteFailed, plan[*index].name);
                report.problem = FileProblem::ResultDiffers;
            }
        } catch (...) {
            // Memory exhausted or the like: this file cannot be done.
            report.failure = Failure::WriteFailed;
        }
        if (report.failure != Failure::None) {
            run.Fail(report);
            return;
        }
        run.Written();
    }
}

}  // namespace

Failure VerifyEntries(const platform::TStringList &list, const std::string &targetFolder) {
    const int count = package::EntryCount(list);
    for (int k = 1; k <= count; ++k) {
        const std::optional<EntryPaths> paths = MakeEntryPaths(targetFolder, Line(list, k, EntryField::Name));
        if (!paths) return Failure::FileMissing;
        int64_t size = -1;
        {
            platform::File file = platform::File::OpenRead(paths->target);
            if (!file.IsOpen()) return Failure::FileMissing;
            size = file.Size();
        }
        if (size < 0) return Failure::FileMissing;
        // Compared in 64 bits: a file of 4 GiB and more must not match a
        // recorded size by its low 32 bits.
        if (platform::StrToInt(Line(list, k, EntryField::Size)) != size) return Failure::SizeMismatch;
    }
    return Failure::None;
}

FailureReport VerifyContent(const package::ContentList &sums, const std::string &targetFolder) {
    // The files are hashed on the workers the application uses (reading and
    // hashing is most of a spliced package's run); the verdict is the one
    // of the first file in list order that fails.
    std::vector<std::optional<EntryPaths>> paths;
    for (const package::ContentSum &sum : sums) paths.push_back(MakeEntryPaths(targetFolder, sum.name));
    std::vector<std::optional<std::string>> hashes(sums.size());
    std::atomic<size_t> next{0};
    const auto hashAll = [&] {
        for (size_t i = next++; i < sums.size(); i = next++)
            if (paths[i]) hashes[i] = package::Sha256OfFile(paths[i]->target);
    };
    const int workers = std::min<int>(DefaultWorkerCount(), static_cast<int>(sums.size()));
    std::vector<std::thread> threads;
    for (int i = 1; i < workers; ++i) threads.emplace_back(hashAll);
    hashAll();
    for (std::thread &thread : threads) thread.join();
    for (size_t i = 0; i < sums.size(); ++i) {
        if (!paths[i] || !hashes[i]) return FailureOf(Failure::FileMissing);
        if (*hashes[i] != sums[i].hash)
            return FailureOf(Failure::ContentMismatch, paths[i]->target.substr(targetFolder.size()));
    }
    return {};
}

int DefaultWorkerCount() {
#if defined(__EMSCRIPTEN__)
    // The page's module has no threads: they need a cross-origin isolated
    // page, which one opened from a file never is.
    return 1;
#else
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 4u));
#endif
}

Failure ApplyEntries(const platform::TStringList &list, const package::DataFileReader &dataFile,
                     const ApplySettings &settings, const Gra &gra, ApplyObserver *observer, FailureReport *report) {
    if (report != nullptr) *report = FailureReport{};
    std::variant<ApplyPlan, Failure> planned = MakeApplyPlan(list, dataFile.Size(), settings.backup);
    if (const Failure *failure = std::get_if<Failure>(&planned)) return *failure;
    const ApplyPlan &plan = std::get<ApplyPlan>(planned);
    if (plan.empty()) return Failure::None;

    TargetFolder folder(settings.targetFolder);
    if (!folder.IsOpen()) return Failure::WriteFailed;
    // Lossless and spliced files are held whole, old and new, by each
    // worker: fresh pages for them cost more than the work (a third of a
    // spliced run). The default path streams in bands and keeps 4 KB pages.
    if (settings.lossless) platform::PutFramesOnHugePages();
    SharedRun run(plan.size(), observer);
    std::vector<Replacement> replacements(plan.size());
#if defined(_WIN32)
    // Windows flushes a file only through a handle that may write to it:
    // there the library flushes each new picture itself.
    BackgroundFlush *flush = nullptr;
#else
    BackgroundFlush background(settings.flushFile ? settings.flushFile : BackgroundFlush::FlushToDisk);
    BackgroundFlush *flush = &background;
#endif

    const ExpectedResults expected = ExpectedOf(settings.results);
    const SplicesByName splices = SplicesOf(settings);
    const int requested = settings.workers > 0 ? settings.workers : DefaultWorkerCount();
    const int workers = std::min<int>(requested, static_cast<int>(plan.size()));
    if (workers <= 1) {
        // On the calling thread: the library's state is the caller's own.
        Work(plan, dataFile, settings, gra, folder, run, replacements, flush, expected, splices);
    } else {
        std::vector<std::thread> threads;
        for (int i = 0; i < workers; ++i) {
            threads.emplace_back(
                [&] { Work(plan, dataFile, settings, gra, folder, run, replacements, flush, expected, splices); });
        }
        for (std::thread &thread : threads) thread.join();
    }

    Failure failure = run.Result();
    if (report != nullptr) *report = run.Report();
    // Every new picture on disk before the first rename; also done on
    // failure, before the scratch files go.
    if (flush != nullptr && !flush->Finish() && failure == Failure::None) failure = Failure::WriteFailed;
    if (failure == Failure::None && run.CancelledAtEnd()) failure = Failure::Cancelled;
    if (failure == Failure::None) {
        failure = PutIntoPlace(folder, replacements);
        if (failure == Failure::None) {
            for (const Replacement &r : replacements) {
                folder.KeepScratch(r.newPicture);
                folder.KeepScratch(r.backupCopy);
            }
        }
    }
    folder.RemoveScratch();
    if (report != nullptr && report->failure != failure) *report = FailureOf(failure);
    return failure;
}

}  // namespace zelfin
