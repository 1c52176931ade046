// The authoring window's intake, driven through its real controls: the file
// list, the folder list and drive box, paste (menu and Ctrl+V), file drops,
// and the layout of the top strip.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "imagelib/gra.h"
#include "platform/ui/directory_list_box.h"
#include "platform/ui/drive_combo_box.h"
#include "platform/ui/file_list_box.h"
#include "platform/ui/image_control.h"
#include "platform/ui/simple_status_bar.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"
#include "tests/support_ui/helper_checks.h"
#include "tests/support_ui/scripted_dialogs.h"
#include "tests/zelforge/forge_fixture.h"
#include "zelforge/core/texts.h"
#include "zelforge/qt/authoring_window.h"

using namespace zelforge;
using forge_test::WriteJpeg;

namespace {

// Caption that every error box in these tests is compared against; the flags value 16 is checked
// next to it each time.
const QString kErrorCaption = QStringLiteral("ｴﾗｰ");

// The folder the author works in, and a second one with update files.
std::string PrepareWork(const testsupport::TempDir &work) {
    // old.jpg is the 64 x 48 reference. second.JPG has the same size and an upper-case extension,
    // so the file mask is shown to ignore case. big.jpg is larger than the picture area, and
    // broken.jpg is 20 bytes of plain text under a picture name.
    WriteJpeg(work.File("old.jpg"), 64, 48, 1);
    WriteJpeg(work.File("second.JPG"), 64, 48, 2);
    WriteJpeg(work.File("big.jpg"), 1000, 700, 3);
    testsupport::WriteFile(work.File("broken.jpg"), std::string("not a picture at all"));
    // A non-picture file that the list's mask has to leave out.
    testsupport::WriteFile(work.File("notes.txt"), std::string("a note"));
    // sub holds exactly one picture, which the folder-change test counts after double-clicking
    // into it.
    QDir(QString::fromStdString(work.path())).mkdir(QStringLiteral("sub"));
    WriteJpeg(work.File("sub/inner.jpg"), 16, 16, 4);
    // The drop candidates live in a subfolder, so they never appear in the file list of the work
    // folder. right.jpg matches old.jpg's 64 x 48, wider.jpg and taller.jpg are each one pixel
    // off, and junk.jpg does not decode.
    QDir(QString::fromStdString(work.path())).mkdir(QStringLiteral("drops"));
    WriteJpeg(work.File("drops/right.jpg"), 64, 48, 9);
    WriteJpeg(work.File("drops/wider.jpg"), 65, 48, 10);
    WriteJpeg(work.File("drops/taller.jpg"), 64, 49, 11);
    testsupport::WriteFile(work.File("drops/junk.jpg"), std::string("\xFF\xD8 truncated"));
    // The path is handed to InFolder, which makes it the current folder before the window reads
    // its file list.
    return work.path();
}

// Window builds one authoring window over a freshly prepared folder. The declaration order
// matters: work is filled and made current by in before form is built. form, declared last, is
// destroyed first, before the objects it was given.
struct Window {
    testsupport::TempDir work;
    forge_test::InFolder in{PrepareWork(work)};
    testsupport::ScriptedDialogs dialogs;
    Gra gra;
    AuthoringVars vars;
    std::unique_ptr<TForm1> form;

    Window() {
        // Given values that a later check expects to survive the start of marking, while X1 and X2
        // are expected to come back as -1.
        vars.Y1 = 12;
        vars.Y2 = 34;
        form = std::make_unique<TForm1>(vars, dialogs, gra, forge_test::LibraryFolder());
        // Shown so that visibility, geometry, activation and scroll-bar checks reflect a real
        // on-screen window.
        form->show();
    }

    // Goes through the list's own selection call, so the window's handling of a changed selection
    // runs as it would for a user.
    bool Select(const QString &name) { return form->fileList->SelectName(name); }

    // Same path as choosing the menu item. The clipboard is shared by the whole process, so each
    // paste replaces whatever an earlier test left there.
    void Paste(const QImage &image) {
        QGuiApplication::clipboard()->setImage(image);
        form->pasteAction->trigger();
    }

    // Drags the files over the window and lets go; true when the window took them.
    bool Drop(const QStringList &paths) {
        // Lives on the stack; sendEvent delivers synchronously, so it outlives both events.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &p : paths) urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        const QPoint at = form->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        // A refused drag-enter means no drop happens at all. This false is what the refused-intake
        // checks look for.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &drop);
        // Acceptance only says the window took the drop, not that the file loaded: the junk.jpg
        // drop is accepted and still leaves no update picture.
        return drop.isAccepted();
    }

    QString Drops(const char *name) const { return QString::fromStdString(work.File(std::string("drops/") + name)); }

    // Keyboard shortcuts such as Ctrl+V only reach an active window, so every key-driven test
    // calls this first.
    [[nodiscard]] bool Activate() {
        QApplication::setActiveWindow(form.get());
        HELPER_VERIFY(QTest::qWaitForWindowActive(form.get()));
        return true;
    }

    // An old JPEG chosen and an update image of its size pasted.
    [[nodiscard]] bool EnterMarking() {
        HELPER_VERIFY(Select("old.jpg"));
        Paste(forge_test::PhotoImage(64, 48, 7));
        return true;
    }

