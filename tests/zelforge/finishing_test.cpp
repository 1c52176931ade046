// Finishing ("作成して終了") and cancelling ("ｷｬﾝｾﾙ終了", the close box) the
// package through the real authoring window: the confirmations, the files of
// a finished package, the file manager, the completion message, and what a
// failed copy or a failed save of the control list leaves.
#include <QApplication>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <sys/stat.h>

#include "package/content_sums.h"
#include "package/seal.h"
#include "platform/cp932.h"
#include "platform/ui/dialogs.h"
#include "tests/support/file_util.h"
#include "tests/support/library_path.h"
#include "tests/support/temp_dir.h"
#include "tests/support_ui/helper_checks.h"
#include "tests/zelfin/package_fixture.h"
#include "tests/zelforge/authoring_scene.h"
#include "zelfin/engine/applier_run.h"

using namespace zelforge;
using forge_test::AuthoringScene;
using forge_test::FileBytes;

namespace {

// Compared verbatim with the text and caption the window hands to the scripted dialogs.
const QString kConfirm = QStringLiteral("確認");
const QString kFinishQuestion = QStringLiteral("作成して終了?");
const QString kCancelQuestion = QStringLiteral("ｷｬﾝｾﾙして終了?");

// Path of a shipped tool file in the test distribution folder.
std::string Dist(const std::string &name) { return testsupport::DistDir() + "/" + name; }

// The program with its seal block emptied, as the template has it.
std::string Unsealed(const std::string &program) {
    // Converts to bytes and back so a package's sealed applier can be compared byte for byte with
    // the template zelfin.exx.
    const std::vector<uint8_t> bytes = zelfin_test::Unsealed(std::vector<uint8_t>(program.begin(), program.end()));
    return std::string(bytes.begin(), bytes.end());
}

// Slows each file of the finishing's prediction down, so the progress window
// has time to show.
class SlowFiles : public zelfin::ApplyObserver {
public:
    // Sleeps 150 ms in each file callback, so two recorded files keep finishing busy well past the
    // watch timer's 10 ms polls.
    void FileStarted(int, int, const std::string &) override { QThread::msleep(150); }
};

// The header lines as the settings dialog's defaults give them, CRLF each.
std::string DefaultHeaderText() {
    // The prompt is converted to CP932 before joining, so the expected header matches the bytes
    // the control list holds. Six lines: the prompt and five values.
    const std::string prompt = *platform::Utf8ToCp932("更新するJPEGのフォルダを指定してください。");
    return prompt + "\r\n94\r\n1\r\nlossless\r\nnone\r\nnone\r\n";
}

// Records one entry: marks (2,3) to (20,30) and presses OK. It returns true only when the window
// is back in Selecting, and each entry adds six values to the control list.
[[nodiscard]] bool RecordOne(AuthoringScene &s, const std::string &name, uint32_t seed) {
    HELPER_VERIFY(s.StartMarking(name, forge_test::PhotoImage(64, 48, seed)));
    s.Mark({2, 3}, {20, 30});
    s.Ok();
    HELPER_COMPARE(s.vars.AuthoringState, AuthoringMode::Selecting);
    return true;
}

// Checks a confirmation's text, its caption and its flags.
[[nodiscard]] bool ExpectQuestion(const testsupport::ScriptedDialogs::Message &m, const QString &text, int flags) {
    HELPER_COMPARE(m.text, text);
    HELPER_COMPARE(m.caption, kConfirm);
    HELPER_COMPARE(m.flags, flags);
    return true;
}

// Only the owner-execute bit is tested; a path that cannot be stat'ed counts as not executable.
bool Executable(const std::string &path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR) != 0;
}

