/*
 * Drives the authoring window. BuildDesign lays out a top strip (file list, directory list, drive
 * box, log and OK button) above a scrolling picture area, and connects every menu action and
 * control signal to a handler. Choosing a file loads the old picture into Image1; pasting or
 * dropping a new picture loads Image2 and starts marking. Clicks on Image1 go to MarkingPress, and
 * Button1 records the entry. ApplyPhase sets which actions are live in each step and stores the
 * phase in the shared vars_, and Reporting turns a std::exception from any handler into a report
 * dialog.
 */
#include "authoring_window.h"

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

#include "begin_marking.h"
#include "corner_marking.h"
#include "finish_package.h"
#include "imagelib/gra.h"
#include "platform/errors.h"
#include "platform/path.h"
#include "platform/ui/bitmap_image.h"
#include "platform/ui/directory_list_box.h"
#include "platform/ui/drive_combo_box.h"
#include "platform/ui/file_list_box.h"
#include "platform/ui/image_control.h"
#include "platform/ui/simple_status_bar.h"
#include "platform/ui/window_placement.h"
#include "record_entry.h"
#include "texts.h"
#include "top_strip_layout.h"

namespace zelforge {

namespace {

// Design sizes in pixels: the top strip keeps kTopStripHeight, and the picture area below takes
// the rest.
constexpr int kWindowWidth = 645;
constexpr int kWindowHeight = 527;
constexpr int kTopStripHeight = 137;
constexpr int kFileListWidth = 105;
constexpr int kDirListWidth = 118;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 18;

// Converts to the file system's local encoding rather than UTF-8, so the library gets a name it
// can open.
std::string FsPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

// The first dropped file that lies on this machine; further ones are ignored.
QString FirstLocalFile(const QMimeData *mime) {
    // A drop without URLs, or with only remote ones, gives an empty string, which callers treat as
    // nothing to take.
    if (mime == nullptr || !mime->hasUrls()) return QString();
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return QString();
}

ControlRect RectOf(const QWidget *w) { return {w->x(), w->y(), w->width(), w->height()}; }

void Place(QWidget *w, const ControlRect &r) { w->setGeometry(r.left, r.top, r.width, r.height); }

// Middle and extra buttons all map to Other.
PressedButton ToPressed(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return PressedButton::Left;
    case Qt::RightButton: return PressedButton::Right;
    default: return PressedButton::Other;
    }
}

QString Utf8(const std::string &text) { return QString::fromStdString(text); }

}  // namespace

TForm1::TForm1(AuthoringVars &vars, platform::Dialogs &dialogs, Gra &gra, const std::string &libraryFolder,
               QWidget *parent)
    : QMainWindow(parent), vars_(vars), dialogs_(dialogs), gra_(gra), toolFolder_(libraryFolder) {
    // The widgets are built before the library check, so the message box has a parent; when the
    // check fails, libraryBound_ stays false and PackageFinished is left as it was.
    BuildDesign();
    libraryBound_ = gra_.LoadFrom(libraryFolder);
    if (!libraryBound_) {
        dialogs_.MessageBox(this, QString::fromUtf8(texts::kLibraryMissing),
                            QString::fromUtf8(texts::kLibraryMissingCaption), platform::kMbOk);
        return;
    }
    // A fresh package counts as unfinished, so FormClose asks before a close.
    vars_.PackageFinished = false;
}

