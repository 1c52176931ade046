/*
 * The program's main authoring window, with its controls built in code: the author picks an old
 * picture in the file lists, brings in an update picture by paste or drop, marks it by mouse or by
 * change detection, records entries and finally finishes or cancels the package. Control passes
 * from FileListBox1Change (OldSelected) through Paste1Click or WMDropFiles to BeginMarking
 * (Marking), then through Image1MouseDown, DetectClick and Button1Click until an entry is
 * recorded. ApplyPhase alone switches which controls are enabled, and every handler shares vars_,
 * droppedPath_ and detected_. Handlers run inside Reporting, so a thrown std::exception becomes a
 * report dialog instead of leaving a Qt slot.
 */
#include "zelforge/qt/authoring_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QWheelEvent>

#include "imagelib/gra.h"
#include "package/package_files.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/ui/bitmap_image.h"
#include "platform/ui/directory_list_box.h"
#include "platform/ui/drive_combo_box.h"
#include "platform/ui/file_list_box.h"
#include "platform/ui/image_control.h"
#include "platform/ui/return_clicks.h"
#include "platform/ui/simple_status_bar.h"
#include "platform/ui/window_placement.h"
#include "zelforge/core/begin_marking.h"
#include "zelforge/core/corner_marking.h"
#include "zelforge/core/finish_package.h"
#include "zelforge/core/record_entry.h"
#include "zelforge/core/result_hashes.h"
#include "zelforge/core/texts.h"
#include "zelforge/core/top_strip_layout.h"

namespace zelforge {

namespace {

using namespace authoring_design;

// Encodes the path in the local file system's encoding, the byte form that the library and the
// core functions take.
std::string FsPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

// The first dropped file that lies on this machine; further ones are ignored.
QString FirstLocalFile(const QMimeData *mime) {
    // A null mime, or one without URLs, gives an empty string, which every caller reads as "no
    // file".
    if (mime == nullptr || !mime->hasUrls()) return QString();
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return QString();
}

// Geometry in the parent's coordinates, the form FormResizeLayout works on.
ControlRect RectOf(const QWidget *w) { return {w->x(), w->y(), w->width(), w->height()}; }

void Place(QWidget *w, const ControlRect &r) { w->setGeometry(r.left, r.top, r.width, r.height); }

// Middle and extra mouse buttons all become Other, so marking can ignore them.
PressedButton ToPressed(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return PressedButton::Left;
    case Qt::RightButton: return PressedButton::Right;
    default: return PressedButton::Other;
    }
}

QString Utf8(const std::string &text) { return QString::fromStdString(text); }

}  // namespace

// The controls are built before the library is bound so the missing-library message has a parent
// window. When LoadFrom fails, the window still opens, libraryBound_ stays false and
// vars_.PackageFinished is left as vars_ held it.
TForm1::TForm1(AuthoringVars &vars, platform::Dialogs &dialogs, Gra &gra, const std::string &libraryFolder,
               QWidget *parent)
    : QMainWindow(parent), vars_(vars), dialogs_(dialogs), gra_(gra), toolFolder_(libraryFolder) {
    BuildDesign();
    platform::ReturnClicksFocusedButtons(*this);
    libraryBound_ = gra_.LoadFrom(libraryFolder);
    if (!libraryBound_) {
        dialogs_.MessageBox(this, QString::fromUtf8(texts::kLibraryMissing),
                            QString::fromUtf8(texts::kLibraryMissingCaption), platform::kMbOk);
        return;
    }
    vars_.PackageFinished = false;
}

