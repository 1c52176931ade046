// The settings dialog driven as the author drives it: typed values, OK,
// the save dialog, the check box, the up-down arrows, cancel.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <optional>

#include "imagelib/gra.h"
#include "platform/ui/directory_list_box.h"
#include "platform/ui/up_down.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"
#include "tests/support_ui/scripted_dialogs.h"
#include "tests/zelforge/forge_fixture.h"
#include "zelforge/qt/authoring_window.h"
#include "zelforge/qt/settings_dialog.h"

using namespace zelforge;
using forge_test::FileBytes;

namespace {

// Both windows as the program entry makes them, the dialog shown but not
// run modally, so the test drives it directly.
struct Scene {
    // Members are built in declaration order: the temp folder exists before InFolder takes its
    // path, and form1 exists before form2 is given it. Destruction runs the other way round.
    testsupport::TempDir work;
    forge_test::InFolder in{work.path()};
    testsupport::ScriptedDialogs dialogs;
    Gra gra;
    AuthoringVars vars;
    TForm1 form1{vars, dialogs, gra, forge_test::LibraryFolder()};
    TForm2 form2{vars, dialogs, form1};

    // SettingsAccepted is cleared before the dialog is shown, so every test starts from false
    // whatever AuthoringVars holds at construction.
    Scene() {
        vars.SettingsAccepted = false;
        form2.show();
    }
    // A real mouse click, so OK runs through the button's own click handling and not through a
    // direct call.
    void Ok() { QTest::mouseClick(form2.okButton, Qt::LeftButton); }
    // The distribution file sits in the existing work folder, so OK can create the package files
    // beside it.
    std::string Exe() const { return work.File("patch.exe"); }
};

}  // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void validation_data() {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("quality2");
        QTest::addColumn<bool>("jpegSave");
        QTest::addColumn<bool>("withExe");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::addColumn<int>("flags");

        const QString range = QStringLiteral("JPEG品質は1～100で入力してください。");
        const QString numeric = QStringLiteral("JPEG品質は数値で入力してください。");
        const QString noName = QStringLiteral("作成する配布ファイルの名前を入力してください。");
        // The out-of-range and missing-name errors expect flags 16, the not-numeric error 0.
        // Accepted rows expect no message, so their flags value is never read.
        QTest::newRow("0") << "0" << "94" << false << true << range << 16;
        QTest::newRow("101") << "101" << "94" << false << true << range << 16;
        QTest::newRow("-5") << "-5" << "94" << false << true << range << 16;
        QTest::newRow("1") << "1" << "94" << false << true << QString() << 0;
        QTest::newRow("100") << "100" << "94" << false << true << QString() << 0;
        QTest::newRow("empty") << "" << "94" << false << true << numeric << 0;
        QTest::newRow("abc") << "abc" << "94" << false << true << numeric << 0;
        QTest::newRow("blank 94") << " 94" << "94" << false << true << QString() << 0;
        QTest::newRow("094") << "094" << "94" << false << true << QString() << 0;
        // Rejected even though the box ends unchecked, because the difference quality is converted
        // whatever the box says.
        QTest::newRow("diff abc unchecked") << "94" << "abc" << false << true << numeric << 0;
        QTest::newRow("diff 500 unchecked") << "94" << "500" << false << true << QString() << 0;
        QTest::newRow("diff 0 unchecked") << "94" << "0" << false << true << QString() << 0;
        QTest::newRow("diff 0 checked") << "94" << "0" << true << true << range << 16;
        QTest::newRow("diff 100 checked") << "94" << "100" << true << true << QString() << 0;
        QTest::newRow("no name") << "94" << "94" << false << false << noName << 16;
    }

    void validation() {
        QFETCH(QString, quality);
        QFETCH(QString, quality2);
        QFETCH(bool, jpegSave);
        QFETCH(bool, withExe);
        QFETCH(QString, message);
        QFETCH(int, flags);

        Scene s;
        // Typed while the box was checked, then the box unchecked again.
        s.form2.jpegDifferenceCheck->setChecked(true);
        s.form2.differenceQualityEdit->setText(quality2);
        s.form2.jpegDifferenceCheck->setChecked(jpegSave);
        s.form2.qualityEdit->setText(quality);
        if (withExe) s.form2.distributionFileEdit->setText(QString::fromStdString(s.Exe()));
        s.Ok();

        if (message.isEmpty()) {
            QCOMPARE(s.dialogs.messages.size(), 0u);
            QVERIFY(s.vars.SettingsAccepted);
            QVERIFY(!s.form2.isVisible());
            QVERIFY(!s.vars.TerminateRequested);
            QCOMPARE(FileBytes(s.work.File("zelfin.dat")), std::string());
            // Header line 1 holds the text exactly as typed.
            QCOMPARE(QString::fromStdString(s.vars.ControlList[1]), quality);
        } else {
            // A rejected OK raises exactly one message box with the half-width ｴﾗｰ caption. It
            // writes nothing: no data file, and an empty control list.
            QCOMPARE(s.dialogs.messages.size(), 1u);
            QCOMPARE(s.dialogs.messages[0].text, message);
            QCOMPARE(s.dialogs.messages[0].caption, QStringLiteral("ｴﾗｰ"));
            QCOMPARE(s.dialogs.messages[0].flags, flags);
            QVERIFY(!s.vars.SettingsAccepted);
            QVERIFY(s.form2.isVisible());
            QVERIFY(!testsupport::FileExists(s.work.File("zelfin.dat")));
            QCOMPARE(s.vars.ControlList.Count(), 0);
        }
    }

    // With the defaults plus a distribution file and a prompt, OK logs the package folder in the
    // authoring window, resets the entry counters and writes six header lines.
    void acceptedStartsThePackage() {
        Scene s;
        s.form2.distributionFileEdit->setText(QString::fromStdString(s.Exe()));
        s.form2.promptEdit->setText(QStringLiteral("表を選んでください"));
        s.form2.backupCheck->setChecked(false);
        s.Ok();
        QVERIFY(s.vars.SettingsAccepted);
        QCOMPARE(s.form1.logView->toPlainText(), QString::fromStdString("ﾌｫﾙﾀﾞ:" + s.work.path() + "/"));
        QCOMPARE(s.vars.EntryNumber, 1);
        QCOMPARE(s.vars.DataOffset, 0);
        QCOMPARE(s.vars.AuthoringState, AuthoringMode::Selecting);
        const std::vector<std::string> header{"\x95\x5C\x82\xF0\x91\x49\x82\xF1\x82\xC5\x82\xAD\x82\xBE\x82\xB3\x82\xA2",
                                              "94", "0", "lossless", "none", "none"};
        QCOMPARE(s.vars.ControlList.Count(), 6);
        // All six lines are compared in order, so an extra, missing or shifted line fails.
        for (int i = 0; i < 6; ++i) QCOMPARE(s.vars.ControlList[i], header[i]);
    }

    // The lossless box: on at first, below the backup box; header line 3
    // says "lossless" while it is ticked and "none" (the designed re-encode)
    // when the author unticks it; lines 4 and 5 stay "none".
    void losslessBoxWritesHeaderLineThree() {
        // Runs once with the lossless box left on and once clicked off, each in a fresh Scene so
        // nothing carries over.
        for (const bool untick : {false, true}) {
            Scene s;
            QCOMPARE(s.form2.losslessCheck->text(), QStringLiteral("無劣化で更新(&L)"));
            QVERIFY(s.form2.losslessCheck->isChecked());
            QVERIFY(!s.form2.losslessCheck->toolTip().isEmpty());
            QVERIFY(s.form2.jpegDifferenceCheck->toolTip().contains(QStringLiteral("BMP")));
            QVERIFY(s.form2.losslessCheck->geometry().top() >= s.form2.backupCheck->geometry().bottom());
            QCOMPARE(s.form2.losslessCheck->geometry().left(), s.form2.backupCheck->geometry().left());
            for (QWidget *other : s.form2.findChildren<QWidget *>()) {
                // Only direct children of the dialog are compared. geometry() is relative to each
                // widget's parent, so nested widgets would be measured in other coordinates.
                if (other == s.form2.losslessCheck || other->parentWidget() != &s.form2) continue;
                QVERIFY2(!other->geometry().intersects(s.form2.losslessCheck->geometry()),
                         qPrintable(other->objectName()));
            }
            s.form2.distributionFileEdit->setText(QString::fromStdString(s.Exe()));
            // A mouse click rather than setChecked, so the toggle passes through the widget's own
            // input handling.
            if (untick) QTest::mouseClick(s.form2.losslessCheck, Qt::LeftButton);
            QCOMPARE(s.form2.losslessCheck->isChecked(), !untick);
            s.Ok();
            QVERIFY(s.vars.SettingsAccepted);
            QCOMPARE(s.vars.ControlList.Count(), 6);
            QCOMPARE(s.vars.ControlList[3], std::string(untick ? "none" : "lossless"));
            QCOMPARE(s.vars.ControlList[4], std::string("none"));
            QCOMPARE(s.vars.ControlList[5], std::string("none"));
        }
    }

    // What OK accepted is a value in the authoring state; the dialog's
    // controls changed afterwards (it stays in existence, hidden) change
    // nothing.
    void acceptedRecordingIsKeptInTheState_data() {
        QTest::addColumn<bool>("jpegSave");
        QTest::addColumn<QString>("quality2");
        QTest::addColumn<int>("expected");  // -1: recorded as BMP
        QTest::newRow("JPEG at 70") << true << "70" << 70;
        QTest::newRow("JPEG at 1") << true << "1" << 1;
        // The leading blank is accepted and the recording reads 100, matching the blank rule of
        // the main quality.
        QTest::newRow("JPEG quality with blanks") << true << " 100" << 100;
        // With the box unchecked the recording is BMP (nullopt), even though a valid quality was
        // typed.
        QTest::newRow("BMP, a quality typed") << false << "55" << -1;
    }

    void acceptedRecordingIsKeptInTheState() {
        QFETCH(bool, jpegSave);
        QFETCH(QString, quality2);
        QFETCH(int, expected);
        Scene s;
        s.form2.jpegDifferenceCheck->setChecked(true);
        s.form2.differenceQualityEdit->setText(quality2);
        s.form2.jpegDifferenceCheck->setChecked(jpegSave);
        s.form2.distributionFileEdit->setText(QString::fromStdString(s.Exe()));
        s.Ok();
        QVERIFY(s.vars.SettingsAccepted);
        const std::optional<int32_t> want = expected < 0 ? std::nullopt : std::optional<int32_t>(expected);
        QCOMPARE(s.vars.Recording.jpegQuality, want);

        // Both the box and the quality are changed after acceptance; Recording must still hold the
        // value OK produced.
        s.form2.jpegDifferenceCheck->setChecked(!jpegSave);
        s.form2.differenceQualityEdit->setText(QStringLiteral("3"));
        QCOMPARE(s.vars.Recording.jpegQuality, want);
    }

    // Each control carries its designed name, and that name finds exactly it.
    void designedNamesFindTheControls() {
        Scene s;
        const TForm2 &f = s.form2;
        const std::pair<const char *, const QObject *> controls[] = {
            {"Label1", f.distributionFileLabel},
            {"Label5", f.distributionFileNote},
            {"EdtExe", f.distributionFileEdit},
            {"Button1", f.browseButton},
            {"Label2", f.qualityLabel},
            {"EdtQuality", f.qualityEdit},
            {"UpDown1", f.qualityUpDown},
            {"Label6", f.qualityRangeNote},
            {"Label3", f.promptLabel},
            {"EdtMessage", f.promptEdit},
            {"ChkBackup", f.backupCheck},
            {"ChkLossless", f.losslessCheck},
            {"ChkJpegSave", f.jpegDifferenceCheck},
            {"EdtQuality2", f.differenceQualityEdit},
            {"UpDown2", f.differenceQualityUpDown},
            {"Label4", f.differenceQualityRangeNote},
            {"Button2", f.okButton},
            {"Button3", f.cancelButton},
        };
        for (const auto &[name, control] : controls) {
            // The null check comes first, so a missing member fails with its name instead of
            // crashing on objectName.
            QVERIFY2(control != nullptr, name);
            QCOMPARE(control->objectName(), QLatin1String(name));
            // findChildren searches all descendants by default, so a list holding only this
            // control proves no other widget shares the name.
            QCOMPARE(f.findChildren<QObject *>(QLatin1String(name)), QList<QObject *>{const_cast<QObject *>(control)});
        }
    }

    // A leftover 4096-byte zelfin.dat in the folder must be truncated to nothing by an accepted
    // OK.
    void existingDataFileIsEmptied() {
        Scene s;
        testsupport::WriteFile(s.work.File("zelfin.dat"), std::string(4096, 'o'));
        s.form2.distributionFileEdit->setText(QString::fromStdString(s.Exe()));
        s.Ok();
        QVERIFY(s.vars.SettingsAccepted);
        QCOMPARE(FileBytes(s.work.File("zelfin.dat")), std::string());
    }

    void folderThatDoesNotExist() {
        Scene s;
        const QString exe = QString::fromStdString(s.work.File("missing/patch.exe"));
        s.form2.distributionFileEdit->setText(exe);
        s.Ok();
        // The folder is missing, so OK reports the full path with flags 16 and opens no data file.
        // It logs nothing and keeps the dialog up for a correction.
        QCOMPARE(s.dialogs.messages.size(), 1u);
        QCOMPARE(s.dialogs.messages[0].text, exe + QStringLiteral("を作れません。"));
        QCOMPARE(s.dialogs.messages[0].caption, QStringLiteral("ｴﾗｰ"));
        QCOMPARE(s.dialogs.messages[0].flags, 16);
        QVERIFY(s.form2.isVisible());
        QVERIFY(!s.vars.SettingsAccepted);
        QVERIFY(!s.vars.DataFile);
        QVERIFY(s.form1.logView->toPlainText().isEmpty());
        // Corrected and tried again: accepted.
        s.form2.distributionFileEdit->setText(QString::fromStdString(s.Exe()));
        s.Ok();
        QVERIFY(s.vars.SettingsAccepted);
    }

    // A bare name belongs to the folder the file list shows when OK is
    // pressed, and stays there whatever the list shows later.
    void bareNameIsPinnedToTheListedFolder() {
        Scene s;
        testsupport::TempDir other;
        // The listed folder is moved away from the work folder before OK. The data file must then
        // appear in other and not in work.
        QVERIFY(s.form1.folderList->SetDirectory(QString::fromStdString(other.path())));
        s.form2.distributionFileEdit->setText(QStringLiteral("patch.exe"));
        s.Ok();
        QVERIFY(s.vars.SettingsAccepted);
        QCOMPARE(s.vars.PackageFolder, other.path() + "/");
        QVERIFY(testsupport::FileExists(other.File("zelfin.dat")));
        QVERIFY(!testsupport::FileExists(s.work.File("zelfin.dat")));
        QCOMPARE(s.form1.logView->toPlainText(), QString::fromStdString("ﾌｫﾙﾀﾞ:" + other.path() + "/"));
        // Switching the list back after acceptance must leave both PackageFolder and
        // DistributionPath where OK pinned them.
        QVERIFY(s.form1.folderList->SetDirectory(QString::fromStdString(s.work.path())));
        QCOMPARE(s.vars.PackageFolder, other.path() + "/");
        QCOMPARE(s.vars.DistributionPath, other.File("patch.exe"));
    }

    void browseFillsTheNameOnlyWhenConfirmed() {
        Scene s;
        s.form2.distributionFileEdit->setText(QStringLiteral("/old/name.exe"));
        // The scripted dialogs answer the next save request with this path; once it is used, a
        // later request gets no answer.
        s.dialogs.saveAnswers.push_back(QStringLiteral("/new/patch.exe"));
        QTest::mouseClick(s.form2.browseButton, Qt::LeftButton);
        QCOMPARE(s.form2.distributionFileEdit->text(), QStringLiteral("/new/patch.exe"));
        QCOMPARE(s.dialogs.saveRequests.size(), 1u);
        const platform::SaveDialogRequest &request = s.dialogs.saveRequests[0];
        QCOMPARE(request.title, QStringLiteral("作成する配布ﾌｧｲﾙ"));
        QCOMPARE(request.filter, QStringLiteral("配布ﾌｧｲﾙ(*.exe)"));
        QCOMPARE(request.defaultSuffix, QStringLiteral("exe"));
        // The request starts from the edit's current text, so the dialog opens at the old name.
        QCOMPARE(request.initialPath, QStringLiteral("/old/name.exe"));
        QVERIFY(request.confirmOverwrite);

        QTest::mouseClick(s.form2.browseButton, Qt::LeftButton);  // cancelled: no answer left
        QCOMPARE(s.form2.distributionFileEdit->text(), QStringLiteral("/new/patch.exe"));
    }

    void jpegBoxEnablesTheDifferenceQuality() {
        Scene s;
        // The difference quality and its arrows start disabled because the JPEG box starts
        // unchecked.
        QVERIFY(!s.form2.differenceQualityEdit->isEnabled());
        QVERIFY(!s.form2.differenceQualityUpDown->isEnabled());
        QTest::mouseClick(s.form2.jpegDifferenceCheck, Qt::LeftButton);
        QVERIFY(s.form2.jpegDifferenceCheck->isChecked());
        QVERIFY(s.form2.differenceQualityEdit->isEnabled());
        QVERIFY(s.form2.differenceQualityUpDown->isEnabled());
        QTest::mouseClick(s.form2.jpegDifferenceCheck, Qt::LeftButton);
        QVERIFY(!s.form2.differenceQualityEdit->isEnabled());
        QVERIFY(!s.form2.differenceQualityUpDown->isEnabled());
    }

    void upDownStaysWithinItsRange() {
        Scene s;
        QLineEdit *edit = s.form2.qualityEdit;
        // The Up key in the edit reaches the up-down, stepping the default 94 to 95.
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(edit->text(), QStringLiteral("95"));
        edit->setText(QStringLiteral("100"));
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(edit->text(), QStringLiteral("100"));  // no wrap
        edit->setText(QStringLiteral("1"));
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(edit->text(), QStringLiteral("1"));
        // Text that is no number: the step starts from the last position.
        edit->setText(QStringLiteral("abc"));
        s.form2.qualityUpDown->Step(+1);
        // Going from "abc" to 2 shows the up-down resumed from 1, the position the earlier Down
        // left it at after it was clamped at the lower bound.
        QCOMPARE(edit->text(), QStringLiteral("2"));
        // A disabled up-down does nothing.
        s.form2.differenceQualityUpDown->Step(+1);
        // The difference edit still shows its default 94, so the disabled Step changed nothing.
        QCOMPARE(s.form2.differenceQualityEdit->text(), QStringLiteral("94"));
    }

    void tabOrderAsDesigned() {
        Scene s;
        TForm2 &f = s.form2;
        const QList<QWidget *> order{f.distributionFileEdit,  f.qualityEdit,   f.promptEdit,
                                     f.browseButton,          f.okButton,      f.backupCheck,
                                     f.losslessCheck,         f.cancelButton,  f.qualityUpDown,
                                     f.jpegDifferenceCheck,   f.differenceQualityEdit,
                                     f.differenceQualityUpDown};
        QWidget *w = order.first();
        for (qsizetype i = 1; i < order.size(); ++i) {
            // Walks the focus chain and skips widgets with no tab focus, such as labels, so order
            // lists only tab stops.
            do {
                w = w->nextInFocusChain();
            } while (!(w->focusPolicy() & Qt::TabFocus));
            QCOMPARE(w, order[i]);
        }
    }

    void cancelEndsTheProgramWithoutFiles() {
        Scene s;
        QTest::mouseClick(s.form2.cancelButton, Qt::LeftButton);
        QVERIFY(!s.form2.isVisible());
        QVERIFY(s.vars.TerminateRequested);
        QVERIFY(s.dialogs.messages.empty());
        // The work folder stays empty: cancel creates neither zelfin.dat nor the distribution
        // file.
        QCOMPARE(s.work.List(), std::vector<std::string>{});
    }

    void closeBoxActsAsCancel() {
        Scene s;
        // close() returning true means the close was not ignored; it then requests termination as
        // Cancel does.
        QVERIFY(s.form2.close());
        QVERIFY(s.vars.TerminateRequested);
        QVERIFY(s.work.List().empty());
    }

    void escapeDoesNotClose() {
        Scene s;
        // Escape is not taken as Cancel: the dialog stays shown and no termination is requested.
        QTest::keyClick(s.form2.distributionFileEdit, Qt::Key_Escape);
        QVERIFY(s.form2.isVisible());
        QVERIFY(!s.vars.TerminateRequested);
    }

    // Return on a focused button clicks it, as Space does.
    void returnClicksTheFocusedButton_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("OK") << QStringLiteral("Button2");
        QTest::newRow("cancel") << QStringLiteral("Button3");
        QTest::newRow("browse") << QStringLiteral("Button1");
    }

    void returnClicksTheFocusedButton() {
        QFETCH(QString, button);
        Scene s;
        s.form2.distributionFileEdit->setText(QString::fromStdString(s.Exe()));
        // The dialog must be the active window before focus can settle on a button, which QTRY
        // then waits for.
        QApplication::setActiveWindow(&s.form2);
        QVERIFY(QTest::qWaitForWindowActive(&s.form2));
        auto *pressed = s.form2.findChild<QPushButton *>(button);
        QVERIFY(pressed != nullptr);
        pressed->setFocus();
        QTRY_VERIFY(pressed->hasFocus());
        QTest::keyClick(pressed, Qt::Key_Return);
        // Each button is checked by its own effect: OK accepts, Cancel requests termination, and
        // browse makes one save request.
        if (button == QStringLiteral("Button2")) QVERIFY(s.vars.SettingsAccepted);
        if (button == QStringLiteral("Button3")) QVERIFY(s.vars.TerminateRequested);
        if (button == QStringLiteral("Button1")) QCOMPARE(s.dialogs.saveRequests.size(), 1u);
    }

    void enterPressesNoButton() {
        Scene s;
        s.form2.distributionFileEdit->setText(QString::fromStdString(s.Exe()));
        // Return in the edit presses no button: nothing is accepted and no save dialog is
        // requested.
        QTest::keyClick(s.form2.distributionFileEdit, Qt::Key_Return);
        QVERIFY(s.form2.isVisible());
        QVERIFY(!s.vars.SettingsAccepted);
        QVERIFY(s.dialogs.saveRequests.empty());
    }
};

FORGE_WINDOW_TEST_MAIN(SettingsDialogTest)
#include "settings_dialog_test.moc"