// Why a copy at finishing fails.
enum class CopyFailure {
    NoApplierBesideTheTool,
    NoLibraryBesideTheTool,
    FolderWhereTheDistributionFileGoes,
    DistributionFileNamedLikeTheDataFile,
};

}  // namespace
// Declared outside the anonymous namespace, at global scope, so that QTest::addColumn and QFETCH
// can carry the enum.
Q_DECLARE_METATYPE(CopyFailure)
namespace {

// A tool folder of its own, holding copies of the chosen tool files.
struct ToolFolder {
    testsupport::TempDir dir;
    // copy_file throws if a named file is missing from the distribution folder, which would fail
    // the test.
    explicit ToolFolder(std::initializer_list<const char *> names) {
        for (const char *name : names) std::filesystem::copy_file(Dist(name), dir.File(name));
    }
    // Ends in a slash because callers append file names directly.
    std::string Path() const { return dir.path() + "/"; }
};

}  // namespace

class FinishingTest : public QObject {
    Q_OBJECT
private slots:
    void finishWritesThePackage() {
        AuthoringScene s;
        QVERIFY(RecordOne(s, "old.jpg", 1));
        QVERIFY(RecordOne(s, "other.jpg", 2));
        // Captured before finishing to show that finishing leaves zelfin.dat unchanged and writes
        // the in-memory list as zelfin.ini.
        const std::string data = FileBytes(s.PackageFile("zelfin.dat"));
        const std::string listText = s.vars.ControlList.Text();
        bool folderOpenedBeforeMessage = false;
        // At the moment the completion message appears, records whether the package folder has
        // already been opened. This checks their order.
        s.dialogs.onMessage = [&](const testsupport::ScriptedDialogs::Message &m) {
            if (m.caption == QStringLiteral("完了")) folderOpenedBeforeMessage = !s.dialogs.openedFolders.empty();
        };
        s.form1->finishAction->trigger();

        // Two messages: the finish question, which goes on without a scripted answer, and the
        // completion notice listing the members to distribute.
        QCOMPARE(s.dialogs.messages.size(), 2u);
        QVERIFY(ExpectQuestion(s.dialogs.messages[0], kFinishQuestion, 33));
        QCOMPARE(s.dialogs.messages[1].text,
                 QStringLiteral("・patch\n・zelfin.dat\n・zelfin.ini\n・zelfin.sum\n・zelfin.result\n・NVIEWLIB.DLL\n"
                                "・zelfin.splice\n・zelfin.html\nをまとめて圧縮して配布します"));
        QCOMPARE(s.dialogs.messages[1].caption, QStringLiteral("完了"));
        QCOMPARE(s.dialogs.messages[1].flags, 64);
        // Exactly one folder is opened, the package folder, with its trailing slash.
        QCOMPARE(s.dialogs.openedFolders, QStringList{QString::fromStdString(s.package)});
        QVERIFY(s.dialogs.openedFolders[0].endsWith(QLatin1Char('/')));
        QVERIFY(folderOpenedBeforeMessage);

        QCOMPARE(s.PackageNames(), (std::vector<std::string>{"NVIEWLIB.DLL", "patch", "zelfin.dat", "zelfin.html",
                                                             "zelfin.ini", "zelfin.result", "zelfin.splice",
                                                             "zelfin.sum"}));
        // patch is the template with its seal block filled; emptying the seal again must give
        // zelfin.exx exactly.
        QVERIFY(Unsealed(FileBytes(s.PackageFile("patch"))) == FileBytes(Dist("zelfin.exx")));
        QVERIFY(Executable(s.PackageFile("patch")));
        QVERIFY(FileBytes(s.PackageFile("NVIEWLIB.DLL")) == FileBytes(Dist("NVIEWLIB.DLL")));
        QVERIFY(FileBytes(s.PackageFile("zelfin.dat")) == data);
        QCOMPARE(FileBytes(s.PackageFile("zelfin.ini")), listText);
        QVERIFY(listText.starts_with(DefaultHeaderText()));
        // 18 values are the 6 header values plus 6 for each of the two entries.
        QCOMPARE(s.vars.ControlList.Count(), 18);

        // Finishing closes the window without the cancel question.
        QVERIFY(s.vars.PackageFinished);
        // The data file handle is released once finishing is done.
        QVERIFY(!s.vars.DataFile);
        QVERIFY(!s.form1->isVisible());
    }

