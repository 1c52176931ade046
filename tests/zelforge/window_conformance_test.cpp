// Details of the authoring tool's windows a careful user trips over: the
// instruction line never widens the authoring window; activating the folder
// already shown, or choosing the drive already shown, changes nothing (the
// marking goes on); a focused up-down steps its edit on the arrow keys.
// Controls are found by their kind and texts, not by member names.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "platform/ui/directory_list_box.h"
#include "platform/ui/drive_combo_box.h"
#include "platform/ui/elided_line.h"
#include "platform/ui/file_list_box.h"
#include "platform/ui/simple_status_bar.h"
#include "platform/ui/up_down.h"
#include "tests/zelforge/authoring_scene.h"
#include "tests/zelforge/forge_fixture.h"
#include "zelforge/core/texts.h"

using namespace zelforge;

namespace {

constexpr int kDesignedWidth = 645;

template <typename T>
T *Only(QWidget *window) {
    const QList<T *> found = window->findChildren<T *>();
    return found.size() == 1 ? found.first() : nullptr;
}

// Lets posted layout requests reach the window (a top-level widget grows to
// its layout's minimum only then).
void SettleLayout() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// A desktop font of 11 points, with which the selection text is far wider
// than the designed window.
class DesktopFont {
public:
    DesktopFont() : saved_(QApplication::font()) {
        QFont font = saved_;
        font.setPointSize(11);
        QApplication::setFont(font);
    }
    ~DesktopFont() { QApplication::setFont(saved_); }

private:
    QFont saved_;
};

// The marking state and everything the intake shows for it.
struct MarkingView {
    AuthoringMode state;
    bool paste;
    QString selected;
    int listed;
    QString instruction;
    QString folder;
};

MarkingView Look(forge_test::AuthoringScene &s) {
    QWidget *w = s.form1.get();
    auto *files = Only<platform::FileListBox>(w);
    auto *status = Only<platform::SimpleStatusBar>(w);
    return {s.vars.AuthoringState,
            s.form1->pasteAction->isEnabled(),
            files->FileName(),
            files->count(),
            status->SimpleText(),
            Only<platform::DirectoryListBox>(w)->Directory()};
}

void ExpectSame(const MarkingView &before, const MarkingView &after) {
    QCOMPARE(after.state, AuthoringMode::Marking);
    QCOMPARE(after.state, before.state);
    QCOMPARE(after.paste, before.paste);
    QCOMPARE(after.selected, before.selected);
    QCOMPARE(after.listed, before.listed);
    QCOMPARE(after.instruction, before.instruction);
    QCOMPARE(after.folder, before.folder);
}

}  // namespace

class WindowConformanceTest : public QObject {
    Q_OBJECT
private slots:
    void instructionLineNeverWidensTheWindow_data() {
        QTest::addColumn<QString>("instruction");  // empty: the selection text the window sets itself
        QTest::newRow("selection text, 11-pt font") << QString();
        QTest::newRow("very long text") << QString(40, QChar(0x3042)) + QString(400, QLatin1Char('x'));
    }

    void instructionLineNeverWidensTheWindow() {
        QFETCH(QString, instruction);
        DesktopFont font;
        forge_test::AuthoringScene s;
        QWidget *window = s.form1.get();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        SettleLayout();
        QCOMPARE(window->width(), kDesignedWidth);

        auto *status = Only<platform::SimpleStatusBar>(window);
        QVERIFY(status != nullptr);
        if (instruction.isEmpty()) {
            QVERIFY(Only<platform::FileListBox>(window)->SelectName(QStringLiteral("old.jpg")));
            instruction = QString::fromUtf8(texts::kSelectionText);
        } else {
            status->SetSimpleText(instruction);
        }
        SettleLayout();
        QCOMPARE(status->SimpleText(), instruction);
        QCOMPARE(window->width(), kDesignedWidth);
        QVERIFY(window->minimumSizeHint().width() < kDesignedWidth);

        // What does not fit is cut with "…"; the whole text is the tool tip.
        auto *line = Only<platform::ElidedLine>(window);
        QVERIFY(line != nullptr);
        QVERIFY(line->ShownText().endsWith(QChar(0x2026)));
        QCOMPARE(line->toolTip(), instruction);

        // Narrower than the lists: the line follows, the window is not pushed.
        window->resize(300, window->height());
        SettleLayout();
        QCOMPARE(window->width(), 300);
    }

    void shortInstructionShownWhole() {
        forge_test::AuthoringScene s;
        QWidget *window = s.form1.get();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *status = Only<platform::SimpleStatusBar>(window);
        status->SetSimpleText(QStringLiteral("短い"));
        SettleLayout();
        auto *line = Only<platform::ElidedLine>(window);
        QCOMPARE(line->ShownText(), QStringLiteral("短い"));
        QVERIFY(line->toolTip().isEmpty());
    }

