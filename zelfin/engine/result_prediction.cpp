/*
 * Predicts the applier's output for every planned file. The control list supplies the quality, the
 * patch mode and the plan, and each plan file must have an author's source. Workers take files
 * from SharedPrediction one index at a time. For each file a worker checks the source's hash,
 * gives the source a second name in the scratch folder, runs WriteNewPicture on it and hashes the
 * result, and may also build a splice record from the old and new bytes. The first failure or
 * cancel stops further takes. After the workers join, scratch names are removed and the hashes are
 * gathered in the request's order.
 */
#include "zelfin/engine/result_prediction.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "package/data_file.h"
#include "package/package_files.h"
#include "platform/file.h"
#include "platform/int_text.h"
#include "platform/path.h"
#include "zelfin/engine/apply_plan.h"
#include "zelfin/engine/background_flush.h"
#include "zelfin/engine/entry_passes.h"
#include "zelfin/engine/entry_paths.h"
#include "zelfin/engine/new_picture.h"
#include "zelfin/engine/target_folder.h"

namespace zelfin {

namespace {

// The first verdict other than Predicted wins; the observer is told one
// thing at a time.
class SharedPrediction {
public:
    // plan_ is held by reference, so the plan must outlive this object.
    SharedPrediction(const ApplyPlan &plan, ApplyObserver *observer)
        : plan_(plan), files_(plan.size()), observer_(observer) {}

    // The next index is handed out under the lock, after the cancel check, and the observer hears
    // FileStarted before the index is returned. This keeps FileStarted numbers in order even with
    // several workers. Returns nullopt once stopped or once every file has been taken.
    std::optional<size_t> Take() {
        const std::lock_guard<std::mutex> guard(lock_);
        if (stopped_ || next_ >= files_) return std::nullopt;
        if (observer_ != nullptr && observer_->CancelRequested()) {
            Stop({PredictionVerdict::Cancelled});
            return std::nullopt;
        }
        if (observer_ != nullptr)
            observer_->FileStarted(static_cast<int>(next_ + 1), static_cast<int>(files_), plan_[next_].name);
        return next_++;
    }
    // done_ counts finished files. With several workers in flight, FileWritten's count can trail
    // the last FileStarted number.
    void Done() {
        const std::lock_guard<std::mutex> guard(lock_);
        ++done_;
        if (observer_ != nullptr) observer_->FileWritten(done_, static_cast<int>(files_));
    }
    // Polled while a file is being written. A cancel seen here becomes the verdict only if no
    // earlier verdict was set.
    bool Stopping() {
        const std::lock_guard<std::mutex> guard(lock_);
        if (!stopped_ && observer_ != nullptr && observer_->CancelRequested()) Stop({PredictionVerdict::Cancelled});
        return stopped_;
    }
    // Later failures are dropped; only the first one set is kept as the result.
    void Fail(PredictionResult result) {
        const std::lock_guard<std::mutex> guard(lock_);
        if (!stopped_) Stop(std::move(result));
    }
    PredictionResult Result() {
        const std::lock_guard<std::mutex> guard(lock_);
        return first_;
    }

private:
    void Stop(PredictionResult result) {
        stopped_ = true;
        first_ = std::move(result);
    }