    // The result list is what the applier writes from the package, and the
    // distribution file vouches for every member; finishing that takes long
    // shows "作成中" meanwhile.
    void finishWorksOutTheResultsAndSealsTheApplier() {
        AuthoringScene s;
        QVERIFY(RecordOne(s, "old.jpg", 11));
        QVERIFY(RecordOne(s, "other.jpg", 12));
        const std::string oldBytes = FileBytes(s.work.File("old.jpg"));
        SlowFiles slow;
        s.form1->SetFinishingProgress({0, &slow});
        QStringList shown;
        QTimer watch;
        // Polls every top-level widget and collects the title of any visible ProgressWindow. This
        // works only because the event loop keeps running while finishing goes on.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QLatin1String("ProgressWindow")) shown << w->windowTitle();
        });
        watch.start(10);
        s.form1->finishAction->trigger();
        watch.stop();
        QVERIFY(shown.contains(QStringLiteral("作成中")));
        QCOMPARE(s.dialogs.messages.back().caption, QStringLiteral("完了"));

        const std::vector<uint8_t> program = testsupport::ReadFile(s.PackageFile("patch"));
        // The seal must be found, filled, and must vouch for the members now in the package
        // folder.
        const std::optional<size_t> at = package::FindSealBlock(program);
        QVERIFY(at.has_value());
        package::Seal seal;
        QCOMPARE(package::ReadSeal(program.data() + *at, seal), package::SealState::Filled);
        QCOMPARE(package::CheckSeal(seal, s.package).verdict, package::SealVerdict::Intact);

        // The package's own applier, on a copy of the old files.
        testsupport::TempDir target;
        for (const char *name : {"old.jpg", "other.jpg"})
            testsupport::WriteFile(target.File(name), testsupport::ReadFile(s.work.File(name)));
        zelfin::RunState state;
        Gra gra;
        // The folder question is answered with the target folder, trailing slash included.
        const zelfin::RunOutcome outcome = zelfin::RunApplier(
            gra, s.package, [&](const zelfin::FolderQuestion &) { return target.path() + "/"; }, state);
        QCOMPARE(outcome.failure, zelfin::Failure::None);
        // zelfin.result holds one "hash  name" line per recorded file, in recorded order, and each
        // hash matches what the package's applier really produced.
        QCOMPARE(FileBytes(s.PackageFile("zelfin.result")),
                 *package::Sha256OfFile(target.File("old.jpg")) + "  old.jpg\n" +
                     *package::Sha256OfFile(target.File("other.jpg")) + "  other.jpg\n");
        QCOMPARE(FileBytes(s.work.File("old.jpg")), oldBytes);
        QCOMPARE(s.PackageNames(), (std::vector<std::string>{"NVIEWLIB.DLL", "patch", "zelfin.dat", "zelfin.html",
                                                             "zelfin.ini", "zelfin.result", "zelfin.splice",
                                                             "zelfin.sum"}));
    }

    // An old file changed since it was recorded: its result cannot be worked
    // out. Nothing is written, the package stays open, and once the file is
    // back finishing works.
    void oldFileChangedSinceRecordingStopsFinishing() {
        AuthoringScene s;
        QVERIFY(RecordOne(s, "old.jpg", 13));
        const std::string oldBytes = FileBytes(s.work.File("old.jpg"));
        // Appending a byte changes the file's SHA-256 from the one noted when its marking began.
        testsupport::WriteFile(s.work.File("old.jpg"), oldBytes + "x");
        s.form1->finishAction->trigger();
        QCOMPARE(s.dialogs.messages.size(), 2u);
        QCOMPARE(s.dialogs.messages[1].text,
                 QStringLiteral("old.jpg は記録した後で変更されたため、更新後の画像を求められません。"
                                "記録した時の内容に戻してから、もう一度「作成して終了」を選んでください。"));
        QCOMPARE(s.dialogs.messages[1].caption, QStringLiteral("ｴﾗｰ"));
        // Only the data file is left, so none of the other members was written.
        QCOMPARE(s.PackageNames(), std::vector<std::string>{"zelfin.dat"});
        QVERIFY(!s.vars.PackageFinished);
        QVERIFY(s.form1->isVisible());
        QVERIFY(s.form1->isEnabled());

        // Restoring the bytes makes the hash match again, and the same package then finishes.
        testsupport::WriteFile(s.work.File("old.jpg"), oldBytes);
        s.form1->finishAction->trigger();
        QCOMPARE(s.dialogs.messages.back().caption, QStringLiteral("完了"));
        QVERIFY(s.vars.PackageFinished);
    }

    // Ctrl+K on a package without entries: only the header, an empty data
    // file, and the rest as usual.
    void finishWithoutEntries() {
        AuthoringScene s;
        // The Ctrl+K shortcut only reaches an active window, so the test waits for activation
        // first.
        QApplication::setActiveWindow(s.form1.get());
        QVERIFY(QTest::qWaitForWindowActive(s.form1.get()));
        QTest::keyClick(s.form1.get(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(s.dialogs.messages.size(), 2u);
        // With no entries, zelfin.ini is the bare header and zelfin.dat and zelfin.result are
        // empty.
        QCOMPARE(FileBytes(s.PackageFile("zelfin.ini")), DefaultHeaderText());
        QCOMPARE(FileBytes(s.PackageFile("zelfin.dat")), std::string());
        QVERIFY(Unsealed(FileBytes(s.PackageFile("patch"))) == FileBytes(Dist("zelfin.exx")));
        QCOMPARE(FileBytes(s.PackageFile("zelfin.result")), std::string());
        QVERIFY(testsupport::FileExists(s.PackageFile("NVIEWLIB.DLL")));
        QVERIFY(!s.form1->isVisible());
    }

    void finishAnsweredWithCancel() {
        AuthoringScene s;
        QVERIFY(RecordOne(s, "old.jpg", 3));
        // Queues Cancel as the answer to the single question asked.
        s.dialogs.messageAnswers = {platform::kIdCancel};
        s.form1->finishAction->trigger();
        QCOMPARE(s.dialogs.messages.size(), 1u);
        QVERIFY(ExpectQuestion(s.dialogs.messages[0], kFinishQuestion, 33));
        QVERIFY(s.dialogs.openedFolders.isEmpty());
        QCOMPARE(s.PackageNames(), std::vector<std::string>{"zelfin.dat"});
        QVERIFY(s.form1->isVisible());
        QVERIFY(!s.vars.PackageFinished);
        // Authoring goes on where it was.
        const int32_t offset = s.vars.DataOffset;
        QVERIFY(RecordOne(s, "other.jpg", 4));
        QCOMPARE(s.vars.ControlList[16], std::to_string(offset));
    }

    // A copy that fails is named instead of the completion message; the
    // control list and the data file are in place all the same.
    void copyFails_data() {
        // One row per way of making a copy fail.
        QTest::addColumn<CopyFailure>("failure");
        QTest::newRow("no zelfin.exx beside the tool") << CopyFailure::NoApplierBesideTheTool;
        QTest::newRow("no NVIEWLIB.DLL beside the tool") << CopyFailure::NoLibraryBesideTheTool;
        QTest::newRow("a folder where the distribution file goes") << CopyFailure::FolderWhereTheDistributionFileGoes;
        QTest::newRow("distribution file named like the data file") << CopyFailure::DistributionFileNamedLikeTheDataFile;
    }

    void copyFails() {
        QFETCH(CopyFailure, failure);
        // For a missing applier, the tool folder holds only the library.
        ToolFolder tool = failure == CopyFailure::NoApplierBesideTheTool ? ToolFolder{"NVIEWLIB.DLL"}
                                                                         : ToolFolder{"NVIEWLIB.DLL", "zelfin.exx"};
        // Naming the distribution file zelfin.dat points the applier copy at the open data file.
        const std::string exeName =
            failure == CopyFailure::DistributionFileNamedLikeTheDataFile ? "zelfin.dat" : "patch";
        AuthoringScene s(tool.Path(), exeName);
        QVERIFY(RecordOne(s, "old.jpg", 5));
        const std::string data = FileBytes(s.PackageFile("zelfin.dat"));
        const std::string exe = s.package + exeName;
        // Names the failed copy the error message must show: by default the applier to the
        // distribution file.
        std::string from = tool.Path() + "zelfin.exx", to = exe;
        if (failure == CopyFailure::NoLibraryBesideTheTool) {
            // Bound already; now it goes.
            std::filesystem::remove(tool.dir.File("NVIEWLIB.DLL"));
            from = tool.Path() + "NVIEWLIB.DLL";
            to = s.package + "NVIEWLIB.DLL";
        }
        // A directory at the distribution path blocks the applier copy.
        if (failure == CopyFailure::FolderWhereTheDistributionFileGoes) std::filesystem::create_directory(exe);
        s.form1->finishAction->trigger();

        // Second message: the failed copy named as "from → to", with flags 16.
        QCOMPARE(s.dialogs.messages.size(), 2u);
        QCOMPARE(s.dialogs.messages[1].text,
                 QString::fromStdString("次のﾌｧｲﾙをｺﾋﾟｰできませんでした:\n" + from + " → " + to +
                                        "\nzelfin.dat と zelfin.ini はできています。足りないﾌｧｲﾙを揃えてから配布してください。"));
        QCOMPARE(s.dialogs.messages[1].caption, QStringLiteral("ｴﾗｰ"));
        QCOMPARE(s.dialogs.messages[1].flags, 16);
        // The folder is still opened after a failed copy, and the package still counts as
        // finished.
        QCOMPARE(s.dialogs.openedFolders.size(), 1);
        QVERIFY(FileBytes(s.PackageFile("zelfin.dat")) == data);
        QCOMPARE(FileBytes(s.PackageFile("zelfin.ini")), s.vars.ControlList.Text());
        // The library is in the package unless its own copy was the one that failed.
        QCOMPARE(testsupport::FileExists(s.PackageFile("NVIEWLIB.DLL")), failure != CopyFailure::NoLibraryBesideTheTool);
        if (failure == CopyFailure::NoApplierBesideTheTool) QVERIFY(!testsupport::FileExists(exe));
        // When only the library copy fails, the applier was already copied and made executable.
        if (failure == CopyFailure::NoLibraryBesideTheTool) QVERIFY(Executable(exe));
        QVERIFY(s.vars.PackageFinished);
        QVERIFY(!s.form1->isVisible());
    }

    // "zelfin.ini", "zelfin.sum" or "zelfin.result" cannot be created: the platform's report,
    // nothing else happens, no control list is left in the folder, and the
    // data file stays open; finishing again, recording on and cancelling all
    // still work, and a cancel leaves nothing.
    void controlListCannotBeSaved_data() {
        // Which member is blocked, and whether the test cancels or finishes afterwards.
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<bool>("thenCancel");
        QTest::newRow("zelfin.ini, then finished") << QStringLiteral("zelfin.ini") << false;
        QTest::newRow("zelfin.ini, then cancelled") << QStringLiteral("zelfin.ini") << true;
        QTest::newRow("zelfin.sum, then finished") << QStringLiteral("zelfin.sum") << false;
        QTest::newRow("zelfin.sum, then cancelled") << QStringLiteral("zelfin.sum") << true;
        QTest::newRow("zelfin.result, then finished") << QStringLiteral("zelfin.result") << false;
        QTest::newRow("zelfin.result, then cancelled") << QStringLiteral("zelfin.result") << true;
    }

    void controlListCannotBeSaved() {
        QFETCH(QString, blocked);
        QFETCH(bool, thenCancel);
        const std::string member = blocked.toStdString();
        AuthoringScene s;
        QVERIFY(RecordOne(s, "old.jpg", 6));
        // A directory under the member's name makes creating that file fail.
        std::filesystem::create_directory(s.PackageFile(member));
        s.form1->finishAction->trigger();
        QCOMPARE(s.dialogs.messages.size(), 2u);
        QCOMPARE(s.dialogs.messages[1].text,
                 QString::fromStdString("ﾌｧｲﾙ " + s.package + member + " を作成できません."));
        QCOMPARE(s.dialogs.messages[1].caption, platform::ApplicationTitle(QCoreApplication::applicationFilePath()));
        QCOMPARE(s.dialogs.messages[1].flags, 16);
        QVERIFY(s.dialogs.openedFolders.isEmpty());
        // No copy happens: the failed save stops finishing before the tool files.
        QVERIFY(!testsupport::FileExists(s.PackageFile("patch")));
        QVERIFY(!s.vars.PackageFinished);
        QVERIFY(s.form1->isVisible());
        // With the blocker gone only zelfin.dat remains, so no partly written ini, sum or result
        // file stays behind.
        std::filesystem::remove(s.PackageFile(member));
        QCOMPARE(s.PackageNames(), std::vector<std::string>{"zelfin.dat"});

        const int32_t offset = s.vars.DataOffset;
        QVERIFY(RecordOne(s, "other.jpg", 7));
        QCOMPARE(s.vars.ControlList[16], std::to_string(offset));
        // The data file is still open and still appended: its size equals the next offset.
        QCOMPARE(FileBytes(s.PackageFile("zelfin.dat")).size(), static_cast<size_t>(s.vars.DataOffset));

        if (thenCancel) {
            s.form1->cancelAction->trigger();
            // An accepted cancel removes zelfin.dat as well and leaves the folder empty.
            QVERIFY(ExpectQuestion(s.dialogs.messages.back(), kCancelQuestion, 36));
            QVERIFY(s.PackageNames().empty());
        } else {
            s.form1->finishAction->trigger();
            QCOMPARE(s.dialogs.messages.back().caption, QStringLiteral("完了"));
            QCOMPARE(FileBytes(s.PackageFile("zelfin.ini")), s.vars.ControlList.Text());
            QCOMPARE(s.vars.ControlList.Count(), 18);
        }
        QVERIFY(!s.form1->isVisible());
    }

    // "ｷｬﾝｾﾙ終了" and the close box ask the same question; Yes throws the
    // data file away, No goes on at the same offset.
    void cancel_data() {
        // Where the cancel comes from, and the answer given to its question.
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<bool>("yes");
        QTest::newRow("menu, yes") << false << true;
        QTest::newRow("menu, no") << false << false;
        QTest::newRow("close box, yes") << true << true;
        QTest::newRow("close box, no") << true << false;
    }

    void cancel() {
        QFETCH(bool, closeBox);
        QFETCH(bool, yes);
        AuthoringScene s;
        QVERIFY(RecordOne(s, "old.jpg", 8));
        QVERIFY(RecordOne(s, "other.jpg", 9));
        // Exactly one answer is scripted, for the cancel question.
        s.dialogs.messageAnswers = {yes ? platform::kIdYes : platform::kIdNo};
        // close() goes through the window's close handling, which must ask the same question as
        // the menu.
        if (closeBox)
            s.form1->close();
        else
            s.form1->cancelAction->trigger();
        QCOMPARE(s.dialogs.messages.size(), 1u);
        QVERIFY(ExpectQuestion(s.dialogs.messages[0], kCancelQuestion, 36));
        QVERIFY(s.dialogs.openedFolders.isEmpty());
        if (yes) {
            QVERIFY(!s.form1->isVisible());
            QVERIFY(s.PackageNames().empty());
            return;
        }
        QVERIFY(s.form1->isVisible());
        // After No only the data file is there, still open for recording.
        QCOMPARE(s.PackageNames(), std::vector<std::string>{"zelfin.dat"});
        const int32_t offset = s.vars.DataOffset;
        QVERIFY(RecordOne(s, "old.jpg", 10));
        // Index 22 is the offset value of the third entry, which must start where the data file
        // ended before the refused cancel.
        QCOMPARE(s.vars.ControlList[22], std::to_string(offset));
        QCOMPARE(FileBytes(s.PackageFile("zelfin.dat")).size(), static_cast<size_t>(s.vars.DataOffset));
    }
};

FORGE_WINDOW_TEST_MAIN(FinishingTest)
#include "finishing_test.moc"
