// The applier program as the user meets it: the result window after a run,
// the prompt and the exception report answered through the seam.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include "package/content_sums.h"
#include "package/package_files.h"
#include "platform/file.h"
#include "tests/support/file_util.h"
#include "tests/support/library_path.h"
#include "tests/support_ui/scripted_dialogs.h"
#include "tests/zelfin/package_fixture.h"
#include "platform/ui/dialogs.h"
#include "zelfin/engine/result_prediction.h"
#include "zelfin/qt/program.h"
#include "zelfin/qt/progress_window.h"
#include "zelfin/qt/result_window.h"

using namespace zelfin_test;

namespace {

// Fields the reader timer copies off the result window just before it presses OK. shown stays
// false when no result window became visible during the run, which is how the tests check that a
// run ended without one.
struct Shown {
    bool shown = false;
    QString caption;
    QString label;
    QSize clientSize;
    QPoint buttonPos;
};

// Runs the program; when its window appears, reads it and presses OK.
int RunAndPressOk(testsupport::ScriptedDialogs &dialogs, const std::string &programFolder, Shown &seen,
                  const zelfin::ProgressOptions &progress = {}, const std::string &givenFolder = {}) {
    // Polled: the result window comes after the run, which may turn event
    // loops of its own (the progress window's) before it.
    QTimer reader;
    // A QTimer fires only while an event loop on this thread is turning. RunAndPressOk blocks
    // inside RunZelfinProgram, so the program's own loops drive this reading: first the progress
    // window's, then the result window's.
    QObject::connect(&reader, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<zelfin::TForm1 *>(widget);
            // Every visible form is read on each tick. If more than one were visible, the fields
            // hold the last one read.
            if (form == nullptr || !form->isVisible()) continue;
            seen.shown = true;
            seen.caption = form->windowTitle();
            seen.label = form->label->text();
            seen.clientSize = form->size();
            seen.buttonPos = form->okButton->pos();
            // The fields are filled before the click, so they describe the window as the user saw
            // it, not as it closes.
            QTest::mouseClick(form->okButton, Qt::LeftButton);
        }
    });
    // A 10 ms poll. The window is caught at whatever tick comes after it is shown, however long
    // the run before it took.
    reader.start(10);
    // A fresh Gra for each run, so nothing from an earlier run or test is shared.
    Gra gra;
    const int code =
        zelfin::RunZelfinProgram(dialogs, gra, programFolder, QStringLiteral("Update"), progress, givenFolder);
    reader.stop();
    return code;
}

// A one-entry package on disk. The library is copied beside the package, a.jpg is written into the
// target folder, and the package lists one entry for a.jpg. With backup set, the package keeps the
// old files when it updates.
struct PackageOnDisk {
    Folders folders;
    explicit PackageOnDisk(bool backup = false) {
        (void)platform::CopyFileOverwrite(testsupport::NViewLibPath(), folders.package + "NVIEWLIB.DLL");
        // The picture is 32 by 32. The entry below places an 8 by 8 solid block at 0,0 on it.
        WriteJpeg(folders.target + "a.jpg", testsupport::MakePhotoLike(32, 32, 1));
        PackageBuilder builder("94", backup);
        builder.AddEntry("a.jpg", folders.target + "a.jpg", 0, 0, testsupport::MakeSolid(8, 8, 0));
        builder.Write(folders.package);
        // The control list is kept so WriteResultList can predict from the same entries the
        // package was built with.
        list = builder.List();
    }
    QString Target() const { return QString::fromStdString(folders.target); }
    // zelfin.result as finishing writes it.
    void WriteResultList() const {
        // The hash is of a.jpg as it stands now. The method must therefore run before any run has
        // updated the file, as alreadyUpdatedAsksToRestore does.
        const std::string path = folders.target + "a.jpg";
        const std::string hash = *package::Sha256OfFile(path);
        // The prediction pairs the listed entry with the current file: name, path and hash. The
        // results it gives are what the folder should hold after updating, and they are written as
        // zelfin.result.
        const zelfin::PredictionResult predicted = zelfin::PredictResults(
            {list, folders.package + package::kDataFileName, {{"a.jpg", path, hash}}, folders.package}, TestGra());
        testsupport::WriteFile(folders.package + package::kResultListName,
                               package::FormatContentList(predicted.results));
    }
    platform::TStringList list;
};

}  // namespace

class ResultWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The single folder answer is the target, so the prompt returns it and the whole package is
    // applied.
    void success() {
        PackageOnDisk package;
        testsupport::ScriptedDialogs dialogs;
        dialogs.folderAnswers.push_back(package.Target());
        Shown seen;
        QCOMPARE(RunAndPressOk(dialogs, package.folders.package, seen), 0);
        QVERIFY(seen.shown);
        QCOMPARE(seen.caption, QStringLiteral("完了"));
        // The designed text first, then what happened; the window grows for
        // it and OK keeps its distance from the bottom right corner.
        QCOMPARE(seen.label, QStringLiteral("更新しました。\n1 個のﾌｧｲﾙを更新しました (元のﾌｧｲﾙは残していません)"));
        QVERIFY(seen.clientSize.width() >= 209 && seen.clientSize.height() > 88);
        // OK's place is tied to the size actually read, so the check holds however far the window
        // grew. For example, a 300 by 120 window puts OK at 211, 80.
        QCOMPARE(seen.buttonPos, QPoint(seen.clientSize.width() - 89, seen.clientSize.height() - 40));
        // Exactly one folder question, asked with the title the package carries.
        QCOMPARE(dialogs.folderTitles, QStringList{QStringLiteral("title")});
        // The question opens on the folder that holds the pictures, chosen.
        QCOMPARE(dialogs.folderStarts, QStringList{package.Target()});
        QVERIFY(dialogs.folderStartChoices == std::vector{platform::FolderStart::Chosen});
        // A successful run raises no message box.
        QVERIFY(dialogs.messages.empty());
    }

    // A folder dropped onto the program is the target: no prompt, the same
    // run and window.
    void givenFolderIsTheTargetWithoutPrompt() {
        PackageOnDisk package;
        // The bytes are captured before the run so that a change to them proves the update was
        // applied.
        const auto before = testsupport::ReadFile(package.folders.target + "a.jpg");
        testsupport::ScriptedDialogs dialogs;
        Shown seen;
        // No folder answer is scripted. A prompt would end the run as cancelled with no window
        // (see cancelledPromptEndsWithoutWindow), so a 完了 window here also shows that no prompt
        // came.
        QCOMPARE(RunAndPressOk(dialogs, package.folders.package, seen, {}, package.folders.target), 0);
        QVERIFY(seen.shown);
        QCOMPARE(seen.caption, QStringLiteral("完了"));
        QVERIFY(dialogs.folderTitles.isEmpty());
        QVERIFY(dialogs.messages.empty());
        QVERIFY(testsupport::ReadFile(package.folders.target + "a.jpg") != before);
    }

    // With backups the success says where the old files are and how to undo.
    void successWithBackupsSaysHowToUndo() {
        // With backups on, the old a.jpg is kept beside the new one.
        PackageOnDisk package(true);
        testsupport::ScriptedDialogs dialogs;
        dialogs.folderAnswers.push_back(package.Target());
        Shown seen;
        QCOMPARE(RunAndPressOk(dialogs, package.folders.package, seen), 0);
        QCOMPARE(seen.caption, QStringLiteral("完了"));
        QCOMPARE(seen.label, QStringLiteral("更新しました。\n1 個のﾌｧｲﾙを更新しました\n"
                                            "元のﾌｧｲﾙは a.jp~ のように最後を ~ にした名前で同じﾌｫﾙﾀﾞに残しています。"
                                            "元に戻すには --restore --folder で実行してください"));
        // The backup's name is the target's name with its last character turned to ~: a.jpg gives
        // a.jp~.
        QVERIFY(testsupport::FileExists(package.folders.target + "a.jp~"));
    }

    void failuresShowTheirText_data() {
        QTest::addColumn<QString>("remove");   // package member to remove
        // The planted thing takes the removed member's name. It is a name present on disk that is
        // still not a readable file.
        QTest::addColumn<QString>("plant");    // what then stands under that name: "", "folder", "dangling link"
        QTest::addColumn<bool>("growTarget");  // one byte appended: the size differs
        QTest::addColumn<QString>("text");    // the designed text: the first line
        QTest::addColumn<QString>("second");  // the line naming the file and the way out
        QTest::addColumn<bool>("prompted");
        const QString missing = QStringLiteral("ﾌｧｲﾙがありません");
        const QString member = QStringLiteral(" がありません。ﾊﾟｯｹｰｼﾞのﾌｧｲﾙをすべてこのﾌﾟﾛｸﾞﾗﾑと同じﾌｫﾙﾀﾞに置いてください");
        // The library row has its own second line. Each list or data member shares the "put all
        // package files here" ending built from member.
        QTest::newRow("no library") << "NVIEWLIB.DLL" << "" << false << missing
                                    << "NVIEWLIB.DLL がないか読み込めません。このﾌﾟﾛｸﾞﾗﾑと同じﾌｫﾙﾀﾞに NVIEWLIB.DLL を置いてください"
                                    << false;
        QTest::newRow("no control list") << "zelfin.ini" << "" << false << missing << "zelfin.ini" + member << false;
        QTest::newRow("control list is a folder")
            << "zelfin.ini" << "folder" << false << missing << "zelfin.ini" + member << false;
        QTest::newRow("control list is a dangling link")
            << "zelfin.ini" << "dangling link" << false << missing << "zelfin.ini" + member << false;
        QTest::newRow("no data file") << "zelfin.dat" << "" << false << missing << "zelfin.dat" + member << false;
        // Only this row reaches the folder question. Nothing is removed or grown, so the test
        // deletes a.jpg itself. Failures in package members are found before the prompt, which is
        // why their prompted column is false.
        QTest::newRow("target missing")
            << "" << "" << false << missing
            << "このﾌｫﾙﾀﾞには対象のﾌｧｲﾙがありません。JPEGのあるﾌｫﾙﾀﾞを選んでください" << true;
        // One byte is appended to a.jpg, so the name is found but its size no longer matches the
        // package.
        QTest::newRow("size differs") << "" << "" << true << "ﾌｧｲﾙが一致しませんでした"
                                      << "a.jpg の大きさがﾊﾟｯｹｰｼﾞの作成時と異なります。対象のﾌｫﾙﾀﾞか確かめてください"
                                      << true;
    }
    void failuresShowTheirText() {
        QFETCH(QString, remove);
        QFETCH(QString, plant);
        QFETCH(bool, growTarget);
        QFETCH(QString, text);
        QFETCH(QString, second);
        QFETCH(bool, prompted);
        PackageOnDisk package;
        const std::string member = package.folders.package + remove.toStdString();
        // An empty remove leaves every package member in place.
        if (!remove.isEmpty()) QVERIFY(platform::DeleteFile(member));
        if (plant == QStringLiteral("folder")) QVERIFY(QDir().mkdir(QString::fromStdString(member)));
        // The link points at member + ".gone", which is never created, so the link dangles.
        if (plant == QStringLiteral("dangling link"))
            QVERIFY(QFile::link(QString::fromStdString(member + ".gone"), QString::fromStdString(member)));
        // Growing and deleting exclude each other. Rows that remove a member keep a.jpg untouched,
        // so only their member fails.
        if (growTarget) {
            auto bytes = testsupport::ReadFile(package.folders.target + "a.jpg");
            bytes.push_back(0);
            testsupport::WriteFile(package.folders.target + "a.jpg", bytes);
        } else if (remove.isEmpty()) {
            QVERIFY(platform::DeleteFile(package.folders.target + "a.jpg"));
        }
        testsupport::ScriptedDialogs dialogs;
        dialogs.folderAnswers.push_back(package.Target());
        Shown seen;
        // A failure shown in the result window still ends the program with 0.
        QCOMPARE(RunAndPressOk(dialogs, package.folders.package, seen), 0);
        QVERIFY(seen.shown);
        QCOMPARE(seen.caption, QStringLiteral("ｴﾗｰ"));
        // The label joins the designed first line and the line that names the file and the way out
        // with one newline.
        QCOMPARE(seen.label, text + "\n" + second);
        QCOMPARE(dialogs.folderTitles.size(), prompted ? 1 : 0);
        // Errors go to the result window, never to a message box.
        QVERIFY(dialogs.messages.empty());
    }

    // A file of the right size whose bytes are not the ones the package was
    // made for: refused by name, the folder left alone.
    void sameSizeOtherContentIsRefusedByName() {
        PackageOnDisk package;
        const std::string target = package.folders.target + "a.jpg";
        const std::optional<std::string> hash = package::Sha256OfFile(target);
        QVERIFY(hash.has_value());
        // One line of the content list in the "hash, two spaces, name" form, holding the hash of
        // a.jpg before it is changed.
        const std::string sums = *hash + "  a.jpg\n";
        testsupport::WriteFile(package.folders.package + "zelfin.sum", sums);
        auto bytes = testsupport::ReadFile(target);
        // Flipping the low bit of the middle byte keeps the size, so the size check passes and
        // only the content hash differs.
        bytes[bytes.size() / 2] ^= 0x01;
        testsupport::WriteFile(target, bytes);
        const auto before = Snapshot(package.folders.target);

        testsupport::ScriptedDialogs dialogs;
        dialogs.folderAnswers.push_back(package.Target());
        Shown seen;
        QCOMPARE(RunAndPressOk(dialogs, package.folders.package, seen), 0);
        QCOMPARE(seen.caption, QStringLiteral("ｴﾗｰ"));
        QCOMPARE(seen.label, QStringLiteral("a.jpg\nの内容がﾊﾟｯｹｰｼﾞの作成時と異なります"));
        // Snapshot equality: no file in the target folder was written, added or removed.
        QVERIFY(Snapshot(package.folders.target) == before);
    }

    void badContentListIsABadPackage() {
        PackageOnDisk package;
        // A zelfin.sum that does not parse as a content list.
        testsupport::WriteFile(package.folders.package + "zelfin.sum", std::string("not a list\n"));
        testsupport::ScriptedDialogs dialogs;
        dialogs.folderAnswers.push_back(package.Target());
        Shown seen;
        QCOMPARE(RunAndPressOk(dialogs, package.folders.package, seen), 0);
        QCOMPARE(seen.caption, QStringLiteral("ｴﾗｰ"));
        QCOMPARE(seen.label, QStringLiteral("ﾊﾟｯｹｰｼﾞが壊れています\nzelfin.sum が壊れているか、作成時のものと違います。"
                                            "ﾊﾟｯｹｰｼﾞを入手し直してください"));
        // The broken list is reported before the folder question is asked.
        QCOMPARE(dialogs.folderTitles.size(), 0);
    }

    // A folder the package already updated, with the old files beside it:
    // the question, then はい puts them back and says so, いいえ ends the
    // program with nothing changed and no window.
    void alreadyUpdatedAsksToRestore_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("はい") << true;
        QTest::newRow("いいえ") << false;
    }

    void alreadyUpdatedAsksToRestore() {
        QFETCH(bool, yes);
        PackageOnDisk package(/*backup=*/true);
        package.WriteResultList();
        // The pre-update bytes, for checking what the restore puts back.
        const auto old = testsupport::ReadFile(package.folders.target + "a.jpg");
        testsupport::ScriptedDialogs first;
        first.folderAnswers.push_back(package.Target());
        Shown applied;
        // The first run applies with backups, leaving the updated a.jpg and its a.jp~ beside it.
        QCOMPARE(RunAndPressOk(first, package.folders.package, applied), 0);
        QCOMPARE(applied.caption, QStringLiteral("完了"));
        const auto updated = Snapshot(package.folders.target);

        testsupport::ScriptedDialogs dialogs;
        dialogs.folderAnswers.push_back(package.Target());
        // The one scripted answer to the restore question: yes or no as the row says.
        dialogs.messageAnswers = {yes ? platform::kIdYes : platform::kIdNo};
        Shown seen;
        QCOMPARE(RunAndPressOk(dialogs, package.folders.package, seen), 0);
        // Only the restore question is asked as a message box.
        QCOMPARE(dialogs.messages.size(), 1u);
        QCOMPARE(dialogs.messages[0].text,
                 QStringLiteral("このﾌｫﾙﾀﾞのﾌｧｲﾙは既にこのﾊﾟｯｹｰｼﾞで更新されています。\n"
                                "ﾊﾞｯｸｱｯﾌﾟから更新前のﾌｧｲﾙに戻しますか?"));
        QCOMPARE(dialogs.messages[0].caption, QStringLiteral("確認"));
        QCOMPARE(dialogs.messages[0].flags, 36);
        if (yes) {
            QVERIFY(seen.shown);
            QCOMPARE(seen.caption, QStringLiteral("完了"));
            QCOMPARE(seen.label, QStringLiteral("元に戻しました。\n1 個のﾌｧｲﾙを更新前に戻しました"));
            // Restoring puts back exactly the bytes a.jpg had before the first run.
            QVERIFY(testsupport::ReadFile(package.folders.target + "a.jpg") == old);
        } else {
            QVERIFY(!seen.shown);
            // With いいえ, the folder is left as the first run made it, backups included.
            QVERIFY(Snapshot(package.folders.target) == updated);
        }
    }

    void writeFailureShowsItsText() {
        PackageOnDisk package(/*backup=*/true);
        // A backup that cannot be made: a folder stands where the backup goes.
        QDir().mkdir(QString::fromStdString(package.folders.target + "a.jp~"));
        const auto before = Snapshot(package.folders.target);

        testsupport::ScriptedDialogs dialogs;
        dialogs.folderAnswers.push_back(package.Target());
        Shown seen;
        RunAndPressOk(dialogs, package.folders.package, seen);
        QCOMPARE(seen.caption, QStringLiteral("ｴﾗｰ"));
        // The designed text first, then that nothing was changed.
        QCOMPARE(seen.label, QStringLiteral("書き込めませんでした\nﾌｧｲﾙは何も変更されていません"));
        // The failed backup changes nothing in the folder, the planted folder included.
        QVERIFY(Snapshot(package.folders.target) == before);
    }

    // A listed file the library cannot read as a picture: the designed text
    // first, then the file and the library's reason, then that nothing was
    // changed.
    void unreadableTargetIsNamedWithTheReason() {
        PackageOnDisk package;
        const std::string target = package.folders.target + "a.jpg";
        // The file keeps its length but is filled with one repeated byte. The size check passes,
        // and only the library's reading of the picture fails.
        testsupport::WriteFile(target, std::vector<uint8_t>(testsupport::ReadFile(target).size(), 0x37));
        const auto before = Snapshot(package.folders.target);

        testsupport::ScriptedDialogs dialogs;
        dialogs.folderAnswers.push_back(package.Target());
        Shown seen;
        RunAndPressOk(dialogs, package.folders.package, seen);
        QCOMPARE(seen.label, QStringLiteral("書き込めませんでした\n"
                                            "a.jpg を画像として読み込めません: the file is not a JPEG, BMP, PNG or GIF picture\n"
                                            "ﾌｧｲﾙは何も変更されていません"));
        // The library's refusal leaves the folder as it was.
        QVERIFY(Snapshot(package.folders.target) == before);
    }

    // A run that takes longer than the delay shows "更新中" with the file
    // being worked on; its cancel rolls everything back, and the result
    // window says so. The first file is held until the test has pressed
    // cancel, so the run is long whatever the machine's speed.
    void progressWindowAppearsAndCancelRollsBack() {
        PackageOnDisk package(/*backup=*/true);
        // A second builder writes into the same package folder. It replaces the constructor's
        // one-entry package with three entries, each at 4,4 with an 8 by 8 green block and with
        // backups on.
        PackageBuilder builder("94", true);
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
            const std::string path = package.folders.target + name;
            // Each picture is seeded with its name's first character, so the three files differ.
            WriteJpeg(path, testsupport::MakePhotoLike(48, 32, static_cast<uint32_t>(name[0])));
            builder.AddEntry(name, path, 4, 4, testsupport::MakeSolid(8, 8, 0x00FF00));
        }
        builder.Write(package.folders.package);
        // The snapshot covers the whole temporary tree, so stray backups or partial files anywhere
        // would show.
        const auto before = Snapshot(package.folders.temp.path());

        struct Pacer : zelfin::ApplyObserver {
            std::atomic<bool> released{false};
            void FileStarted(int, int, const std::string &) override {
                // The work's thread is held at each file start until released. The loop gives up
                // after 20000 sleeps of 1 ms, about 20 seconds, so a run whose progress window
                // never appears does not wait forever.
                for (int i = 0; i < 20000 && !released.load(); ++i) QThread::msleep(1);
            }
        } pacer;
        struct Seen {
            bool shown = false;
            QString caption, file, count;
            int barValue = -1, barMaximum = -1;
        } progress;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *window = qobject_cast<zelfin::ProgressWindow *>(widget);
                // progress.shown makes the watcher read and cancel only once.
                if (window == nullptr || !window->isVisible() || progress.shown) continue;
                // Wait until it shows the first file.
                if (window->fileLabel->text().isEmpty()) continue;
                progress = {true, window->windowTitle(), window->fileLabel->text(), window->countLabel->text(),
                            window->bar->value(), window->bar->maximum()};
                // Cancel is pressed before the pacer lets go, so the request is already in place
                // when the first file continues.
                QTest::mouseClick(window->cancelButton, Qt::LeftButton);
                pacer.released.store(true);
            }
        });
        watcher.start(10);

        testsupport::ScriptedDialogs dialogs;
        dialogs.folderAnswers.push_back(package.Target());
        Shown seen;
        // The progress options: a 500 ms delay before the progress window, and the pacer as the
        // observer of each file start.
        QCOMPARE(RunAndPressOk(dialogs, package.folders.package, seen, {500, &pacer}), 0);
        watcher.stop();
        // Released again so that, if the watcher never fired, no thread is left waiting on the
        // flag.
        pacer.released.store(true);

        QVERIFY(progress.shown);
        QCOMPARE(progress.caption, QStringLiteral("更新中"));
        QCOMPARE(progress.file, QStringLiteral("a.jpg"));
        // The count and the bar tell the same: no file written yet.
        QCOMPARE(progress.count, QStringLiteral("0 / 3"));
        QCOMPARE(progress.barValue, 0);
        QCOMPARE(progress.barMaximum, 3);
        QVERIFY(seen.shown);
        QCOMPARE(seen.caption, QStringLiteral("ｴﾗｰ"));
        QCOMPARE(seen.label, QStringLiteral("中止しました\nﾌｧｲﾙは何も変更されていません"));
        // Cancelling rolls everything back, so the whole tree matches its state before the run.
        QVERIFY(Snapshot(package.folders.temp.path()) == before);
    }

    // A short run shows no progress window at all.
    void shortRunShowsNoProgressWindow() {
        PackageOnDisk package;
        bool progressShown = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (qobject_cast<zelfin::ProgressWindow *>(widget) != nullptr && widget->isVisible())
                    progressShown = true;
        });
        // The 1 ms poll catches even a briefly shown progress window.
        watcher.start(1);
        testsupport::ScriptedDialogs dialogs;
        dialogs.folderAnswers.push_back(package.Target());
        Shown seen;
        // A delay no test run reaches.
        QCOMPARE(RunAndPressOk(dialogs, package.folders.package, seen, {600000, nullptr}), 0);
        QCOMPARE(seen.caption, QStringLiteral("完了"));
        QVERIFY(!progressShown);
    }

    void cancelledPromptEndsWithoutWindow() {
        PackageOnDisk package;
        const auto before = Snapshot(package.folders.temp.path());
        // With no folder answer, the folder question ends as cancelled.
        testsupport::ScriptedDialogs dialogs;  // the prompt answers nothing
        Shown seen;
        // A cancelled prompt ends the program with 0 as well.
        QCOMPARE(RunAndPressOk(dialogs, package.folders.package, seen), 0);
        QVERIFY(!seen.shown);
        QCOMPARE(dialogs.folderTitles.size(), 1);
        QVERIFY(dialogs.messages.empty());
        // Nothing anywhere in the temporary tree was touched.
        QVERIFY(Snapshot(package.folders.temp.path()) == before);
    }

    void platformFailuresShowTheReportAndNoWindow_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("text");
        // An empty control list: reading its first line is out of range, and the platform's list
        // exception is reported.
        QTest::newRow("no line 0") << QStringList{} << "" << "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています.";
        // Two lines only, "t" and "94", so reading the third line is out of range.
        QTest::newRow("no line 2") << QStringList{"t", "94"} << "" << "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています.";
        // No folder answer is scripted, so the prompt is cancelled. The parse error in the second
        // line is still reported.
        QTest::newRow("quality not an integer, prompt cancelled")
            << QStringList{"t", "abc", "0"} << "" << "'abc' は整数ではありません.";
        // Here the folder is answered, so the run gets as far as the size line of the a.jpg entry,
        // "12x", and fails there.
        QTest::newRow("size line not an integer")
            << QStringList{"t", "94", "0", "none", "none", "none", "a.jpg", "12x", "0", "0", "0", "58"} << "target"
            << "'12x' は整数ではありません.";
    }
    void platformFailuresShowTheReportAndNoWindow() {
        QFETCH(QStringList, lines);
        QFETCH(QString, folder);
        QFETCH(QString, text);
        PackageOnDisk package;
        platform::TStringList list;
        for (const QString &line : lines) list.Add(line.toStdString());
        // The built zelfin.ini is overwritten with the row's lines.
        list.SaveToFile(package.folders.package + "zelfin.ini");
        testsupport::ScriptedDialogs dialogs;
        if (!folder.isEmpty()) dialogs.folderAnswers.push_back(package.Target());
        Shown seen;
        QCOMPARE(RunAndPressOk(dialogs, package.folders.package, seen), 0);
        // An exception ends the run with the report alone and no result window, and the exit code
        // is still 0.
        QVERIFY(!seen.shown);
        QCOMPARE(dialogs.messages.size(), size_t{1});
        QCOMPARE(dialogs.messages[0].text, text);
        // The report's caption is the title RunAndPressOk passes in.
        QCOMPARE(dialogs.messages[0].caption, QStringLiteral("Update"));
        QCOMPARE(dialogs.messages[0].flags, int(platform::kMbOkStop));
    }

    // An x line that is not an integer is found while the entries are
    // applied, on the work's own thread: the report still comes, on the
    // window's thread, and nothing was changed.
    void lineFailingInTheApplicationShowsTheReport() {
        PackageOnDisk package;
        // The real size is written, so the size check passes and the run reaches applying.
        const auto size = testsupport::ReadFile(package.folders.target + "a.jpg").size();
        platform::TStringList list;
        // Twelve lines in the same layout as the "12x" row. The value after the size is "x?",
        // which is read only while applying.
        for (const std::string &line : {std::string("t"), std::string("94"), std::string("1"), std::string("none"),
                                        std::string("none"), std::string("none"), std::string("a.jpg"),
                                        std::to_string(size), std::string("x?"), std::string("0"), std::string("0"),
                                        std::string("58")})
            list.Add(line);
        list.SaveToFile(package.folders.package + "zelfin.ini");
        const auto before = Snapshot(package.folders.target);
        testsupport::ScriptedDialogs dialogs;
        dialogs.folderAnswers.push_back(package.Target());
        Shown seen;
        QCOMPARE(RunAndPressOk(dialogs, package.folders.package, seen), 0);
        // The report comes in place of the result window, even though the error came from the
        // work's thread.
        QVERIFY(!seen.shown);
        QCOMPARE(dialogs.messages.size(), size_t{1});
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("'x?' は整数ではありません."));
        // The error is found before anything is written, so the folder is unchanged.
        QVERIFY(Snapshot(package.folders.target) == before);
    }

    void applicationTitleRule_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // As the rows show, the folder is dropped and so is everything from the first dot. An
        // all-capital name becomes one capital and lower case, while a lower-case name stays as it
        // is.
        QTest::newRow("plain") << "/x/zelfin" << "zelfin";
        QTest::newRow("upper case with extension") << "/x/PATCH.EXE" << "Patch";
        QTest::newRow("two dots") << "/x/Fix.v2.exe" << "Fix";
    }
    void applicationTitleRule() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(platform::ApplicationTitle(path), title);
    }
};

// QTEST_MAIN creates the QApplication that the windows and timers need, then runs every private
// slot.
QTEST_MAIN(ResultWindowTest)
#include "result_window_test.moc"