    // Ctrl+V with a picture on the clipboard, then a drop of a good file;
    // in a phase that refuses both, neither may be taken.
    [[nodiscard]] bool TryRefusedIntake() {
        // Activation first, so that a refused Ctrl+V is due to the phase and not to the window
        // lacking focus.
        HELPER_VERIFY(Activate());
        // The clipboard picture has old.jpg's size, so a refusal cannot be put down to a size
        // mismatch.
        QGuiApplication::clipboard()->setImage(forge_test::PhotoImage(64, 48, 99));
        QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier);
        HELPER_VERIFY(!Drop({Drops("right.jpg")}));
        return true;
    }

    // Reads the holder, not the widget. After a failed decode the holder keeps the previous
    // picture's size, and before any picture it reports 105 x 105.
    QSize Image1Size() const { return {form->shownImage->Holder().Width(), form->shownImage->Holder().Height()}; }
};

// Every control the phase table names, checked at once.
[[nodiscard]] bool ExpectPhase(const Window &w, IntakePhase phase) {
    const TForm1 &f = *w.form;
    const char *text = texts::kStartText;
    bool paste = false;
    AuthoringMode mode = AuthoringMode::Selecting;
    switch (phase) {
    case IntakePhase::NothingSelected: break;
    case IntakePhase::OldSelected:
        paste = true;
        text = texts::kSelectionText;
        break;
    case IntakePhase::Marking:
        mode = AuthoringMode::Marking;
        text = texts::kMarkingText;
        break;
    case IntakePhase::EntryRecorded: text = texts::kNextFileText; break;
    }
    HELPER_COMPARE(w.vars.AuthoringState, mode);
    HELPER_COMPARE(f.pasteAction->isEnabled(), paste);
    // Drops are accepted exactly when paste is enabled, so one expected value serves both checks.
    HELPER_COMPARE(f.acceptDrops(), paste);
    HELPER_VERIFY(!f.okButton->isEnabled());  // no corners are set in any of these phases
    // The texts constants are UTF-8 byte strings, hence the conversion before comparing.
    HELPER_COMPARE(f.instructionLine->SimpleText(), QString::fromUtf8(text));
    return true;
}

// Dimensions are checked before memcmp, so the byte count taken from a covers b as well. At 4
// bytes per pixel a 64 x 48 picture compares 12288 bytes. Either pointer being null gives false.
bool SamePixels(const NvBitmap *a, const NvBitmap *b) {
    return a != nullptr && b != nullptr && a->width == b->width && a->height == b->height &&
           std::memcmp(a->pixels, b->pixels, static_cast<size_t>(a->width) * a->height * 4) == 0;
}

// Each QImage pixel is masked to its low 24 bits before comparing, so alpha is ignored on that
// side. The shown pixel must therefore hold zero in its top byte to match. Rows are indexed with
// the shown picture's width.
bool ShowsImage(const NvBitmap *shown, const QImage &image) {
    if (shown == nullptr || shown->width != image.width() || shown->height != image.height()) return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (shown->pixels[y * shown->width + x] != (image.pixel(x, y) & 0xFFFFFFu)) return false;
    return true;
}

}  // namespace

// Every slot builds its own window and folder, so nothing carries over between tests except the
// shared clipboard, which each test sets before relying on it.
class AuthoringWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithNothingSelected() {
        Window w;
        QVERIFY(ExpectPhase(w, IntakePhase::NothingSelected));
        // The mask matches regardless of letter case; other files stay out.
        QStringList names;
        for (int i = 0; i < w.form->fileList->count(); ++i) names << w.form->fileList->item(i)->text();
        // Sorted names, masked case-insensitively. notes.txt, the subfolders and the files inside
        // them stay out.
        QCOMPARE(names, (QStringList{"big.jpg", "broken.jpg", "old.jpg", "second.JPG"}));
        QVERIFY(!w.form->shownImage->Holder().HasPicture());
        // With no picture loaded, the holder reports 105 x 105.
        QCOMPARE(w.Image1Size(), QSize(105, 105));
        QVERIFY(w.form->shownImage->isVisible());
        QVERIFY(!w.form->updateImage->isVisible());

