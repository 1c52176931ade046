// The C names the page's worker calls. Each returns a JSON object as UTF-8
// text that stays valid until the next call; no exception crosses into the
// page's script: a platform error becomes the report the programs show for
// it (its text and a full stop, under the program's title).
#include <emscripten.h>

#include <cstdint>
#include <exception>
#include <string>

#include "zelfin/engine/apply_progress.h"
#include "zelfin/engine/failure.h"
#include "zelfin/web/json_text.h"
#include "zelfin/web/page_run.h"

namespace {

EM_JS(void, ReportProgressToPage, (int kind, int done, int total, const char *name), {
    if (Module['onEngineProgress']) Module['onEngineProgress'](kind, done, total, UTF8ToString(name));
});

// Kinds of news, as the worker's script knows them.
constexpr int kFileStarted = 1;
constexpr int kFileWritten = 2;
constexpr int kFileFellBack = 3;

class PageObserver : public zelfin::ApplyObserver {
public:
    void FileStarted(int number, int total, const std::string &nameUtf8) override {
        ReportProgressToPage(kFileStarted, number, total, nameUtf8.c_str());
    }
    void FileFellBack(const std::string &nameUtf8, const std::string &) override {
        ReportProgressToPage(kFileFellBack, 0, 0, nameUtf8.c_str());
    }
    void FileWritten(int done, int total) override { ReportProgressToPage(kFileWritten, done, total, ""); }
};

std::string lastAnswer;
// The package ZelfinPageOpen opened, for ZelfinPageApply: a worker serves
// one run.
zelfin::web::OpenedPackage openedPackage;

const char *Answer(std::string json) {
    lastAnswer = std::move(json);
    return lastAnswer.c_str();
}

std::string ReportFields(const zelfin::FailureReport &report) {
    return "\"failure\":" + std::to_string(static_cast<int>(report.failure)) +
           ",\"alreadyUpdated\":" + (report.success == zelfin::Success::AlreadyUpdated ? "true" : "false") +
           ",\"caption\":" + zelfin::web::JsonString(zelfin::web::CaptionOf(report)) +
           ",\"text\":" + zelfin::web::JsonString(zelfin::WindowText(report));
}

const char *ExceptionAnswer(const char *what) {
    return Answer(std::string("{\"exception\":") + zelfin::web::JsonString(std::string(what) + "."));
}

}  // namespace

extern "C" {

// Opens the package the page put in its package folder, checked against the
// seal block the page carries (sealSize bytes at seal).
EMSCRIPTEN_KEEPALIVE const char *ZelfinPageOpen(const uint8_t *seal, int sealSize) {
    try {
        const zelfin::web::PackageSummary summary = zelfin::web::SummarisePackage(
            openedPackage, zelfin::web::PageSealSource(seal, static_cast<size_t>(sealSize)));
        return Answer("{" + ReportFields(summary.report) +
                      ",\"title\":" + zelfin::web::JsonString(summary.titleUtf8) +
                      ",\"targets\":" + zelfin::web::JsonStrings(summary.targetNames) +
                      ",\"backups\":" + zelfin::web::JsonStrings(summary.backupNames) + "}");
    } catch (const std::exception &e) {
        return ExceptionAnswer(e.what());
    } catch (...) {
        return ExceptionAnswer("?");
    }
}

// Runs the applier on the page's picture folder with the package
// ZelfinPageOpen opened.
EMSCRIPTEN_KEEPALIVE const char *ZelfinPageApply() {
    if (!openedPackage.open) return ExceptionAnswer("the package was not opened");
    try {
        PageObserver observer;
        const zelfin::web::PageOutcome outcome = zelfin::web::RunPageApplier(openedPackage, &observer);
        return Answer("{" + ReportFields(outcome.report) +
                      ",\"filesChanged\":" + (outcome.filesChanged ? "true" : "false") + "}");
    } catch (const std::exception &e) {
        return ExceptionAnswer(e.what());
    } catch (...) {
        return ExceptionAnswer("?");
    }
}

}  // extern "C"