// Creates every control, menu action and connection, then points the lists at the current folder;
// it runs once, from the constructor.
void TForm1::BuildDesign() {
    setWindowTitle(QString::fromUtf8(texts::kMainCaption));
    resize(kWindowWidth, kWindowHeight);

    auto *client = new QWidget(this);
    setCentralWidget(client);
    // Resizes of the client reach eventFilter, which then lays out the strip and the image area
    // again.
    client->installEventFilter(this);

    // The top strip: a plain panel, since its scroll bars are never shown.
    topStrip = new QWidget(client);
    fileList = new platform::FileListBox(topStrip);
    // The file list only shows names that match this mask.
    fileList->SetMask(QStringLiteral("*.jpg"));
    fileList->setGeometry(0, 0, kFileListWidth, kTopStripHeight);
    folderList = new platform::DirectoryListBox(topStrip);
    folderList->setGeometry(kFileListWidth, 0, kDirListWidth, kTopStripHeight);
    folderList->SetFileList(fileList);
    driveBox = new platform::DriveComboBox(topStrip);
    // The drive box starts over the top of the folder list; FormResize then places both through
    // FormResizeLayout.
    driveBox->setGeometry(kFileListWidth, 0, kDirListWidth, driveBox->sizeHint().height());
    driveBox->SetDirList(folderList);

    logView = new QPlainTextEdit(topStrip);
    logView->setReadOnly(true);
    // The log always shows its vertical scroll bar, so long logs can be scrolled back.
    logView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette memoPalette = logView->palette();
    memoPalette.setColor(QPalette::Text, Qt::black);
    logView->setPalette(memoPalette);

    okButton = new QPushButton(QStringLiteral("OK"), topStrip);
    okButton->resize(kButtonWidth, kButtonHeight);
    // OK stays disabled until a mouse press or detection reports a marking that can be recorded.
    okButton->setEnabled(false);
    // Enabled only while an update image is being marked, like the corners.
    detectButton = new QPushButton(QString::fromUtf8(texts::kDetectCaption), topStrip);
    detectButton->resize(kDetectButtonWidth, kButtonHeight);
    detectButton->setEnabled(false);

    imageArea = new QScrollArea(client);
    imageArea->setFrameShape(QFrame::NoFrame);
    imageArea->setWidgetResizable(false);
    imageArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // shownImage is the scroll area's scrolled widget; updateImage is a hidden child that only
    // holds the update picture for marking and recording.
    shownImage = new platform::ImageControl;
    imageArea->setWidget(shownImage);
    updateImage = new platform::ImageControl(imageArea);
    updateImage->setVisible(false);

    instructionLine = new platform::SimpleStatusBar(this);
    setStatusBar(instructionLine);
    instructionLine->SetSimpleText(QString::fromUtf8(texts::kStartText));

    mainMenu = menuBar();
    toolMenu = mainMenu->addMenu(QString::fromUtf8(texts::kMenuCaption));
    pasteAction = toolMenu->addAction(QString::fromUtf8(texts::kPasteCaption));
    pasteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // Paste is enabled only in phases where ApplyPhase allows it.
    pasteAction->setEnabled(false);
    menuSeparator = toolMenu->addSeparator();
    finishAction = toolMenu->addAction(QString::fromUtf8(texts::kFinishCaption));
    finishAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    cancelAction = toolMenu->addAction(QString::fromUtf8(texts::kCancelFinishCaption));
    detectAction = new QAction(QString::fromUtf8(texts::kDetectCaption), this);
    detectAction->setEnabled(false);
    // Inserting before the separator gives the menu order Paste, Detect, Fit, separator, Finish,
    // Cancel.
    toolMenu->insertAction(menuSeparator, detectAction);
    fitAction = new QAction(QString::fromUtf8(texts::kFitCaption), this);
    fitAction->setCheckable(true);
    toolMenu->insertAction(menuSeparator, fitAction);
    // The viewport's events go to eventFilter for Ctrl+wheel fitting and for refitting on resize.
    imageArea->viewport()->installEventFilter(this);
    // Short cuts work while the menu is closed and whichever control has focus.
    addActions({pasteAction, finishAction, cancelAction});

    // Only the window as a whole takes drops; the controls in it must not
    // catch them first.
    for (QWidget *w : std::initializer_list<QWidget *>{logView, logView->viewport(), fileList,
                                                       folderList, driveBox, imageArea})
        w->setAcceptDrops(false);
    // Drops stay refused until ApplyPhase enables them for a phase.
    DragAcceptFiles(false);

    // The designed control names, by which tests and readers find the controls.
    for (const auto &[control, name] : std::initializer_list<std::pair<QObject *, const char *>>{
             {topStrip, "ScrollBox2"},
             {fileList, "FileListBox1"},
             {folderList, "DirectoryListBox1"},
             {driveBox, "DriveComboBox1"},
             {logView, "Memo1"},
             {okButton, "Button1"},
             {detectButton, "Button2"},
             {imageArea, "ScrollBox1"},
             {shownImage, "Image1"},
             {updateImage, "Image2"},
             {instructionLine, "StatusBar1"},
             {mainMenu, "MainMenu1"},
             {toolMenu, "File1"},
             {pasteAction, "Paste1"},
             {detectAction, "Detect1"},
             {fitAction, "Fit1"},
             {menuSeparator, "N2"},
             {finishAction, "Finish1"},
             {cancelAction, "N3"},
         })
        control->setObjectName(QLatin1String(name));

    // Every handler reports its own failures: nothing may unwind through Qt.
    connect(fileList, &platform::FileListBox::changed, this, [this] { Reporting([this] { FileListBox1Change(); }); });
    // Finish, Cancel, OK and Detect are connected straight to their slots, since those wrap their
    // own bodies in Reporting or only call close().
    connect(pasteAction, &QAction::triggered, this, [this] { Reporting([this] { Paste1Click(); }); });
    connect(finishAction, &QAction::triggered, this, &TForm1::Finish1Click);
    connect(cancelAction, &QAction::triggered, this, &TForm1::N3Click);
    // The inner lambda captures button, x and y by reference, which holds because Reporting runs
    // it before the slot returns.
    connect(shownImage, &platform::ImageControl::mousePressed, this, [this](Qt::MouseButton button, int x, int y) {
        Reporting([&] { Image1MouseDown(button, x, y); });
    });
    connect(okButton, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(detectButton, &QPushButton::clicked, this, &TForm1::DetectClick);
    connect(detectAction, &QAction::triggered, this, &TForm1::DetectClick);
    connect(fitAction, &QAction::toggled, this, &TForm1::FitClick);

    // The lists start at the process's current folder; the first read of the
    // file list puts the window in its first phase.
    const QString start = QDir::currentPath();
    // Setting the folder fills the file list, and its changed signal runs FileListBox1Change for
    // the first time.
    driveBox->ShowDriveOf(start);
    folderList->SetDirectory(start);
}

// Each call appends one line; the text is read as UTF-8.
void TForm1::AddLogLine(const std::string &utf8) { logView->appendPlainText(QString::fromUtf8(utf8)); }

void TForm1::DragAcceptFiles(bool accept) { setAcceptDrops(accept); }

// okEnabled is optional: a phase that leaves it empty keeps the OK button as it was. Returning to
// NothingSelected or OldSelected clears the detected rectangles, so those found for an earlier
// pair of pictures are never marked again.
void TForm1::ApplyPhase(IntakePhase phase) {
    const PhaseControls controls = ControlsFor(phase);
    vars_.AuthoringState = controls.state;
    pasteAction->setEnabled(controls.pasteEnabled);
    DragAcceptFiles(controls.dropsAccepted);
    if (controls.okEnabled) okButton->setEnabled(*controls.okEnabled);
    const bool marking = phase == IntakePhase::Marking;
    detectButton->setEnabled(marking);
    detectAction->setEnabled(marking);
    if (phase == IntakePhase::NothingSelected || phase == IntakePhase::OldSelected) detected_.Clear();
    instructionLine->SetSimpleText(QString::fromUtf8(controls.instruction));
}

// An empty FileName means no file is selected: the old picture is cleared and the window goes back
// to its first phase.
void TForm1::FileListBox1Change() {
    const QString path = fileList->FileName();
    if (!path.isEmpty()) {
        // A picture that does not decode leaves shownImage empty at its old size.
        shownImage->Holder().SetPicture(platform::BitmapPtr(gra_.LoadPicture(FsPath(path), 0)));
        shownImage->PictureChanged();
        ApplyPhase(IntakePhase::OldSelected);
    } else {
        shownImage->Holder().Clear();
        shownImage->PictureChanged();
        ApplyPhase(IntakePhase::NothingSelected);
    }
}

// Tries a copied file first, then a clipboard image, and goes on to marking only when one of them
// gives a picture.
void TForm1::Paste1Click() {
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *mime = clipboard->mimeData();
    // A picture file copied in the file manager is taken as if it had been
    // dropped: its own pixels, and the file itself for change detection.
    // One that does not load is told as a clipboard without a picture.
    if (const QString copied = FirstLocalFile(mime); !copied.isEmpty()) {
        // WMDropFiles loads the file and starts marking itself; afterwards the update holder tells
        // whether loading worked.
        WMDropFiles(FsPath(copied));
        if (!updateImage->Holder().HasPicture()) ShowError(QString::fromUtf8(texts::kClipboardNotImage));
        return;
    }
    platform::BitmapPtr picture;
    // BitmapFromImage may still give a null pointer, and that is reported like a clipboard with no
    // image.
    if (mime != nullptr && mime->hasImage()) picture = platform::BitmapFromImage(clipboard->image());
    if (!picture) {
        ShowError(QString::fromUtf8(texts::kClipboardNotImage));
        return;
    }
    updateImage->Holder().SetPicture(std::move(picture));
    updateImage->PictureChanged();
    // Pasted pixels have no file, so detection is given an empty dropped path for them.
    droppedPath_.clear();
    BeginMarking();
}

// Loads the dropped or copied file as the update picture and remembers its path for change
// detection; marking starts only when the picture loaded.
void TForm1::WMDropFiles(const std::string &path) {
    // The whole name goes to the library: a name cut short could name
    // another file.
    updateImage->Holder().SetPicture(platform::BitmapPtr(gra_.LoadPicture(path, 1)));
    updateImage->PictureChanged();
    droppedPath_ = path;
    if (updateImage->Holder().HasPicture()) BeginMarking();
}

// Asks the core whether marking can start with the two pictures. A refusal names the selected file
// without its folder: "/pics/a.jpg" gives "a.jpg", and a name with no '/' stays whole because
// lastIndexOf returns -1. A size mismatch gets its own text, built from both pictures.
void TForm1::BeginMarking() {
    const QString selected = fileList->FileName();
    const MarkingStart verdict =
        zelforge::BeginMarking(shownImage->Holder(), updateImage->Holder(), FsPath(selected), vars_);
    if (verdict != MarkingStart::Started) {
        const QString name = selected.mid(selected.lastIndexOf(QLatin1Char('/')) + 1);
        ShowError(QString::fromStdString(verdict == MarkingStart::SizeDiffers
                                             ? SizeDiffersText(shownImage->Holder(), updateImage->Holder())
                                             : MarkingRefusalText(verdict, name.toStdString())));
        return;
    }
    shownImage->PictureChanged();
    shownImage->repaint();
    // Only a successful start enters the Marking phase, which enables Detect and the corner
    // marking.
    ApplyPhase(IntakePhase::Marking);
}

// MarkingPress returns nothing when the press did not change the marking. Otherwise it returns
// whether OK may be pressed, and the detected rectangles' outlines are drawn again over the
// updated picture.
void TForm1::Image1MouseDown(Qt::MouseButton button, int x, int y) {
    const std::optional<bool> ok =
        MarkingPress(vars_, shownImage->Holder(), updateImage->Holder(), ToPressed(button), x, y);
    if (!ok) return;
    detected_.DrawOutlines(shownImage->Holder());
    okButton->setEnabled(*ok);
    instructionLine->SetSimpleText(Utf8(MarkingStatusText(vars_)));
    shownImage->repaint();
}

// Records the marked entry. After a success, detected_ marks its next rectangle of the same update
// image; the window stays in Marking until none is left, then logs the summary line and enters
// EntryRecorded.
void TForm1::Button1Click() {
    Reporting([this] {
        const RecordResult result =
            RecordEntry(vars_, shownImage->Holder(), updateImage->Holder(), vars_.Recording, gra_, *this);
        switch (result.verdict) {
        case RecordVerdict::Recorded: {
            // The next detected rectangle of the same update image, if any.
            const std::optional<bool> next = detected_.MarkNext(shownImage->Holder(), updateImage->Holder(), vars_);
            shownImage->PictureChanged();
            updateImage->PictureChanged();
            if (next) {
                ApplyPhase(IntakePhase::Marking);
                okButton->setEnabled(*next);
                instructionLine->SetSimpleText(Utf8(MarkingStatusText(vars_)));
                shownImage->repaint();
            } else {
                if (const auto line = detected_.TakeRecordedLogLine()) AddLogLine(*line);
                ApplyPhase(IntakePhase::EntryRecorded);
            }
            return;
        }
        // NotReady shows nothing; an unwritten working file is thrown so that Reporting shows it
        // as an exception report.
        case RecordVerdict::NotReady: return;
        case RecordVerdict::WorkingFileNotWritten: throw platform::FileCreateError(result.workingFile);
        default: ShowError(Utf8(RecordFailureText(result, vars_))); return;
        }
    });
}

// Runs change detection on the selected old file and the dropped file, if any. NotMarking does
// nothing, an unreadable old file is refused like a marking start, and no change gives an
// information box. A single rectangle is marked without a log; more are logged as a count line and
// then one line per rectangle, numbered from 1.
void TForm1::DetectClick() {
    Reporting([this] {
        const QString selected = fileList->FileName();
        bool okEnabled = false;
        const DetectionStart outcome = detected_.Start(gra_, FsPath(selected), droppedPath_, shownImage->Holder(),
                                                       updateImage->Holder(), vars_, okEnabled);
        switch (outcome) {
        case DetectionStart::NotMarking: return;
        case DetectionStart::OldUnreadable: {
            const QString name = selected.mid(selected.lastIndexOf(QLatin1Char('/')) + 1);
            ShowError(Utf8(MarkingRefusalText(MarkingStart::OldFileUnreadable, name.toStdString())));
            return;
        }
        case DetectionStart::NoChange:
            dialogs_.MessageBox(this, Utf8(texts::kNoChangeFound), Utf8(texts::kDetectMessageCaption),
                                platform::kMbOkInformation);
            return;
        case DetectionStart::Marked: break;
        }
        const auto &found = detected_.Rectangles();
        if (found.size() > 1) {
            AddLogLine(std::to_string(found.size()) + texts::kFoundSuffix);
            for (size_t i = 0; i < found.size(); ++i)
                AddLogLine(DetectedRectangleLogLine(static_cast<int>(i) + 1, found[i]));
        }
        okButton->setEnabled(okEnabled);
        instructionLine->SetSimpleText(Utf8(MarkingStatusText(vars_)));
        shownImage->repaint();
    });
}

// Asks for confirmation, then works out the recipients' results in a progress window while this
// window takes no input. The catch enables the window again before the exception reaches
// Reporting. A failed prediction with an empty text returns silently. When FinishPackage has no
// package open, nothing further happens.
void TForm1::Finish1Click() {
    Reporting([this] {
        const int answer = dialogs_.MessageBox(this, Utf8(texts::kConfirmFinish), Utf8(texts::kConfirmCaption),
                                               platform::kMbOkCancelQuestion);
        if (answer == platform::kIdCancel) return;
        // What the recipients' applier will write, worked out with its own
        // step. The window takes no input meanwhile; the progress window is
        // a window of its own, so that its cancel button stays usable.
        zelfin::PredictionResult predicted;
        setEnabled(false);
        try {
            zelfin::RunWithProgress(
                [&](zelfin::ApplyObserver &observer) { predicted = PredictPackageResults(vars_, gra_, &observer); },
                finishingProgress_, texts::kFinishingCaption);
        } catch (...) {
            setEnabled(true);
            throw;
        }
        setEnabled(true);
        if (predicted.verdict != zelfin::PredictionVerdict::Predicted) {
            const std::string text = PredictionFailureText(predicted);
            if (!text.empty()) ShowError(Utf8(text));
            return;
        }
        const auto failedCopies = FinishPackage(vars_, toolFolder_, predicted.results, predicted.splices);
        if (!failedCopies) return;
        // Not waited for: the message below shows while the folder opens.
        dialogs_.OpenFolder(QFile::decodeName(QByteArray::fromStdString(vars_.PackageFolder)));
        const std::string distributionName = platform::ExtractFileName(vars_.DistributionPath);
        if (failedCopies->empty())
            dialogs_.MessageBox(
                this,
                Utf8(CompletionText(distributionName, ApplierSourceFor(distributionName, toolFolder_).windowsMissing,
                                    !predicted.splices.empty(),
                                    platform::IsRegularFile(vars_.PackageFolder + package::kPageName))),
                Utf8(texts::kDoneCaption), platform::kMbOkInformation);
        else
            ShowError(Utf8(CopyFailureText(*failedCopies)));
        // FormClose lets the window close without asking once vars_.PackageFinished is set.
        close();
    });
}

// Cancel goes through close(), so the confirmation in FormClose applies to it as well.
void TForm1::N3Click() { close(); }

// A finished package closes at once. Otherwise only a Yes answer cancels the package and lets the
// window close.
bool TForm1::FormClose() {
    if (vars_.PackageFinished) return true;
    const int answer = dialogs_.MessageBox(this, Utf8(texts::kConfirmCancel), Utf8(texts::kConfirmCaption),
                                           platform::kMbYesNoQuestion);
    if (answer != platform::kIdYes) return false;
    CancelPackage(vars_);
    return true;
}

// When FormClose throws, mayClose stays false and the window stays open after the report.
void TForm1::closeEvent(QCloseEvent *event) {
    bool mayClose = false;
    Reporting([&] { mayClose = FormClose(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

// Only std::exception is caught. The report is titled from the executable's path.
void TForm1::Reporting(const std::function<void()> &handler) {
    try {
        handler();
    } catch (const std::exception &e) {
        platform::ShowExceptionReport(dialogs_, this, QString::fromUtf8(e.what()),
                                      platform::ApplicationTitle(QCoreApplication::applicationFilePath()));
    }
}

void TForm1::AlignParts() {
    const QWidget *client = centralWidget();
    const int width = client->width();
    topStrip->setGeometry(0, 0, width, kTopStripHeight);
    // The image area's height is clamped at 0 when the client is shorter than the top strip.
    imageArea->setGeometry(0, kTopStripHeight, width, std::max(0, client->height() - kTopStripHeight));
}

// Reads the strip's current geometry, lets FormResizeLayout change it, and writes it back. The
// Detect button then follows the OK button at kDetectButtonGap to its right.
void TForm1::FormResize() {
    TopStrip strip;
    strip.width = topStrip->width();
    strip.height = topStrip->height();
    strip.fileList = RectOf(fileList);
    strip.dirList = RectOf(folderList);
    strip.driveBox = RectOf(driveBox);
    strip.memo = RectOf(logView);
    strip.button = RectOf(okButton);
    FormResizeLayout(strip);
    Place(fileList, strip.fileList);
    Place(folderList, strip.dirList);
    Place(driveBox, strip.driveBox);
    // A log narrower than nothing is simply not shown.
    logView->setVisible(strip.memo.width > 0);
    Place(logView, strip.memo);
    Place(okButton, strip.button);
    detectButton->move(okButton->x() + okButton->width() + kDetectButtonGap, okButton->y());
}

// A null viewport turns fitting off and shows the picture unscaled.
void TForm1::FitClick(bool fit) { shownImage->FitTo(fit ? imageArea->viewport() : nullptr); }

// The null checks matter because resize events of the client arrive before imageArea and fitAction
// exist.
bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        AlignParts();
        FormResize();
    }
    // Events of the client arrive while the window is still being built.
    if (imageArea != nullptr && fitAction != nullptr && watched == imageArea->viewport()) {
        if (event->type() == QEvent::Resize && shownImage->Fitting()) shownImage->PictureChanged();
        // Ctrl+wheel: down shows the whole picture, up the unscaled one.
        if (event->type() == QEvent::Wheel) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                // Wheel down (negative y) checks Fit, whose toggled signal runs FitClick(true). A
                // Ctrl+wheel with no vertical delta is still consumed, so it never scrolls.
                if (wheel->angleDelta().y() != 0) fitAction->setChecked(wheel->angleDelta().y() < 0);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The window is centred only on its first showing; later showings keep the author's placement.
void TForm1::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!placed_) {
        placed_ = true;
        platform::CentreOnScreen(*this);
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent *event) {
    // A drag is taken only while the phase accepts drops and it carries at least one local file.
    if (acceptDrops() && !FirstLocalFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event) {
    // Refused drops never arrive from the platform; an event sent directly
    // is held to the same rule.
    if (!acceptDrops()) return;
    const QString path = FirstLocalFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    Reporting([&] { WMDropFiles(FsPath(path)); });
}

void TForm1::ShowError(const QString &text) {
    dialogs_.MessageBox(this, text, QString::fromUtf8(texts::kErrorCaption), platform::kMbOkStop);
}

}  // namespace zelforge
