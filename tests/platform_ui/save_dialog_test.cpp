// The settings dialog's save question (参照(&B)) as the real dialog: Japanese
// labels and buttons whatever the locale, the distribution-file filter shown
// as written and listing executables only (in any letter case), ".exe"
// added to a bare name, and the Japanese question before overwriting.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "platform/ui/dialogs.h"
#include "tests/platform_ui/modal_watch.h"

namespace {

// A temporary folder holding two executables that differ in letter case, a text file, a file that
// has ".exe" inside its name but ends in ".txt", and a subfolder. Each file is created empty by
// opening it for writing. root is declared after dir, so it is initialised from the folder that
// already exists.
struct Folder {
    QTemporaryDir dir;
    QString root = QDir::cleanPath(dir.path());
    Folder() {
        for (const char *name : {"old.exe", "SHOUT.EXE", "notes.txt", "patch.exe.txt"}) {
            QFile file(root + QLatin1Char('/') + QLatin1String(name));
            file.open(QIODevice::WriteOnly);
        }
        QDir(root).mkdir(QStringLiteral("sub"));
    }
};

// confirmOverwrite is needed by the overwrite test, and defaultSuffix is what turns a bare "patch"
// into "patch.exe".
platform::SaveDialogRequest Request(const QString &initialPath) {
    platform::SaveDialogRequest request;
    request.title = QStringLiteral("作成する配布ﾌｧｲﾙ");
    request.filter = QStringLiteral("配布ﾌｧｲﾙ(*.exe)");
    request.defaultSuffix = QStringLiteral("exe");
    request.initialPath = initialPath;
    request.confirmOverwrite = true;
    return request;
}

// Reads the names under the list view's root index, which is the folder being shown. The list is
// empty when the dialog has no child "listView". After sorting, "SHOUT.EXE" comes before "old.exe"
// because capital letters have lower code points.
QStringList ListedNames(QFileDialog *dialog) {
    auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    QStringList names;
    if (view == nullptr) return names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    names.sort();
    return names;
}

// Returns a visible "<no name>" marker instead of an empty string, so a missing label fails its
// comparison with a readable value.
QString TextOf(QWidget *parent, const char *objectName) {
    if (auto *label = parent->findChild<QLabel *>(QLatin1String(objectName))) return label->text();
    return QStringLiteral("<no %1>").arg(QLatin1String(objectName));
}

// Types name into the dialog's file name field and presses Return.
void Confirm(QFileDialog *dialog, const QString &name) {
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    // Selects first, so the typed text replaces any name already in the field.
    edit->selectAll();
    // Any character of 0x80 or above, such as those in "修正", sends the name through the clipboard.
    bool ascii = true;
    for (QChar c : name) ascii = ascii && c.unicode() < 0x80;
    // QTest types ASCII only: anything else is pasted, as a user may.
    if (ascii) {
        QTest::keyClicks(edit, name);
    } else {
        QGuiApplication::clipboard()->setText(name);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    // Return accepts the name; when the file already exists, it brings up the overwrite question
    // instead.
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

class SaveDialogTest : public QObject {
    Q_OBJECT
private slots:
    void japaneseAndFiltered() {
        Folder folder;
        QString title, fileNameLabel, fileTypeLabel, lookInLabel, filterShown;
        QStringList buttons, listed;
        bool native = true;
        // Records the dialog, then rejects it, so SaveFileName returns an empty string.
        uitest::WhenModalOf<QFileDialog>([&](QFileDialog *d) {
            title = d->windowTitle();
            // Only Qt's own widget dialog has the named children read below, so the dialog must
            // not be native.
            native = !d->testOption(QFileDialog::DontUseNativeDialog);
            fileNameLabel = TextOf(d, "fileNameLabel");
            fileTypeLabel = TextOf(d, "fileTypeLabel");
            lookInLabel = TextOf(d, "lookInLabel");
            if (auto *types = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
                filterShown = types->currentText();
            if (auto *box = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
                for (QAbstractButton *b : box->buttons()) buttons << b->text();
            buttons.sort();
            // QTRY_VERIFY keeps processing events until the list fills, because the list is filled
            // after the dialog appears; three is the number of entries the filter should leave.
            QTRY_VERIFY(ListedNames(d).size() >= 3);
            listed = ListedNames(d);
            d->reject();
        });
        platform::QtDialogs dialogs;
        // The initial path is the folder itself, ending in '/'.
        QCOMPARE(dialogs.SaveFileName(nullptr, Request(folder.root + QLatin1Char('/'))), QString());

        QCOMPARE(title, QStringLiteral("作成する配布ﾌｧｲﾙ"));
        QVERIFY(!native);
        QCOMPARE(fileNameLabel, QStringLiteral("ファイル名(&N):"));
        QCOMPARE(fileTypeLabel, QStringLiteral("ファイルの種類:"));
        QCOMPARE(lookInLabel, QStringLiteral("アドレス:"));
        QCOMPARE(buttons, (QStringList{QStringLiteral("キャンセル"), QStringLiteral("保存(&S)")}));
        QCOMPARE(filterShown, QStringLiteral("配布ﾌｧｲﾙ(*.exe)"));
        // notes.txt and patch.exe.txt are left out while SHOUT.EXE is listed: the filter matches
        // the final extension in any letter case, and folders still appear.
        QCOMPARE(listed, (QStringList{QStringLiteral("SHOUT.EXE"), QStringLiteral("old.exe"), QStringLiteral("sub")}));
    }

    void confirmedNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");  // in the folder
        // The expected name is relative to the folder; the test prefixes the folder path before
        // comparing.
        QTest::newRow("bare name gets .exe") << "patch" << "patch.exe";
        QTest::newRow("with .exe kept") << "fix.exe" << "fix.exe";
        QTest::newRow("Japanese name") << "修正" << "修正.exe";
    }

    void confirmedNames() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        Folder folder;
        uitest::WhenModalOf<QFileDialog>([&](QFileDialog *d) { Confirm(d, typed); });
        platform::QtDialogs dialogs;
        QCOMPARE(dialogs.SaveFileName(nullptr, Request(folder.root + QLatin1Char('/'))),
                 folder.root + QLatin1Char('/') + expected);
    }

    void overwriteAskedInJapanese_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("はい replaces") << true;
        QTest::newRow("いいえ goes back") << false;
    }

    void overwriteAskedInJapanese() {
        QFETCH(bool, replace);
        Folder folder;
        QString question;
        QStringList buttons;
        // The inner watch is set up before Confirm presses Return, so it is already polling when
        // the question starts its own loop inside the save dialog's loop.
        uitest::WhenModalOf<QFileDialog>([&](QFileDialog *d) {
            // The overwrite question runs inside the save dialog's loop.
            uitest::WhenModalOf<QMessageBox>([&](QMessageBox *box) {
                question = box->text();
                for (QAbstractButton *b : box->buttons()) buttons << b->text();
                buttons.sort();
                QTest::mouseClick(box->button(replace ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
            });
            // "old" gets the default suffix and becomes old.exe, which the folder already holds,
            // so the question appears.
            Confirm(d, QStringLiteral("old"));
            // After いいえ the save dialog stays open, and rejecting it makes SaveFileName return
            // empty; after はい it has already closed.
            if (d->isVisible()) d->reject();
        });
        platform::QtDialogs dialogs;
        const QString answer = dialogs.SaveFileName(nullptr, Request(folder.root + QLatin1Char('/')));
        QCOMPARE(question, QStringLiteral("old.exe は既に存在します。\n置き換えますか?"));
        QCOMPARE(buttons, (QStringList{QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}));
        QCOMPARE(answer, replace ? folder.root + QStringLiteral("/old.exe") : QString());
    }
};

PLATFORM_UI_TEST_MAIN(SaveDialogTest)
#include "save_dialog_test.moc"