    // Marking goes on when nothing really changes. A picture added to the
    // folder meanwhile shows whether the file list was read again.
    void sameFolderOrDriveKeepsMarking_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter on the current folder") << "enter";
        QTest::newRow("double click on the current folder") << "double click";
        QTest::newRow("the drive shown, chosen in its list") << "drive";
    }

    void sameFolderOrDriveKeepsMarking() {
        QFETCH(QString, how);
        forge_test::AuthoringScene s;
        QWidget *window = s.form1.get();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(s.StartMarking("old.jpg", forge_test::PhotoImage(64, 48, 5)));
        const MarkingView before = Look(s);
        QCOMPARE(before.state, AuthoringMode::Marking);
        forge_test::WriteJpeg(s.work.File("added.jpg"), 16, 16, 6);

        auto *dirs = Only<platform::DirectoryListBox>(window);
        auto *drives = Only<platform::DriveComboBox>(window);
        QVERIFY(dirs != nullptr && drives != nullptr);
        QListWidgetItem *current = dirs->currentItem();
        QVERIFY(current != nullptr);
        QCOMPARE(platform::DirectoryListBox::ItemPath(current), before.folder);
        if (how == QLatin1String("enter")) {
            dirs->setFocus();
            QTest::keyClick(dirs, Qt::Key_Return);
        } else if (how == QLatin1String("double click")) {
            dirs->scrollToItem(current);
            const QPoint at = dirs->visualItemRect(current).center();
            QTest::mouseClick(dirs->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(dirs->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        } else {
            const int shown = drives->currentIndex();
            QVERIFY(shown >= 0);
            drives->showPopup();
            QAbstractItemView *popup = drives->view();
            QTRY_VERIFY(popup->isVisible());
            QCOMPARE(popup->currentIndex().row(), shown);
            // Return in the open list chooses its highlighted entry.
            QTest::keyClick(popup, Qt::Key_Return);
            QTRY_VERIFY(!popup->isVisible());
            QCOMPARE(drives->currentIndex(), shown);
        }
        ExpectSame(before, Look(s));
        QVERIFY(s.dialogs.messages.empty());
    }

    // The control: another folder does end the marking, so the rows above
    // see a real difference.
    void anotherFolderEndsMarking() {
        forge_test::AuthoringScene s;
        QVERIFY(QTest::qWaitForWindowExposed(s.form1.get()));
        QVERIFY(s.StartMarking("old.jpg", forge_test::PhotoImage(64, 48, 5)));
        auto *dirs = Only<platform::DirectoryListBox>(s.form1.get());
        QListWidgetItem *pkg = dirs->findItems(QStringLiteral("pkg"), Qt::MatchEndsWith).value(0);
        QVERIFY(pkg != nullptr);
        dirs->setCurrentItem(pkg);
        dirs->setFocus();
        QTest::keyClick(dirs, Qt::Key_Return);
        QCOMPARE(s.vars.AuthoringState, AuthoringMode::Selecting);
        QCOMPARE(Only<platform::SimpleStatusBar>(s.form1.get())->SimpleText(), QString::fromUtf8(texts::kStartText));
    }

    // The drive box follows the folder list, so "the drive shown" is always
    // the drive of the folder the author is in.
    void driveFollowsTheFolder() {
        forge_test::AuthoringScene s;
        auto *dirs = Only<platform::DirectoryListBox>(s.form1.get());
        auto *drives = Only<platform::DriveComboBox>(s.form1.get());
        QVERIFY(dirs->SetDirectory(QDir::homePath()));
        QCOMPARE(drives->Drive(), QDir::cleanPath(QDir::homePath()));
        QVERIFY(dirs->SetDirectory(QString::fromStdString(s.work.path())));
        QVERIFY(QString::fromStdString(s.work.path()).startsWith(drives->Drive()));
        QVERIFY(drives->Drive() != QDir::cleanPath(QDir::homePath()) ||
                QString::fromStdString(s.work.path()).startsWith(QDir::homePath()));
    }

    // Tab stops 7 and 10: the up-downs themselves, focused, step their edits.
    void focusedUpDownStepsOnArrowKeys_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Up") << "94" << int(Qt::Key_Up) << "95";
        QTest::newRow("Down") << "94" << int(Qt::Key_Down) << "93";
        QTest::newRow("Up at 100, no wrap") << "100" << int(Qt::Key_Up) << "100";
        QTest::newRow("Down at 1, no wrap") << "1" << int(Qt::Key_Down) << "1";
        QTest::newRow("Up from 094") << "094" << int(Qt::Key_Up) << "95";
        QTest::newRow("other keys do nothing") << "94" << int(Qt::Key_Right) << "94";
    }

    void focusedUpDownStepsOnArrowKeys() {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, expected);
        testsupport::TempDir work;
        forge_test::InFolder in(work.path());
        testsupport::ScriptedDialogs dialogs;
        Gra gra;
        AuthoringVars vars;
        TForm1 form1(vars, dialogs, gra, forge_test::LibraryFolder());
        TForm2 form2(vars, dialogs, form1);
        form2.show();
        QVERIFY(QTest::qWaitForWindowActive(&form2));
        // The second up-down works only with JPEG recording on.
        for (QCheckBox *box : form2.findChildren<QCheckBox *>())
            if (box->text() == QStringLiteral("差分をJPEGで作成　品質")) box->setChecked(true);

        const QList<platform::UpDown *> upDowns = form2.findChildren<platform::UpDown *>();
        QCOMPARE(upDowns.size(), 2);
        for (platform::UpDown *upDown : upDowns) {
            QLineEdit *edit = upDown->Associate();
            QVERIFY(edit != nullptr);
            QVERIFY(upDown->isEnabled());
            QVERIFY(upDown->focusPolicy() & Qt::TabFocus);
            edit->setText(start);
            upDown->setFocus(Qt::TabFocusReason);
            QVERIFY(upDown->hasFocus());
            QTest::keyClick(upDown, Qt::Key(key));
            QCOMPARE(edit->text(), expected);
            QVERIFY(upDown->hasFocus());
            // The focus shows: the arrows leave a rim for the focus frame.
            for (const QToolButton *arrow : upDown->findChildren<QToolButton *>())
                QVERIFY(upDown->rect().adjusted(1, 1, -1, -1).contains(arrow->geometry()));
        }
    }
};

FORGE_WINDOW_TEST_MAIN(WindowConformanceTest)
#include "window_conformance_test.moc"