    const ApplyPlan &plan_;
    std::mutex lock_;
    size_t files_;
    size_t next_ = 0;
    int done_ = 0;
    bool stopped_ = false;
    // This stays Predicted unless Stop replaces it.
    PredictionResult first_{PredictionVerdict::Predicted};
    ApplyObserver *observer_;
};

PredictionResult Problem(PredictionVerdict verdict, const std::string &file) {
    PredictionResult result;
    result.verdict = verdict;
    result.file = file;
    return result;
}

// A second name for the author's file in the scratch folder, else a copy;
// registered as scratch. Empty on failure.
std::string OldFileUnder(TargetFolder &folder, const std::string &path) {
    // A second name avoids copying the author's bytes. An empty result means no link was made, so
    // the code falls back to a copy.
    const std::string linked = platform::CreateFreshLink(folder.Path(), "zelfin-predict", ".tmp", path);
    if (!linked.empty()) {
        folder.AddScratch(platform::ExtractFileName(linked));
        return platform::ExtractFileName(linked);
    }
    // The fresh name is registered before the copy, so a copy that fails still leaves the name for
    // RemoveScratch to clear.
    platform::FreshFile fresh = platform::CreateFreshFile(folder.Path(), "zelfin-predict", ".tmp");
    if (!fresh.file.IsOpen()) return std::string();
    const std::string name = platform::ExtractFileName(fresh.path);
    folder.AddScratch(name);
    const bool copied = fresh.file.Close() && platform::CopyFileOverwrite(path, fresh.path);
    return copied ? name : std::string();
}

// The SHA-256 of bytes read; nullopt when they could not be read or hashed.
std::optional<std::string> HashOf(const std::optional<std::vector<uint8_t>> &bytes) {
    if (!bytes) return std::nullopt;
    std::string hash = package::Sha256OfBytes(bytes->data(), bytes->size());
    if (hash.empty()) return std::nullopt;
    return hash;
}

}  // namespace

PredictionResult PredictResults(const PredictionRequest &request, const Gra &gra, ApplyObserver *observer) {
    const platform::TStringList &list = request.controlList;
    // A quality line that is not an integer throws here.
    const int32_t quality = platform::StrToInt(list[package::kQualityLine]);
    // A list too short to hold the patch-mode line is treated as lossy.
    const bool lossless =
        list.Count() > package::kPatchModeLine && package::PatchModeLineMeansLossless(list[package::kPatchModeLine]);
    const package::DataFileReader dataFile(request.dataFilePath);
    if (!dataFile.IsOpen()) return Problem(PredictionVerdict::Failed, package::kDataFileName);
    std::variant<ApplyPlan, Failure> planned = MakeApplyPlan(list, dataFile.Size(), false);
    if (std::holds_alternative<Failure>(planned)) return Problem(PredictionVerdict::Failed, package::kControlListName);
    const ApplyPlan &plan = std::get<ApplyPlan>(planned);

    // Each file of the plan with the author's copy of it, by the names the
    // plan uses (the file system's).
    std::map<std::string, const OldFileSource *> sourceOf;
    // MakeEntryPaths with the root "/" only serves to turn each source's code-page name into the
    // file-system name the plan uses. A source whose name cannot be formed is skipped. Any plan
    // file left without a source ends the prediction before work starts.
    for (const OldFileSource &source : request.oldFiles)
        if (const std::optional<EntryPaths> paths = MakeEntryPaths("/", source.name))
            sourceOf.emplace(platform::ExtractFileName(paths->target), &source);
    for (const FileJob &job : plan)
        if (sourceOf.find(job.name) == sourceOf.end()) return Problem(PredictionVerdict::OldFileMissing, job.name);

    TargetFolder folder(request.scratchFolder);
    if (!folder.IsOpen()) return Problem(PredictionVerdict::Failed, request.scratchFolder);
    // The results are hashed at once and removed: nothing needs to reach the disk.
    BackgroundFlush noFlush([](const std::string &) { return true; });
    SharedPrediction shared(plan, observer);
    // Both vectors are indexed by plan position, and each slot is written only by the worker that
    // took that index.
    std::vector<std::string> hashes(plan.size());
    std::vector<std::optional<package::FileSplice>> splices(plan.size());

    const auto work = [&] {
        while (true) {
            const std::optional<size_t> index = shared.Take();
            if (!index) return;
            const FileJob &job = plan[*index];
            const OldFileSource &source = *sourceOf.at(job.name);
            // With splice records to make, each file is read once and its
            // bytes both hashed and compared.
            const bool splicing = lossless && request.makeSplice;
            std::optional<std::vector<uint8_t>> oldBytes;
            if (splicing) oldBytes = platform::ReadWholeFile(source.path);
            // Without splicing, the file is hashed from disk and its bytes are not kept.
            const std::optional<std::string> now =
                splicing ? HashOf(oldBytes) : package::Sha256OfFile(source.path);
            // The failing worker leaves its loop here. The others stop at their next Take, or
            // through Stopping.
            if (!now) return shared.Fail(Problem(PredictionVerdict::OldFileMissing, job.name));
            if (*now != source.hash) return shared.Fail(Problem(PredictionVerdict::OldFileChanged, job.name));
            const std::string old = OldFileUnder(folder, source.path);
            if (old.empty()) return shared.Fail(Problem(PredictionVerdict::Failed, job.name));

            // The job copy reads from the second name and has no backup name, and the plan itself
            // is left unchanged.
            FileJob scratchJob = job;
            scratchJob.name = old;
            scratchJob.backupName.clear();
            const NewPictureInput input{scratchJob, dataFile, quality, gra, lossless, nullptr, &noFlush};
            Replacement replacement;
            // Stopping lets a cancel, or another worker's failure, cut this file short.
            FailureReport report = WriteNewPicture(input, folder, replacement, [&shared] { return shared.Stopping(); });
            std::optional<std::string> hash;
            if (report.failure == Failure::None) {
                const std::string made = folder.Path() + replacement.newPicture;
                if (splicing) {
                    const std::optional<std::vector<uint8_t>> newBytes = platform::ReadWholeFile(made);
                    hash = HashOf(newBytes);
                    // A splice record is made only when the new bytes were read and hashed.
                    // oldBytes is set here, because now was derived from it.
                    if (hash) splices[*index] = request.makeSplice(source.name, *oldBytes, *newBytes);
                } else {
                    hash = package::Sha256OfFile(made);
                }
            }
            // Both scratch names are removed before any verdict, on success and on failure alike.
            folder.Remove(old);
            if (!replacement.newPicture.empty()) folder.Remove(replacement.newPicture);
            if (report.failure == Failure::Cancelled) return shared.Fail({PredictionVerdict::Cancelled});
            // A write that succeeded but could not be hashed is also Failed. The report is given
            // the plan's name for the file.
            if (report.failure != Failure::None || !hash) {
                PredictionResult failed = Problem(PredictionVerdict::Failed, job.name);
                report.fileName = job.name;
                failed.report = report;
                return shared.Fail(std::move(failed));
            }
            hashes[*index] = std::move(*hash);
            shared.Done();
        }
    };
    // A request of zero or fewer workers uses the default count. The count is then capped at the
    // number of files and kept at least 1. For example, 4 requested for 2 files gives 2 threads,
    // and an empty plan gives 1 worker, which returns at its first Take.
    const int requested = request.workers > 0 ? request.workers : DefaultWorkerCount();
    const int workers = std::max(1, std::min<int>(requested, static_cast<int>(plan.size())));
    // A single worker runs on the calling thread, with no thread created.
    if (workers == 1) {
        work();
    } else {
        std::vector<std::thread> threads;
        for (int i = 0; i < workers; ++i) threads.emplace_back(work);
        for (std::thread &thread : threads) thread.join();
    }
    (void)noFlush.Finish();
    // This clears every name OldFileUnder registered, including any left behind when a worker
    // returned early.
    folder.RemoveScratch();

    PredictionResult result = shared.Result();
    if (result.verdict != PredictionVerdict::Predicted) return result;
    // Results follow the order of request.oldFiles, not the plan. Each source is matched to every
    // plan index with the same file-system name, and a source that matches no plan file adds
    // nothing.
    for (const OldFileSource &source : request.oldFiles) {
        const std::optional<EntryPaths> paths = MakeEntryPaths("/", source.name);
        if (!paths) continue;
        for (size_t i = 0; i < plan.size(); ++i)
            if (plan[i].name == platform::ExtractFileName(paths->target)) {
                package::AddContentSum(result.results, source.name, hashes[i]);
                if (splices[i]) result.splices.push_back(std::move(*splices[i]));
            }
    }
    return result;
}

}  // namespace zelfin
