#pragma once
#include <QMainWindow>
#include <functional>
#include <string>

#include "platform/ui/dialogs.h"
#include "zelfin/qt/apply_with_progress.h"
#include "zelforge/core/authoring_log.h"
#include "zelforge/core/authoring_vars.h"
#include "zelforge/core/detected_marking.h"
#include "zelforge/core/intake_phase.h"

class Gra;
class QAction;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace platform {
class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class ImageControl;
class SimpleStatusBar;
}  // namespace platform

namespace zelforge {

// The authoring window ("Zelforge"): the file list, folder list and drive box
// to choose old JPEGs with, the log, OK, the image area and the instruction
// line. It binds the image library while it is constructed.
class TForm1 : public QMainWindow, public AuthoringLog {
    Q_OBJECT
public:
    // libraryFolder: where NVIEWLIB.DLL is bound from (the program's own
    // folder). When it cannot be bound the author is told, and LibraryBound()
    // is false: the program must end without going on.
    TForm1(AuthoringVars &vars, platform::Dialogs &dialogs, Gra &gra, const std::string &libraryFolder,
           QWidget *parent = nullptr);

    [[nodiscard]] bool LibraryBound() const { return libraryBound_; }
    // How finishing shows its progress while it works out the results
    // (tests shorten the delay and watch the files).
    void SetFinishingProgress(const zelfin::ProgressOptions &options) { finishingProgress_ = options; }

    void AddLogLine(const std::string &utf8) override;

    void FileListBox1Change();
    void Paste1Click();
    // A drop of files; path is the first dropped local file in the file
    // system's encoding, whole.
    void WMDropFiles(const std::string &path);
    void BeginMarking();
    void FormResize();
    // A press of any mouse button on the shown picture, at (x, y) in it.
    void Image1MouseDown(Qt::MouseButton button, int x, int y);
    void Button1Click();  // OK: records the marked rectangle
    void DetectClick();   // "差分を検出(&D)": marks the detected rectangles
    void FitClick(bool fit);  // "全体を表示(&Z)": the shown picture fitted to the area, or unscaled
    void Finish1Click();  // "作成して終了"
    void N3Click();       // "ｷｬﾝｾﾙ終了"
    // Runs for every close request; true when the window may close.
    bool FormClose();

    // Accepting or refusing dropped files for the whole window.
    void DragAcceptFiles(bool accept);
    void ApplyPhase(IntakePhase phase);

    // The controls; each one's objectName is its designed name (given after
    // each).
    QWidget *topStrip = nullptr;  // ScrollBox2: a plain panel, its scroll bars are never shown
    platform::FileListBox *fileList = nullptr;         // FileListBox1
    platform::DirectoryListBox *folderList = nullptr;  // DirectoryListBox1
    platform::DriveComboBox *driveBox = nullptr;       // DriveComboBox1
    QPlainTextEdit *logView = nullptr;                 // Memo1
    QPushButton *okButton = nullptr;                   // Button1
    QPushButton *detectButton = nullptr;               // Button2, "差分を検出(&D)", right of OK
    QScrollArea *imageArea = nullptr;                  // ScrollBox1
    // Image1: the old picture, then the update image with the corner markers.
    platform::ImageControl *shownImage = nullptr;
    // Image2, hidden: the update image as supplied, kept clean.
    platform::ImageControl *updateImage = nullptr;
    platform::SimpleStatusBar *instructionLine = nullptr;  // StatusBar1
    QMenuBar *mainMenu = nullptr;                          // MainMenu1
    QMenu *toolMenu = nullptr;                             // File1, "ﾒﾆｭｰ(&M)"
    QAction *pasteAction = nullptr;                        // Paste1
    QAction *menuSeparator = nullptr;                      // N2
    QAction *finishAction = nullptr;                       // Finish1
    QAction *cancelAction = nullptr;                       // N3
    QAction *detectAction = nullptr;                       // Detect1, "差分を検出(&D)"
    QAction *fitAction = nullptr;                          // Fit1, "全体を表示(&Z)", checkable

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void BuildDesign();
    // The window's own alignment of its parts, before FormResize: the top
    // strip along the top at its fixed height, the image area below it.
    void AlignParts();
    void ShowError(const QString &text);
    // Runs a handler; a failure it raises is shown as the platform's
    // exception report and ends the handler there.
    void Reporting(const std::function<void()> &handler);

    AuthoringVars &vars_;
    platform::Dialogs &dialogs_;
    Gra &gra_;
    // Where "zelfin.exx" and "NVIEWLIB.DLL" lie: the program's own folder.
    std::string toolFolder_;
    bool libraryBound_ = false;
    // The file the update image was dropped from; empty after a paste.
    std::string droppedPath_;
    DetectedMarking detected_;
    bool placed_ = false;
    zelfin::ProgressOptions finishingProgress_;
};

}  // namespace zelforge
