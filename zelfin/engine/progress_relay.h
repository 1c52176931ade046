#pragma once
#include <atomic>
#include <mutex>
#include <string>

#include "zelfin/engine/apply_progress.h"

namespace zelfin {

// What the progress window "更新中" shows on every system, and its texts.
namespace progress_view {

inline constexpr const char *kCaption = "更新中";
inline constexpr const char *kCancelButton = "ｷｬﾝｾﾙ";
inline constexpr const char *kCancelling = "中止しています…";
// How long the application may take before the window shows, and how often
// it is brought up to date.
inline constexpr int kDelayMs = 500;
inline constexpr int kRefreshMs = 50;

// One moment of the run. The count and the bar tell the same thing: how
// many files have their new picture written.
struct Shown {
    std::string fileName;  // the latest file started, UTF-8, no folder
    int done = 0;
    int total = 0;
    [[nodiscard]] std::string CountText() const { return std::to_string(done) + " / " + std::to_string(total); }
};

}  // namespace progress_view

// Collects what the work reports, for a window's thread to pick up on its
// own timer: the work never touches a window. Also forwards every report to
// spy (tests watch and pace the run with it), which may be null.
class ProgressRelay final : public ApplyObserver {
public:
    explicit ProgressRelay(ApplyObserver *spy = nullptr) : spy_(spy) {}

    void FileStarted(int number, int total, const std::string &nameUtf8) override;
    void FileWritten(int done, int total) override;
    [[nodiscard]] bool CancelRequested() override { return cancel_.load(); }

    void RequestCancel() { cancel_.store(true); }
    [[nodiscard]] progress_view::Shown Now() const;

private:
    ApplyObserver *spy_;
    std::atomic<bool> cancel_{false};
    mutable std::mutex lock_;
    progress_view::Shown shown_;
};

}  // namespace zelfin