void TForm1::BuildDesign() {
    setWindowTitle(QString::fromUtf8(texts::kMainCaption));
    resize(kWindowWidth, kWindowHeight);

    auto *client = new QWidget(this);
    setCentralWidget(client);
    // The filter catches the client's resizes, and eventFilter then realigns both areas.
    client->installEventFilter(this);

    // The top strip: a plain panel, since its scroll bars are never shown.
    ScrollBox2 = new QWidget(client);
    FileListBox1 = new platform::FileListBox(ScrollBox2);
    FileListBox1->SetMask(QStringLiteral("*.jpg"));
    FileListBox1->setGeometry(0, 0, kFileListWidth, kTopStripHeight);
    DirectoryListBox1 = new platform::DirectoryListBox(ScrollBox2);
    DirectoryListBox1->setGeometry(kFileListWidth, 0, kDirListWidth, kTopStripHeight);
    DirectoryListBox1->SetFileList(FileListBox1);
    DriveComboBox1 = new platform::DriveComboBox(ScrollBox2);
    // Starts at the directory list's corner at its natural height; FormResize sets the real layout
    // once the client is resized.
    DriveComboBox1->setGeometry(kFileListWidth, 0, kDirListWidth, DriveComboBox1->sizeHint().height());
    DriveComboBox1->SetDirList(DirectoryListBox1);

    Memo1 = new QPlainTextEdit(ScrollBox2);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(memoPalette);

    Button1 = new QPushButton(QStringLiteral("OK"), ScrollBox2);
    Button1->resize(kButtonWidth, kButtonHeight);
    // Disabled at start; ApplyPhase and Image1MouseDown turn it on and off later.
    Button1->setEnabled(false);

    ScrollBox1 = new QScrollArea(client);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // Not resizable: Image1 keeps the picture's own size, and the area scrolls over it.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Image1 is owned by the scroll area through setWidget; Image2 is a hidden child that holds
    // the new picture and is never shown.
    Image1 = new platform::ImageControl;
    ScrollBox1->setWidget(Image1);
    Image2 = new platform::ImageControl(ScrollBox1);
    Image2->setVisible(false);

    StatusBar1 = new platform::SimpleStatusBar(this);
    setStatusBar(StatusBar1);
    StatusBar1->SetSimpleText(QString::fromUtf8(texts::kStartText));

    MainMenu1 = menuBar();
    File1 = MainMenu1->addMenu(QStringLiteral("ﾒﾆｭｰ(&M)"));
    Paste1 = File1->addAction(QStringLiteral("ﾍﾟｰｽﾄ(&P)"));
    Paste1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // Paste stays off until a phase enables it through ApplyPhase.
    Paste1->setEnabled(false);
    N2 = File1->addSeparator();
    Finish1 = File1->addAction(QStringLiteral("作成して終了"));
    Finish1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    N3 = File1->addAction(QStringLiteral("ｷｬﾝｾﾙ終了"));
    // Short cuts work while the menu is closed and whichever control has focus.
    addActions({Paste1, Finish1, N3});

    // Only the window as a whole takes drops; the controls in it must not
    // catch them first.
    for (QWidget *w : std::initializer_list<QWidget *>{Memo1, Memo1->viewport(), FileListBox1,
                                                       DirectoryListBox1, DriveComboBox1, ScrollBox1})
        w->setAcceptDrops(false);
    // Drops start refused; ApplyPhase turns them on in the phases that take them.
    DragAcceptFiles(false);

    // Every handler reports its own failures: nothing may unwind through Qt.
    connect(FileListBox1, &platform::FileListBox::changed, this, [this] { Reporting([this] { FileListBox1Change(); }); });
    connect(Paste1, &QAction::triggered, this, [this] { Reporting([this] { Paste1Click(); }); });
    // Finish1Click and Button1Click wrap themselves in Reporting, so they connect directly.
    connect(Finish1, &QAction::triggered, this, &TForm1::Finish1Click);
    connect(N3, &QAction::triggered, this, &TForm1::N3Click);
    connect(Image1, &platform::ImageControl::mousePressed, this, [this](Qt::MouseButton button, int x, int y) {
        // [&] captures button, x and y by reference; Reporting calls the handler at once, while
        // they are still in scope.
        Reporting([&] { Image1MouseDown(button, x, y); });
    });
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    // The lists start at the process's current folder; the first read of the
    // file list puts the window in its first phase.
    const QString start = QDir::currentPath();
    DriveComboBox1->ShowDriveOf(start);
    DirectoryListBox1->SetDirectory(start);
}

// The text is read as UTF-8, and each call adds one paragraph at the end.
void TForm1::AddLogLine(const std::string &utf8) { Memo1->appendPlainText(QString::fromUtf8(utf8)); }

// Drops are a window-level switch, which dragEnterEvent and dropEvent check through acceptDrops.
void TForm1::DragAcceptFiles(bool accept) { setAcceptDrops(accept); }

void TForm1::ApplyPhase(IntakePhase phase) {
    const PhaseControls controls = ControlsFor(phase);
    // The phase is written to vars_, so the marking and recording functions see the same step as
    // the controls.
    vars_.AuthoringState = controls.state;
    Paste1->setEnabled(controls.pasteEnabled);
    DragAcceptFiles(controls.dropsAccepted);
    // An empty button1Enabled leaves Button1 as it is, keeping whatever marking set.
    if (controls.button1Enabled) Button1->setEnabled(*controls.button1Enabled);
    StatusBar1->SetSimpleText(QString::fromUtf8(controls.instruction));
}

