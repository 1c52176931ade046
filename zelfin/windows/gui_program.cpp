/*
 * Runs the Win32 window program. It initialises OLE, creates a result window to own the folder
 * browser, prepares the run, applies it under a progress window, optionally restores, and shows
 * the report until the window is closed. The prompt answers with the dropped folder when there is
 * one; otherwise it opens the browser. An exception from any step becomes a stop-icon message box
 * titled after the executable, and the function returns 0.
 */
#include "zelfin/windows/gui_program.h"

#include <exception>

#include "platform/path.h"
#include "platform/win32/application_title.h"
#include "platform/win32/wide_path.h"
#include "zelfin/engine/applier_run.h"
#include "zelfin/engine/failure.h"
#include "zelfin/engine/result_view.h"
#include "zelfin/windows/folder_browser.h"
#include "zelfin/windows/progress_window.h"
#include "zelfin/windows/result_window.h"

namespace zelfin::win32 {

namespace {

std::wstring Wide(const std::string &utf8) { return platform::win32::WidePath(utf8); }

void ShowExceptionReport(const std::string &messageUtf8) {
    // A full stop is appended to the exception's text.
    const std::wstring text = Wide(messageUtf8 + ".");
    const std::wstring title = platform::win32::ApplicationTitle(Wide(platform::ExecutablePath()));
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONSTOP);
}

}  // namespace

int RunWindowProgram(HINSTANCE instance, Gra &gra, const std::string &programFolder,
                     const std::string &givenFolder) {
    // The folder browser is a shell object, its newer form with OLE's drag
    // and drop: OLE on this thread.
    OleInitialize(nullptr);
    try {
        ResultWindow window(instance);
        // Kept until the program ends: after a failure the data file stays
        // open, as the run leaves it.
        RunState state;
        // The browser is owned by the result window's handle, which exists before any prompt is
        // asked.
        const FolderPrompt prompt = [&window, &givenFolder](const FolderQuestion &question) {
            if (!givenFolder.empty()) return givenFolder;
            return BrowseForFolder(window.Handle(), question.titleUtf8, question.start);
        };
        const PreparedRun prepared = PrepareRun(gra, programFolder, prompt, state);
        RunOutcome outcome =
            prepared.ready ? ApplyWithProgressWindow(instance, gra, state, prepared.settings) : prepared.outcome;
        if (outcome.OffersRestore()) {
            const int answer = MessageBoxW(window.Handle(), Wide(result_view::kRestoreQuestion).c_str(),
                                           Wide(result_view::kRestoreCaption).c_str(), MB_YESNO | MB_ICONQUESTION);
            // Any answer but Yes ends the program with no result window.
            if (answer != IDYES) return 0;
            // The restore outcome replaces the apply outcome and then goes through the same
            // quiet-end check and report.
            outcome = RestoreRun(state, prepared.settings.targetFolder);
        }
        if (outcome.kind == RunOutcome::Kind::EndQuietly) return 0;
        window.ShowOutcome(outcome.Report());
        // The return value is whatever RunUntilClosed yields once OK or close ends the window.
        return window.RunUntilClosed();
    } catch (const std::exception &e) {
        ShowExceptionReport(e.what());
        return 0;
    } catch (...) {
        ShowExceptionReport("?");
        return 0;
    }
}

}  // namespace zelfin::win32
