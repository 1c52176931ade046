// The program entry: the library check, the settings dialog first, and the
// authoring window only once the package was started.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "imagelib/gra.h"
#include "platform/ui/simple_status_bar.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"
#include "tests/support_ui/scripted_dialogs.h"
#include "tests/zelforge/forge_fixture.h"
#include "zelforge/qt/authoring_window.h"
#include "zelforge/qt/program.h"
#include "zelforge/qt/settings_dialog.h"

using namespace zelforge;

namespace {

// Watches the application while the program runs: notes every authoring
// window that is shown, and answers the settings dialog once it is modal.
class Watcher : public QObject {
public:
    // Called at most once for each settings dialog object, while that dialog is the active modal
    // widget.
    std::function<void(TForm2 &)> onSettings;
    // Called at most once for each authoring form object, the first time a poll finds it visible.
    std::function<void(TForm1 &)> onAuthoring;
    int settingsSeen = 0;
    int authoringShown = 0;
    // Set if any authoring window is visible when a settings dialog is first seen as modal. The
    // tests expect false: settings come before authoring.
    bool authoringVisibleDuringSettings = false;

    // The filter sits on the whole application, so every widget's Show event reaches eventFilter.
    // The 10 ms timer keeps firing inside a modal dialog's own event loop, which lets Poll answer
    // dialogs while the program blocks in them.
    Watcher() {
        qApp->installEventFilter(this);
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
    }
    // Removes the application-wide filter, so no later event reaches this destroyed watcher.
    ~Watcher() override { qApp->removeEventFilter(this); }

protected:
    // Counts every Show of an authoring form, so a form shown twice counts twice. Returning false
    // lets the event through unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && qobject_cast<TForm1 *>(watched) != nullptr) ++authoringShown;
        return false;
    }

private:
    // A newly modal settings dialog is handled first, and the poll returns; authoring forms are
    // only looked at on a later tick.
    void Poll() {
        auto *settings = qobject_cast<TForm2 *>(QApplication::activeModalWidget());
        if (settings != nullptr && !handled_.contains(settings)) {
            // Recorded before the callback runs, so a timer tick during the callback cannot handle
            // the same dialog again.
            handled_ << settings;
            ++settingsSeen;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<TForm1 *>(w) != nullptr && w->isVisible()) authoringVisibleDuringSettings = true;
            if (onSettings) onSettings(*settings);
            return;
        }
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<TForm1 *>(w);
            if (form != nullptr && form->isVisible() && !handled_.contains(form)) {
                handled_ << form;
                if (onAuthoring) onAuthoring(*form);
            }
        }
    }

    QTimer timer_;
    // Objects already passed to a callback, compared only by address.
    QList<QObject *> handled_;
};

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    // An empty tool folder means the library is not found. RunZelforge then shows one message with
    // zero flags and returns 0, with no settings dialog, no authoring window and nothing written
    // to the working folder.
    void missingLibrary() {
        testsupport::TempDir work;
        testsupport::TempDir emptyToolFolder;
        forge_test::InFolder in(work.path());
        testsupport::ScriptedDialogs dialogs;
        Watcher watcher;
        // Closes a settings dialog if one appears, so a failing run does not hang waiting on it.
        watcher.onSettings = [](TForm2 &f) { f.close(); };
        Gra gra;
        QCOMPARE(RunZelforge(dialogs, gra, emptyToolFolder.path() + "/"), 0);
        QCOMPARE(dialogs.messages.size(), 1u);
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("NVIEWLIB.DLL?"));
        QCOMPARE(dialogs.messages[0].caption, QStringLiteral("?"));
        QCOMPARE(dialogs.messages[0].flags, 0);
        QCOMPARE(watcher.settingsSeen, 0);
        QCOMPARE(watcher.authoringShown, 0);
        QVERIFY(work.List().empty());
    }

    void settingsCancelled_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("cancel button") << false;
        QTest::newRow("close box") << true;
    }

    // Cancelling settings by either route returns 0 with no message, and an earlier zelfin.dat
    // survives byte for byte. The package is started only on OK.
    void settingsCancelled() {
        QFETCH(bool, closeBox);
        testsupport::TempDir work;
        testsupport::WriteFile(work.File("zelfin.dat"), std::string("an earlier package"));
        forge_test::InFolder in(work.path());
        testsupport::ScriptedDialogs dialogs;
        Watcher watcher;
        watcher.onSettings = [&](TForm2 &f) {
            // A name is entered, so cancelling starts nothing even when the dialog holds input.
            f.distributionFileEdit->setText(QStringLiteral("patch.exe"));
            if (closeBox)
                f.close();
            else
                QTest::mouseClick(f.cancelButton, Qt::LeftButton);
        };
        Gra gra;
        QCOMPARE(RunZelforge(dialogs, gra, forge_test::LibraryFolder()), 0);
        QCOMPARE(watcher.settingsSeen, 1);
        QVERIFY(!watcher.authoringVisibleDuringSettings);
        QCOMPARE(watcher.authoringShown, 0);
        QVERIFY(dialogs.messages.empty());
        QCOMPARE(work.List(), std::vector<std::string>{"zelfin.dat"});
        QCOMPARE(forge_test::FileBytes(work.File("zelfin.dat")), std::string("an earlier package"));
    }

    // OK starts the package and then shows one authoring window, centred, with the folder logged
    // and the first instruction on its status line.
    void settingsAcceptedShowsTheAuthoringWindow() {
        testsupport::TempDir work;
        forge_test::InFolder in(work.path());
        testsupport::ScriptedDialogs dialogs;
        Watcher watcher;
        watcher.onSettings = [&](TForm2 &f) {
            f.distributionFileEdit->setText(QString::fromStdString(work.File("patch.exe")));
            QTest::mouseClick(f.okButton, Qt::LeftButton);
        };
        QString caption, log, status;
        QPoint centreOffset;
        bool dataFileThere = false;
        // Everything is read while the window is open, because closing it deletes the data file.
        watcher.onAuthoring = [&](TForm1 &f) {
            caption = f.windowTitle();
            log = f.logView->toPlainText();
            status = f.instructionLine->SimpleText();
            // The offset between the frame centre and the centre of the available screen area. The
            // check allows up to 2 pixels for rounding.
            centreOffset = f.frameGeometry().center() - f.screen()->availableGeometry().center();
            dataFileThere = testsupport::FileExists(work.File("zelfin.dat"));
            f.close();
        };
        Gra gra;
        QCOMPARE(RunZelforge(dialogs, gra, forge_test::LibraryFolder()), 0);
        QCOMPARE(watcher.settingsSeen, 1);
        QVERIFY(!watcher.authoringVisibleDuringSettings);
        // Exactly one Show event: the authoring window is not shown twice.
        QCOMPARE(watcher.authoringShown, 1);
        QCOMPARE(caption, QStringLiteral("Zelforge"));
        QCOMPARE(log, QString::fromStdString("ﾌｫﾙﾀﾞ:" + work.path() + "/"));
        QCOMPARE(status, QStringLiteral("左上のﾌｧｲﾙﾘｽﾄから更新元のJPEGﾌｧｲﾙ(古いJPEG画像)を選びます"));
        QVERIFY2(centreOffset.manhattanLength() <= 2, "the authoring window is centred on the screen");
        QVERIFY(dataFileThere);
        // Closing the authoring window is a cancel: it asks first, and the
        // scripted Yes throws the data file away.
        QCOMPARE(dialogs.messages.size(), 1u);
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("ｷｬﾝｾﾙして終了?"));
        // After the scripted Yes, nothing is left in the working folder.
        QVERIFY(work.List().empty());
    }
};

FORGE_WINDOW_TEST_MAIN(StartupTest)
#include "startup_test.moc"