void TForm1::FileListBox1Change() {
    // An empty name means no file is selected, e.g. in an empty folder.
    const QString path = FileListBox1->FileName();
    if (!path.isEmpty()) {
        // A picture that does not decode leaves Image1 empty at its old size.
        Image1->Holder().SetPicture(platform::BitmapPtr(gra_.LoadPicture(FsPath(path), 0)));
        Image1->PictureChanged();
        ApplyPhase(IntakePhase::OldSelected);
    } else {
        // Clearing and repainting leaves no old picture behind alongside the NothingSelected
        // instruction.
        Image1->Holder().Clear();
        Image1->PictureChanged();
        ApplyPhase(IntakePhase::NothingSelected);
    }
}

void TForm1::Paste1Click() {
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *mime = clipboard->mimeData();
    platform::BitmapPtr picture;
    // Only image data counts; text or files on the clipboard leave picture empty, which brings up
    // the error.
    if (mime != nullptr && mime->hasImage()) picture = platform::BitmapFromImage(clipboard->image());
    if (!picture) {
        ShowError(QString::fromUtf8(texts::kClipboardNotImage));
        return;
    }
    // The pasted picture goes to Image2, and Image1 keeps the picture of the selected file.
    Image2->Holder().SetPicture(std::move(picture));
    Image2->PictureChanged();
    BeginMarking();
}

void TForm1::WMDropFiles(const std::string &path) {
    // The whole name goes to the library: a name cut short could name
    // another file.
    Image2->Holder().SetPicture(platform::BitmapPtr(gra_.LoadPicture(path, 1)));
    Image2->PictureChanged();
    // A file the library cannot read leaves Image2 empty, and nothing follows: no error is shown.
    if (Image2->Holder().HasPicture()) BeginMarking();
}

void TForm1::BeginMarking() {
    const QString selected = FileListBox1->FileName();
    // The qualification selects the free function; unqualified, the name would resolve to this
    // member.
    const MarkingStart verdict =
        zelforge::BeginMarking(Image1->Holder(), Image2->Holder(), FsPath(selected), vars_);
    if (verdict != MarkingStart::Started) {
        // Only the part after the last '/' goes into the message; with no slash, lastIndexOf gives
        // -1 and mid(0) is the whole name.
        const QString name = selected.mid(selected.lastIndexOf(QLatin1Char('/')) + 1);
        ShowError(QString::fromStdString(MarkingRefusalText(verdict, name.toStdString())));
        return;
    }
    // Image1's holder went to BeginMarking, so the control is told that its picture changed and is
    // repainted now.
    Image1->PictureChanged();
    Image1->repaint();
    ApplyPhase(IntakePhase::Marking);
}

void TForm1::Image1MouseDown(Qt::MouseButton button, int x, int y) {
    // An empty result leaves Button1 and the picture alone; otherwise the bool says whether
    // Button1 may be pressed.
    const std::optional<bool> ok = MarkingPress(vars_, Image1->Holder(), Image2->Holder(), ToPressed(button), x, y);
    if (!ok) return;
    Button1->setEnabled(*ok);
    Image1->repaint();
}

void TForm1::Button1Click() {
    Reporting([this] {
        const RecordResult result =
            RecordEntry(vars_, Image1->Holder(), Image2->Holder(), vars_.Recording, gra_, *this);
        switch (result.verdict) {
        case RecordVerdict::Recorded:
            Image1->PictureChanged();
            Image2->PictureChanged();
            ApplyPhase(IntakePhase::EntryRecorded);
            return;
        // NotReady changes nothing and shows nothing.
        case RecordVerdict::NotReady: return;
        // Thrown inside Reporting, so it ends as the exception report naming the working file, not
        // as a plain error box.
        case RecordVerdict::WorkingFileNotWritten: throw platform::FileCreateError(result.workingFile);
        // Every other verdict shows the text that RecordFailureText makes for it.
        default: ShowError(Utf8(RecordFailureText(result, vars_))); return;
        }
    });
}

