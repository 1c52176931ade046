/*
 * Drives one run of the window program: a hidden form owns the dialogs, PrepareRun asks for the
 * folder (or takes the given one), and ApplyWithProgress applies the prepared settings. A restore
 * offer may replace the outcome with RestoreRun's. Only an outcome that is not EndQuietly shows
 * the form and enters the Qt event loop, whose exit code is returned; any exception ends in a
 * report and exit code 0.
 */
#include "zelfin/qt/program.h"

#include <QApplication>
#include <QFile>

#include <exception>

#include "zelfin/engine/applier_run.h"
#include "zelfin/engine/result_view.h"
#include "zelfin/qt/result_window.h"

namespace zelfin {

int RunZelfinProgram(platform::Dialogs &dialogs, Gra &gra, const std::string &programFolder,
                     const QString &applicationTitle, const ProgressOptions &progress,
                     const std::string &givenFolder) {
    try {
        TForm1 form;
        // Kept until the program ends: after a failure the data file stays
        // open, as the run leaves it.
        RunState state;
        const FolderPrompt prompt = [&form, &dialogs, &givenFolder](const FolderQuestion &question) {
            // A dropped folder answers every question without showing a dialog.
            if (!givenFolder.empty()) return givenFolder;
            const QString startFolder = QFile::decodeName(QByteArray::fromStdString(question.start.folder));
            const platform::FolderStart start =
                question.start.holdsPictures ? platform::FolderStart::Chosen : platform::FolderStart::NothingChosen;
            // The chosen folder goes back through QFile's local encoding into the std::string the
            // engine takes, mirroring how the start folder was decoded.
            return QFile::encodeName(
                       dialogs.BrowseForFolder(&form, QString::fromStdString(question.titleUtf8), startFolder, start))
                .toStdString();
        };
        const PreparedRun prepared = PrepareRun(gra, programFolder, prompt, state);
        // A run that is not ready keeps the outcome PrepareRun gave.
        RunOutcome outcome =
            prepared.ready ? ApplyWithProgress(gra, state, prepared.settings, progress) : prepared.outcome;
        if (outcome.OffersRestore()) {
            const int answer = dialogs.MessageBox(&form, QString::fromUtf8(result_view::kRestoreQuestion),
                                                  QString::fromUtf8(result_view::kRestoreCaption),
                                                  platform::kMbYesNoQuestion);
            // Declining the restore ends the program with 0 and no result window.
            if (answer != platform::kIdYes) return 0;
            outcome = RestoreRun(state, prepared.settings.targetFolder);
        }
        if (outcome.kind == RunOutcome::Kind::EndQuietly) return 0;
        form.ShowOutcome(outcome.Report());
        form.show();
        return QApplication::exec();
    } catch (const std::exception &e) {
        // A failure out of the run: the report, then the program ends without
        // its window.
        platform::ShowExceptionReport(dialogs, nullptr, QString::fromUtf8(e.what()), applicationTitle);
        return 0;
    } catch (...) {
        platform::ShowExceptionReport(dialogs, nullptr, QStringLiteral("?"), applicationTitle);
        return 0;
    }
}

}  // namespace zelfin