        // Ctrl+V and drops do nothing before a selection.
        QVERIFY(w.TryRefusedIntake());
        // Refused intake is silent: no message box at all.
        QVERIFY(w.dialogs.messages.empty());
        QVERIFY(!w.form->updateImage->Holder().HasPicture());
        QVERIFY(ExpectPhase(w, IntakePhase::NothingSelected));
    }

    void folderWithoutPictures() {
        testsupport::TempDir empty;
        testsupport::WriteFile(empty.File("readme.txt"), std::string("x"));
        // The current folder is switched before the form is constructed, because the form reads
        // its file list from it.
        forge_test::InFolder in(empty.path());
        testsupport::ScriptedDialogs dialogs;
        Gra gra;
        AuthoringVars vars;
        TForm1 form(vars, dialogs, gra, forge_test::LibraryFolder());
        QCOMPARE(form.fileList->count(), 0);
        QVERIFY(!form.pasteAction->isEnabled());
        QVERIFY(!form.acceptDrops());
    }

    void selectingShowsTheOldPicture() {
        Window w;
        QVERIFY(w.Select("old.jpg"));
        QVERIFY(ExpectPhase(w, IntakePhase::OldSelected));
        QCOMPARE(w.Image1Size(), QSize(64, 48));
        QCOMPARE(w.form->shownImage->size(), QSize(64, 48));
        // Loaded through the same library as the window, so the shown pixels must match byte for
        // byte.
        platform::BitmapPtr expected(w.gra.LoadPicture(w.work.File("old.jpg"), 0));
        QVERIFY(SamePixels(w.form->shownImage->Holder().Picture(), expected.get()));
    }

    // The list is 105 pixels wide: each name shows whole as the item's tool tip.
    void namesShowWholeAsToolTips() {
        testsupport::TempDir folder;
        // A name far wider than the 105-pixel list. It still sorts after a.jpg, which fixes the
        // order of the tips compared below.
        const std::string longName = "２０２６年春の社内報_表紙写真_差し替え版_最終.jpg";
        WriteJpeg(folder.File(longName), 16, 16, 5);
        WriteJpeg(folder.File("a.jpg"), 16, 16, 6);
        forge_test::InFolder in(folder.path());
        testsupport::ScriptedDialogs dialogs;
        Gra gra;
        AuthoringVars vars;
        TForm1 form(vars, dialogs, gra, forge_test::LibraryFolder());
        QCOMPARE(form.fileList->count(), 2);
        QStringList tips;
        for (int row = 0; row < form.fileList->count(); ++row) tips << form.fileList->item(row)->toolTip();
        QCOMPARE(tips, (QStringList{QStringLiteral("a.jpg"), QString::fromStdString(longName)}));
    }

    void keyboardMovesTheSelection() {
        Window w;
        w.form->fileList->setFocus();
        QVERIFY(w.Select("big.jpg"));
        // Down moves from big.jpg to broken.jpg, the next name in sorted order. Even an
        // undecodable file still counts as selected.
        QTest::keyClick(w.form->fileList, Qt::Key_Down);
        QCOMPARE(w.form->fileList->FileName(), QString::fromStdString(w.work.File("broken.jpg")));
        QVERIFY(ExpectPhase(w, IntakePhase::OldSelected));
    }

    void pasteWithoutImage() {
        Window w;
        QVERIFY(w.Select("old.jpg"));
        // Text alone on the clipboard yields exactly one error box, and no update picture is kept.
        QGuiApplication::clipboard()->setText(QStringLiteral("only text"));
        w.form->pasteAction->trigger();
        QCOMPARE(w.dialogs.messages.size(), 1u);
        QCOMPARE(w.dialogs.messages[0].text, QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞが画像ではありません"));
        QCOMPARE(w.dialogs.messages[0].caption, kErrorCaption);
        QCOMPARE(w.dialogs.messages[0].flags, 16);
        QVERIFY(ExpectPhase(w, IntakePhase::OldSelected));
        QVERIFY(!w.form->updateImage->Holder().HasPicture());
    }

    void pasteOfAnotherSizeThenTheRightOne() {
        Window w;
        QVERIFY(w.Select("old.jpg"));
        // Each wrong size differs in one dimension only, so each one shows the message naming both
        // sizes.
        for (QSize wrong : {QSize(65, 48), QSize(64, 49)}) {
            w.Paste(forge_test::PhotoImage(wrong.width(), wrong.height(), 6));
            // The designed line, then both sizes.
            QCOMPARE(w.dialogs.messages.back().text,
                     QStringLiteral("元画像と幅・高さが違います。\n元画像 64×48、更新画像 %1×%2")
                         .arg(wrong.width())
                         .arg(wrong.height()));
            QCOMPARE(w.dialogs.messages.back().caption, kErrorCaption);
            QCOMPARE(w.dialogs.messages.back().flags, 16);
            QVERIFY(ExpectPhase(w, IntakePhase::OldSelected));
            // The rejected picture stays in Image2 until the next one.
            QCOMPARE(w.form->updateImage->Holder().Width(), wrong.width());
            QCOMPARE(w.form->updateImage->Holder().Height(), wrong.height());
            QCOMPARE(w.Image1Size(), QSize(64, 48));
        }
        QCOMPARE(w.dialogs.messages.size(), 2u);

        const QImage update = forge_test::PhotoImage(64, 48, 7);
        // After the two refusals, a matching paste adds no message, starts marking, and shows the
        // update in both holders.
        w.Paste(update);
        QCOMPARE(w.dialogs.messages.size(), 2u);
        QVERIFY(ExpectPhase(w, IntakePhase::Marking));
        QVERIFY(ShowsImage(w.form->shownImage->Holder().Picture(), update));
        QVERIFY(ShowsImage(w.form->updateImage->Holder().Picture(), update));
        // OldFileName holds the bare name, not the path, and OldFileSize equals the file's byte
        // count on disk.
        QCOMPARE(w.vars.OldFileName, std::string("old.jpg"));
        QCOMPARE(static_cast<size_t>(w.vars.OldFileSize), forge_test::FileBytes(w.work.File("old.jpg")).size());
        // Starting marking sets X1 and X2 to -1 while Y1 and Y2 keep the 12 and 34 set in the
        // Window constructor.
        QCOMPARE(w.vars.X1, -1);
        QCOMPARE(w.vars.X2, -1);
        QCOMPARE(w.vars.Y1, 12);
        QCOMPARE(w.vars.Y2, 34);
    }

    void ctrlVPastes() {
        Window w;
        QVERIFY(w.Select("old.jpg"));
        QVERIFY(w.Activate());
        QGuiApplication::clipboard()->setImage(forge_test::PhotoImage(64, 48, 8));
        QTest::keyClick(w.form.get(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(ExpectPhase(w, IntakePhase::Marking));
    }

    // A file copied in the file manager, pasted: taken as a drop of that file
    // (the first local one); a copied file that does not load is told as a
    // clipboard without a picture.
    void pasteOfACopiedFile_data() {
        // Rows: with right.jpg as the first local file marking starts. With junk.jpg first the
        // not-an-image message appears even though right.jpg follows. With wider.jpg the size
        // message names 65 x 48.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("marking");
        QTest::addColumn<QString>("message");
        QTest::newRow("picture") << QStringList{"right.jpg", "junk.jpg"} << true << QString();
        QTest::newRow("not a picture") << QStringList{"junk.jpg", "right.jpg"} << false
                                       << QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞが画像ではありません");
        QTest::newRow("another size") << QStringList{"wider.jpg"} << false
                                      << QStringLiteral("元画像と幅・高さが違います。\n元画像 64×48、更新画像 65×48");
    }

    void pasteOfACopiedFile() {
        QFETCH(QStringList, names);
        QFETCH(bool, marking);
        QFETCH(QString, message);
        Window w;
        QVERIFY(w.Select("old.jpg"));
        QVERIFY(w.Activate());
        // Allocated with new because QClipboard::setMimeData takes ownership of the object.
        auto *mime = new QMimeData;
        // A non-local https URL goes first, showing that it is skipped and the first local file is
        // the one taken.
        QList<QUrl> urls{QUrl(QStringLiteral("https://example.invalid/right.jpg"))};
        for (const QString &n : names) urls << QUrl::fromLocalFile(w.Drops(n.toUtf8().constData()));
        mime->setUrls(urls);
        QGuiApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(w.form.get(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(ExpectPhase(w, marking ? IntakePhase::Marking : IntakePhase::OldSelected));
        if (message.isEmpty()) {
            QVERIFY(w.dialogs.messages.empty());
            // The expected picture is the first listed file loaded through the library, compared
            // with what the update holder received.
            platform::BitmapPtr expected(w.gra.LoadPicture(w.work.File("drops/" + names.first().toStdString()), 1));
            QVERIFY(SamePixels(w.form->updateImage->Holder().Picture(), expected.get()));
        } else {
            QCOMPARE(w.dialogs.messages.size(), 1u);
            QCOMPARE(w.dialogs.messages[0].text, message);
        }
    }

    void duringMarkingPasteAndDropDoNothing() {
        Window w;
        QVERIFY(w.EnterMarking());
        QVERIFY(ExpectPhase(w, IntakePhase::Marking));
        // A separate copy of the update pixels, 64 * 48 * 4 bytes, taken before the refused
        // attempt. The later comparison then proves the update picture was not replaced.
        const platform::BitmapPtr before(platform::AllocBitmap(64, 48));
        std::memcpy(before->pixels, w.form->updateImage->Holder().Picture()->pixels, 64 * 48 * 4);

        QVERIFY(w.TryRefusedIntake());
        QVERIFY(w.dialogs.messages.empty());
        QVERIFY(SamePixels(w.form->updateImage->Holder().Picture(), before.get()));
        QVERIFY(ExpectPhase(w, IntakePhase::Marking));
    }

    void duringMarkingTheSameFileChangesNothing() {
        Window w;
        QVERIFY(w.EnterMarking());
        // Selecting the already selected file again must not leave marking.
        QVERIFY(w.Select("old.jpg"));
        QVERIFY(ExpectPhase(w, IntakePhase::Marking));
    }

    void ctrlClickKeepsTheChosenFile() {
        Window w;
        QVERIFY(w.EnterMarking());
        platform::FileListBox *list = w.form->fileList;
        const QRect item = list->visualItemRect(list->currentItem());
        // A Ctrl+click on the current item must neither deselect it nor change the phase.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, item.center());
        QCOMPARE(list->FileName(), QString::fromStdString(w.work.File("old.jpg")));
        QVERIFY(ExpectPhase(w, IntakePhase::Marking));
    }

    void duringMarkingAnotherFile() {
        Window w;
        QVERIFY(w.EnterMarking());
        // Choosing another file while marking drops back to OldSelected with that file's picture
        // shown.
        QVERIFY(w.Select("second.JPG"));
        QVERIFY(ExpectPhase(w, IntakePhase::OldSelected));
        platform::BitmapPtr expected(w.gra.LoadPicture(w.work.File("second.JPG"), 0));
        QVERIFY(SamePixels(w.form->shownImage->Holder().Picture(), expected.get()));
        // The update image supplied before no longer counts.
        w.Paste(forge_test::PhotoImage(64, 48, 8));
        QCOMPARE(w.vars.OldFileName, std::string("second.JPG"));
    }

    void duringMarkingAnotherFolder() {
        Window w;
        QVERIFY(w.EnterMarking());
        // A double click on "sub" in the folder list.
        platform::DirectoryListBox *dirs = w.form->folderList;
        // MatchEndsWith is used because the folder list's item text for sub may carry more than
        // the bare name.
        QListWidgetItem *sub = dirs->findItems(QStringLiteral("sub"), Qt::MatchEndsWith).value(0);
        QVERIFY(sub != nullptr);
        dirs->scrollToItem(sub);
        const QPoint at = dirs->visualItemRect(sub).center();
        // A click first selects the item, then the double click opens it, changing the process's
        // current folder.
        QTest::mouseClick(dirs->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(dirs->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(QDir::currentPath(), QString::fromStdString(w.work.File("sub")));
        QCOMPARE(w.form->fileList->count(), 1);
        QVERIFY(ExpectPhase(w, IntakePhase::NothingSelected));
        QVERIFY(!w.form->shownImage->Holder().HasPicture());
        // No picture is shown, yet the holder keeps the 64 x 48 size from before.
        QCOMPARE(w.Image1Size(), QSize(64, 48));
    }

    void duringMarkingAnotherDrive() {
        Window w;
        QVERIFY(w.EnterMarking());
        platform::DriveComboBox *drives = w.form->driveBox;
        // Another drive than the one shown: choosing the shown one is no change.
        int other = 0;
        while (other < drives->count() && drives->itemText(other) == drives->Drive()) ++other;
        QVERIFY(other < drives->count());
        const QString root = drives->itemText(other);
        drives->ChooseDrive(other);
        // Changing the drive moves the current folder and the folder list to that root, and clears
        // the selection phase.
        QCOMPARE(QDir::currentPath(), root);
        QCOMPARE(w.form->folderList->Directory(), root);
        QVERIFY(ExpectPhase(w, IntakePhase::NothingSelected));
    }

    void dropOneFile() {
        Window w;
        QVERIFY(w.Select("old.jpg"));
        QVERIFY(w.Drop({w.Drops("right.jpg")}));
        QVERIFY(ExpectPhase(w, IntakePhase::Marking));
        // A dropped file of the right size fills both the update holder and the shown picture,
        // without any message.
        platform::BitmapPtr expected(w.gra.LoadPicture(w.work.File("drops/right.jpg"), 1));
        QVERIFY(SamePixels(w.form->updateImage->Holder().Picture(), expected.get()));
        QVERIFY(SamePixels(w.form->shownImage->Holder().Picture(), expected.get()));
        QVERIFY(w.dialogs.messages.empty());
    }

    void dropThreeFilesUsesTheFirst_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("marking");
        // Only the first file counts. wider.jpg first gives a size message; junk.jpg first stays
        // silent, as a single junk drop does. Both leave the window in OldSelected.
        QTest::newRow("right first") << QStringList{"right.jpg", "wider.jpg", "junk.jpg"} << true;
        QTest::newRow("wrong first") << QStringList{"wider.jpg", "right.jpg", "right.jpg"} << false;
        QTest::newRow("junk first") << QStringList{"junk.jpg", "right.jpg", "right.jpg"} << false;
    }

    void dropThreeFilesUsesTheFirst() {
        QFETCH(QStringList, names);
        QFETCH(bool, marking);
        Window w;
        QVERIFY(w.Select("old.jpg"));
        QStringList paths;
        for (const QString &n : names) paths << w.Drops(n.toUtf8().constData());
        QVERIFY(w.Drop(paths));
        QVERIFY(ExpectPhase(w, marking ? IntakePhase::Marking : IntakePhase::OldSelected));
        const bool sizeMessage = names.first() == QStringLiteral("wider.jpg");
        QCOMPARE(w.dialogs.messages.size(), sizeMessage ? 1u : 0u);
    }

    void dropThatDoesNotDecode() {
        Window w;
        QVERIFY(w.Select("old.jpg"));
        // The refused 65 x 48 paste leaves that picture in the update holder, so the next step can
        // show it being cleared.
        w.Paste(forge_test::PhotoImage(65, 48, 6));  // refused, but Image2 holds it
        QCOMPARE(w.dialogs.messages.size(), 1u);
        QVERIFY(w.Drop({w.Drops("junk.jpg")}));
        QCOMPARE(w.dialogs.messages.size(), 1u);  // no message of its own
        // The undecodable drop empties the update holder instead of keeping the refused picture,
        // and old.jpg stays shown.
        QVERIFY(!w.form->updateImage->Holder().HasPicture());
        QVERIFY(ExpectPhase(w, IntakePhase::OldSelected));
        platform::BitmapPtr old(w.gra.LoadPicture(w.work.File("old.jpg"), 0));
        QVERIFY(SamePixels(w.form->shownImage->Holder().Picture(), old.get()));
    }

    // A name longer than 255 bytes reaches the library whole: cut short, it
    // could name a different file.
    void dropOfALongNameLoadsThatFile() {
        Window w;
        QVERIFY(w.Select("old.jpg"));
        // A 200-character folder name plus a 124-character file name push the full path well past
        // 255 bytes.
        const std::string folder = w.work.File(std::string(200, 'd'));
        QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
        const std::string full = folder + "/" + std::string(120, 'n') + ".jpg";
        // Whatever the work path's length, the first 255 bytes name a different path. A 65 x 48
        // picture is written there, so loading it by mistake would raise the size message.
        const std::string cut = full.substr(0, 255);
        QVERIFY(full.size() > 255);
        WriteJpeg(full, 64, 48, 12);
        WriteJpeg(cut, 65, 48, 13);  // what a cut name would find
        QVERIFY(w.Drop({QString::fromStdString(full)}));
        QVERIFY(w.dialogs.messages.empty());
        QVERIFY(ExpectPhase(w, IntakePhase::Marking));
        platform::BitmapPtr expected(w.gra.LoadPicture(full, 1));
        QVERIFY(SamePixels(w.form->updateImage->Holder().Picture(), expected.get()));
    }

    void oldFileRemovedBeforeTheUpdateArrives() {
        Window w;
        QVERIFY(w.Select("old.jpg"));
        // Removed after selection but before the update arrives. The matching paste then yields an
        // error naming old.jpg, and no old file is recorded.
        QCOMPARE(::unlink(w.work.File("old.jpg").c_str()), 0);
        w.Paste(forge_test::PhotoImage(64, 48, 7));
        QCOMPARE(w.dialogs.messages.size(), 1u);
        QVERIFY(w.dialogs.messages[0].text.startsWith(QStringLiteral("old.jpg ")));
        QVERIFY(w.dialogs.messages[0].text.contains(QStringLiteral("開けません")));
        QCOMPARE(w.dialogs.messages[0].caption, kErrorCaption);
        QCOMPARE(w.dialogs.messages[0].flags, 16);
        QVERIFY(ExpectPhase(w, IntakePhase::OldSelected));
        QVERIFY(w.vars.OldFileName.empty());
    }

    void namesThePackageCannotCarry_data() {
        QTest::addColumn<QString>("name");
        // Three names the test expects the window to refuse as an old file: one outside code page
        // 932, one in Hangul, one with a tab.
        QTest::newRow("not in code page 932") << QStringLiteral("smile😀.jpg");
        QTest::newRow("hangul") << QStringLiteral("사진.jpg");
        QTest::newRow("control character") << QStringLiteral("tab\tname.jpg");
    }

    void namesThePackageCannotCarry() {
        QFETCH(QString, name);
        Window w;
        WriteJpeg(w.work.File(name.toStdString()), 64, 48, 14);
        // The file is written after the window was built, so the list is reloaded before selecting
        // it.
        w.form->fileList->SetDirectory(QString::fromStdString(w.work.path()));
        QVERIFY(w.Select(name));
        QVERIFY(ExpectPhase(w, IntakePhase::OldSelected));
        // A good drop still fails: one error that starts with the name and a space, and
        // OldFileName stays empty.
        QVERIFY(w.Drop({w.Drops("right.jpg")}));
        QCOMPARE(w.dialogs.messages.size(), 1u);
        QVERIFY(w.dialogs.messages[0].text.startsWith(name + QLatin1Char(' ')));
        QCOMPARE(w.dialogs.messages[0].flags, 16);
        QVERIFY(ExpectPhase(w, IntakePhase::OldSelected));
        QVERIFY(w.vars.OldFileName.empty());
    }

    void oldPictureThatDoesNotDecode() {
        Window w;
        // old.jpg is selected first so the holder has a size to keep when broken.jpg fails to
        // decode.
        QVERIFY(w.Select("old.jpg"));
        QVERIFY(w.Select("broken.jpg"));
        QVERIFY(ExpectPhase(w, IntakePhase::OldSelected));
        QVERIFY(!w.form->shownImage->Holder().HasPicture());
        QCOMPARE(w.Image1Size(), QSize(64, 48));  // the size of the picture before
        // A 64 x 48 paste is accepted against the kept size. The recorded size is broken.jpg's 20
        // bytes of text.
        w.Paste(forge_test::PhotoImage(64, 48, 7));
        QVERIFY(ExpectPhase(w, IntakePhase::Marking));
        QCOMPARE(w.vars.OldFileName, std::string("broken.jpg"));
        QCOMPARE(w.vars.OldFileSize, 20);
    }

    // Recording an entry puts the window in its last phase; from there only
    // the file list leads on, and only to another item than the recorded one.
    void entryRecordedIsLeftThroughTheFileList() {
        Window w;
        QVERIFY(w.EnterMarking());
        // Recording an entry is not driven here: the holder is cleared and the phase applied
        // directly.
        w.form->shownImage->Holder().Clear();
        w.form->ApplyPhase(IntakePhase::EntryRecorded);
        QVERIFY(ExpectPhase(w, IntakePhase::EntryRecorded));

        QVERIFY(w.TryRefusedIntake());
        // Re-selecting the recorded item changes nothing. Only moving to another file and back
        // returns to OldSelected with a picture.
        QVERIFY(w.Select("old.jpg"));  // still the selected item: no change
        QVERIFY(ExpectPhase(w, IntakePhase::EntryRecorded));
        QVERIFY(w.dialogs.messages.empty());

        QVERIFY(w.Select("second.JPG"));
        QVERIFY(w.Select("old.jpg"));
        QVERIFY(ExpectPhase(w, IntakePhase::OldSelected));
        QVERIFY(w.form->shownImage->Holder().HasPicture());
    }

    void largePictureScrolls() {
        Window w;
        QVERIFY(w.Select("big.jpg"));
        QCOMPARE(w.form->shownImage->size(), QSize(1000, 700));
        // QTRY is used because scroll-bar visibility follows the layout pass, not the selection
        // call itself.
        QTRY_VERIFY(w.form->imageArea->horizontalScrollBar()->isVisible());
        QTRY_VERIFY(w.form->imageArea->verticalScrollBar()->isVisible());
        QVERIFY(w.Select("old.jpg"));
        QTRY_VERIFY(!w.form->imageArea->horizontalScrollBar()->isVisible());
    }

    // A picture larger than the area shown whole: scaled down to fit, never
    // up; presses land on the picture's own pixels; Ctrl+wheel turns the
    // view on and off; 100 % stays the default.
    void wholePictureView() {
        Window w;
        QVERIFY(w.Select("big.jpg"));  // 1000 x 700
        QCOMPARE(w.form->shownImage->size(), QSize(1000, 700));
        const QSize area = w.form->imageArea->viewport()->size();
        // The test only means something if the area is smaller than the picture in at least one
        // direction.
        QVERIFY(area.width() < 1000 || area.height() < 700);

        w.form->fitAction->trigger();
        const double scale = w.form->shownImage->Scale();
        QVERIFY(scale < 1.0);
        QVERIFY(w.form->shownImage->width() <= area.width());
        QVERIFY(w.form->shownImage->height() <= area.height());
        QCOMPARE(w.form->shownImage->Holder().Width(), 1000);  // the picture itself is unchanged

        // Marking on the fitted picture: the corners are picture pixels.
        w.Paste(forge_test::PhotoImage(1000, 700, 7));
        QVERIFY(ExpectPhase(w, IntakePhase::Marking));
        // The bottom-right press is the last widget pixel, which maps near the picture's last
        // pixel under scaling.
        const QPoint topLeft(20, 10), bottomRight(w.form->shownImage->width() - 1, w.form->shownImage->height() - 1);
        QTest::mouseClick(w.form->shownImage, Qt::LeftButton, Qt::NoModifier, topLeft);
        QTest::mouseClick(w.form->shownImage, Qt::RightButton, Qt::NoModifier, bottomRight);
        // X1 = floor(20 / scale); with a scale of 0.5, for example, X1 is 40 and Y1 is floor(10 /
        // 0.5) = 20.
        QCOMPARE(w.vars.X1, static_cast<int>(std::floor(20 / scale)));
        QCOMPARE(w.vars.Y1, static_cast<int>(std::floor(10 / scale)));
        // With a scale of 0.5, ceil(1 / 0.5) = 2, so X2 may be anywhere from 997 to 999.
        QVERIFY(w.vars.X2 <= 999 && w.vars.X2 >= 999 - static_cast<int>(std::ceil(1 / scale)));
        QVERIFY(w.vars.Y2 <= 699 && w.vars.Y2 >= 699 - static_cast<int>(std::ceil(1 / scale)));
        QVERIFY(w.form->okButton->isEnabled());

        // A picture smaller than the area is never enlarged.
        QVERIFY(w.Select("old.jpg"));
        // A picture smaller than the area stays at exactly 1.0 even with the whole view on.
        QCOMPARE(w.form->shownImage->Scale(), 1.0);
        QCOMPARE(w.form->shownImage->size(), QSize(64, 48));

        // Ctrl+wheel up: unscaled; down: whole.
        QVERIFY(w.Select("big.jpg"));
        const QPoint middle = w.form->imageArea->viewport()->rect().center();
        // Sent to the viewport with Ctrl held. +120 turns the whole view off and -120 turns it
        // back on, as the checked state and the scale both show.
        for (const auto &[delta, fitted] : {std::pair{120, false}, std::pair{-120, true}}) {
            QWheelEvent wheel(middle, w.form->imageArea->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w.form->imageArea->viewport(), &wheel);
            QCOMPARE(w.form->fitAction->isChecked(), fitted);
            QCOMPARE(w.form->shownImage->Scale() < 1.0, fitted);
        }
    }

    void formResizeAtTwoWidths() {
        Window w;
        TForm1 &f = *w.form;
        int memoWidthBefore = 0;
        // At both widths the strip stays 137 high. The file list is 105 wide, the folder list 118,
        // and the log starts at 223 = 105 + 118 and takes the rest. The OK button sits under the
        // log, beside the drive box.
        for (int width : {645, 900}) {
            f.resize(width, 527);
            // QTRY waits for the layout to follow the resize before exact geometry is compared.
            QTRY_COMPARE(f.topStrip->width(), f.centralWidget()->width());
            QCOMPARE(f.topStrip->width(), width);
            QCOMPARE(f.topStrip->height(), 137);
            const int drive = f.driveBox->height();
            QCOMPARE(f.fileList->geometry(), QRect(0, 0, 105, 137));
            QCOMPARE(f.folderList->geometry(), QRect(105, 0, 118, 137 - drive));
            QCOMPARE(f.driveBox->geometry(), QRect(105, 137 - drive, 118, drive));
            QCOMPARE(f.logView->geometry(), QRect(223, 0, width - 223, 137 - drive));
            QCOMPARE(f.okButton->geometry(), QRect(223, 137 - drive, 72, 18));
            QCOMPARE(f.imageArea->geometry().top(), 137);
            QCOMPARE(f.imageArea->width(), width);
            // Only the log grows: its width rises by exactly 900 - 645 = 255.
            if (memoWidthBefore != 0) QCOMPARE(f.logView->width() - memoWidthBefore, 900 - 645);
            memoWidthBefore = f.logView->width();
            QVERIFY(f.logView->isVisible());
        }
    }

    // A top strip narrower than the two lists leaves the log no width: it is
    // not shown at all, and comes back once the strip is wide again. (The
    // window's own minimum width keeps it wider here; the strip is narrowed
    // directly.)
    void narrowStripShowsNoLog() {
        Window w;
        TForm1 &f = *w.form;
        QTRY_VERIFY(f.logView->isVisible());
        // 200 is below the 223 the two lists need, so the log is hidden instead of given a
        // negative width.
        f.topStrip->resize(200, 137);
        // FormResize is called directly because the strip, not the window, was resized.
        f.FormResize();
        QVERIFY(!f.logView->isVisible());
        QCOMPARE(f.fileList->width(), 105);
        QCOMPARE(f.folderList->width(), 118);
        f.topStrip->resize(645, 137);
        f.FormResize();
        QVERIFY(f.logView->isVisible());
        // With the strip back at 645, the log is shown again at 645 - 223 = 422.
        QCOMPARE(f.logView->width(), 645 - 223);
    }

    // Each control carries its designed name, and that name finds exactly it.
    void designedNamesFindTheControls() {
        Window w;
        const TForm1 &f = *w.form;
        const std::pair<const char *, const QObject *> controls[] = {
            {"ScrollBox2", f.topStrip},
            {"FileListBox1", f.fileList},
            {"DirectoryListBox1", f.folderList},
            {"DriveComboBox1", f.driveBox},
            {"Memo1", f.logView},
            {"Button1", f.okButton},
            {"ScrollBox1", f.imageArea},
            {"Image1", f.shownImage},
            {"Image2", f.updateImage},
            {"StatusBar1", f.instructionLine},
            {"MainMenu1", f.mainMenu},
            {"File1", f.toolMenu},
            {"Paste1", f.pasteAction},
            {"N2", f.menuSeparator},
            {"Finish1", f.finishAction},
            {"N3", f.cancelAction},
        };
        for (const auto &[name, control] : controls) {
            QVERIFY2(control != nullptr, name);
            QCOMPARE(control->objectName(), QLatin1String(name));
            // findChildren returning exactly this one object also proves no other child shares the
            // name. const_cast is needed because the list holds non-const pointers.
            QCOMPARE(f.findChildren<QObject *>(QLatin1String(name)), QList<QObject *>{const_cast<QObject *>(control)});
        }
    }

    void menuAsDesigned() {
        Window w;
        const TForm1 &f = *w.form;
        QCOMPARE(f.toolMenu->title(), QStringLiteral("ﾒﾆｭｰ(&M)"));
        // The designed four, with change detection and the whole-picture view
        // after the paste.
        QCOMPARE(f.toolMenu->actions(), (QList<QAction *>{f.pasteAction, f.detectAction, f.fitAction,
                                                          f.menuSeparator, f.finishAction, f.cancelAction}));
        QCOMPARE(f.fitAction->text(), QStringLiteral("全体を表示(&Z)"));
        QVERIFY(f.fitAction->isCheckable());
        QVERIFY(!f.fitAction->isChecked());
        QCOMPARE(f.detectAction->text(), QStringLiteral("差分を検出(&D)"));
        // Change detection starts disabled, while finish and cancel are enabled from the start.
        QVERIFY(!f.detectAction->isEnabled());
        QCOMPARE(f.pasteAction->text(), QStringLiteral("ﾍﾟｰｽﾄ(&P)"));
        QCOMPARE(f.pasteAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
        QVERIFY(f.menuSeparator->isSeparator());
        QCOMPARE(f.finishAction->text(), QStringLiteral("作成して終了"));
        QCOMPARE(f.finishAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
        QCOMPARE(f.cancelAction->text(), QStringLiteral("ｷｬﾝｾﾙ終了"));
        QVERIFY(f.cancelAction->shortcut().isEmpty());
        QVERIFY(f.finishAction->isEnabled());
        QVERIFY(f.cancelAction->isEnabled());
        QCOMPARE(f.windowTitle(), QStringLiteral("Zelforge"));
        // The designed 645 x 527 size, the same width the layout test starts from.
        QCOMPARE(f.size(), QSize(645, 527));
    }
};

FORGE_WINDOW_TEST_MAIN(AuthoringWindowTest)
#include "authoring_window_test.moc"