void TForm1::Finish1Click() {
    Reporting([this] {
        const int answer = dialogs_.MessageBox(this, Utf8(texts::kConfirmFinish), Utf8(texts::kConfirmCaption),
                                               platform::kMbOkCancelQuestion);
        // Cancel leaves the package untouched and the window open.
        if (answer == platform::kIdCancel) return;
        const auto failedCopies = FinishPackage(vars_, toolFolder_);
        // An empty optional stops here and leaves the window open; a list, even an empty one, goes
        // on to the folder and the close.
        if (!failedCopies) return;
        // Not waited for: the message below shows while the folder opens.
        dialogs_.OpenFolder(QFile::decodeName(QByteArray::fromStdString(vars_.PackageFolder)));
        // An empty list of failed copies gets the completion message; otherwise the failures are
        // shown, and the window closes either way.
        if (failedCopies->empty())
            dialogs_.MessageBox(this, Utf8(CompletionText(platform::ExtractFileName(vars_.DistributionPath))),
                                Utf8(texts::kDoneCaption), platform::kMbOkInformation);
        else
            ShowError(Utf8(CopyFailureText(*failedCopies)));
        // close() goes through closeEvent; if FinishPackage left PackageFinished set, FormClose
        // lets it through without asking.
        close();
    });
}

// Takes the same path as the close box: closeEvent decides.
void TForm1::N3Click() { close(); }

bool TForm1::FormClose() {
    if (vars_.PackageFinished) return true;
    const int answer = dialogs_.MessageBox(this, Utf8(texts::kConfirmCancel), Utf8(texts::kConfirmCaption),
                                           platform::kMbYesNoQuestion);
    // Anything but Yes, including dismissing the box, keeps the window open; only after Yes is the
    // package cancelled.
    if (answer != platform::kIdYes) return false;
    CancelPackage(vars_);
    return true;
}

void TForm1::closeEvent(QCloseEvent *event) {
    // Starts false, so an exception inside FormClose keeps the window open after its report.
    bool mayClose = false;
    Reporting([&] { mayClose = FormClose(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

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
    ScrollBox2->setGeometry(0, 0, width, kTopStripHeight);
    // The picture area takes the height left below the strip, clamped at 0; e.g. a client 100
    // pixels high gives 0.
    ScrollBox1->setGeometry(0, kTopStripHeight, width, std::max(0, client->height() - kTopStripHeight));
}

void TForm1::FormResize() {
    TopStrip strip;
    // FormResizeLayout reads the current rectangles and rewrites them for the strip's size; each
    // one is then applied to its control.
    strip.width = ScrollBox2->width();
    strip.height = ScrollBox2->height();
    strip.fileList = RectOf(FileListBox1);
    strip.dirList = RectOf(DirectoryListBox1);
    strip.driveBox = RectOf(DriveComboBox1);
    strip.memo = RectOf(Memo1);
    strip.button = RectOf(Button1);
    FormResizeLayout(strip);
    Place(FileListBox1, strip.fileList);
    Place(DirectoryListBox1, strip.dirList);
    Place(DriveComboBox1, strip.driveBox);
    // A log narrower than nothing is simply not shown.
    Memo1->setVisible(strip.memo.width > 0);
    Place(Memo1, strip.memo);
    Place(Button1, strip.button);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        // AlignParts must run first, because FormResize reads ScrollBox2's new size.
        AlignParts();
        FormResize();
    }
    // No event is consumed here.
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Centred only on the first show, so a window the user moved keeps its place when shown again.
    if (!placed_) {
        placed_ = true;
        platform::CentreOnScreen(*this);
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent *event) {
    // Leaving the event unaccepted refuses the drag, both when drops are off and when no local
    // file is offered.
    if (acceptDrops() && !FirstLocalFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event) {
    // Refused drops never arrive from the platform; an event sent directly
    // is held to the same rule.
    if (!acceptDrops()) return;
    const QString path = FirstLocalFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    // The path, in local encoding, is handed to WMDropFiles inside Reporting.
    Reporting([&] { WMDropFiles(FsPath(path)); });
}

void TForm1::ShowError(const QString &text) {
    // Every error box shares this caption and this button and icon set.
    dialogs_.MessageBox(this, text, QString::fromUtf8(texts::kErrorCaption), platform::kMbOkStop);
}

}  // namespace zelforge
