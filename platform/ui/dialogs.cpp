/*
 * Puts the program's dialog calls onto Qt: QtDialogs provides message boxes, a folder prompt, a
 * save dialog and folder opening, plus the title and exception-report helpers. MessageBox takes
 * icon, buttons and default button from the flags through ShapeFor and runs the box modally.
 * AnswerFor then turns Qt's clicked button back into a kId answer, and it needs the same flags to
 * interpret a box closed without a button.
 */
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "platform/ui/folder_prompt_dialog.h"

namespace platform {

namespace {

struct BoxShape {
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};

BoxShape ShapeFor(int flags) {
    switch (flags) {
    case kMbOkStop: return {QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok};
    case kMbOkCancelQuestion:
        return {QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok};
    case kMbYesNoQuestion: return {QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
    case kMbOkInformation: return {QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok};
    // Unknown flags give a plain box with OK alone.
    default: return {QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok};
    }
}

int AnswerFor(int clicked, int flags) {
    switch (clicked) {
    case QMessageBox::Ok: return kIdOk;
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    default:
        // Escape or the close box: the box's way of saying no.
        if (flags == kMbYesNoQuestion) return kIdNo;
        if (flags == kMbOkCancelQuestion) return kIdCancel;
        // The remaining shapes offer only OK, so a dismissal counts as OK.
        return kIdOk;
    }
}

}  // namespace

int QtDialogs::MessageBox(QWidget *owner, const QString &text, const QString &caption, int flags) {
    const BoxShape shape = ShapeFor(flags);
    QMessageBox box(shape.icon, caption, text, shape.buttons, owner);
    box.setDefaultButton(shape.defaultButton);
    return AnswerFor(box.exec(), flags);
}

QString QtDialogs::BrowseForFolder(QWidget *owner, const QString &title, const QString &startFolder,
                                   FolderStart start) {
    // An empty start folder falls back to the executable's folder as Qt reports it.
    FolderPromptDialog dialog(title, startFolder.isEmpty() ? QCoreApplication::applicationDirPath() : startFolder,
                              start, owner);
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.ChosenFolder();
}

QString QtDialogs::SaveFileName(QWidget *owner, const SaveDialogRequest &request) {
    QFileDialog dialog(owner, request.title, request.initialPath, request.filter);
    // Qt's own dialog: a desktop's native one would ignore the Japanese the
    // application loaded.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Names only, as the Windows save dialog opens: the details view's dates
    // follow the system locale, which the application cannot make Japanese.
    dialog.setViewMode(QFileDialog::List);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Qt asks before overwriting by default; the option turns that question off when the request
    // doesn't want it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList files = dialog.selectedFiles();
    // A cancel and an empty selection both give an empty string.
    return files.isEmpty() ? QString() : files.first();
}

void QtDialogs::OpenFolder(const QString &folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QString ApplicationTitle(const QString &executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    // The name is cut at its first dot, keeps its first character and lower-cases the rest:
    // "/opt/APP.tool.bin" gives "APP" and then "App".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
    return name;
}

void ShowExceptionReport(Dialogs &dialogs, QWidget *owner, const QString &message, const QString &title) {
    // A full stop is added to the message, and the report is always the stop box with OK alone.
    dialogs.MessageBox(owner, message + QStringLiteral("."), title, kMbOkStop);
}

}  // namespace platform
