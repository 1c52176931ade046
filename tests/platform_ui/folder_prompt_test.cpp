// The applier's folder question: the prompt text inside the dialog in full
// and in the caption, the start folder, folders only, a typed or pasted
// path confirmed with Return, cancel answering no folder; and the rule that
// turns a typed path into a folder.
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QWindow>
#include <QtTest>

#include "platform/ui/dialogs.h"
#include "platform/ui/folder_prompt_dialog.h"
#include "platform/ui/typed_folder.h"
#include "tests/platform_ui/modal_watch.h"

using platform::FolderPromptDialog;

namespace {

// A start folder holding a folder, a file and a hidden folder; removed with
// the object.
struct Tree {
    // dir is declared before root because members initialize in declaration order and root is
    // computed from dir.path().
    QTemporaryDir dir;
    QString root;
    Tree() : root(QDir::cleanPath(dir.path())) {
        QDir(root).mkpath(QStringLiteral("photos/2024"));
        QDir(root).mkpath(QStringLiteral("写真"));
        QDir(root).mkpath(QStringLiteral(".hidden"));
        QFile file(root + QStringLiteral("/a.jpg"));
        file.open(QIODevice::WriteOnly);
        // "linked" is a symbolic link to a folder, so the tree shows it as a folder, while
        // ".hidden" stays out of view.
        QFile::link(root + QStringLiteral("/photos"), root + QStringLiteral("/linked"));
    }
    QString Path(const QString &name) const { return root + QLatin1Char('/') + name; }
};

// Replaces what the edit holds as a user does: typed when it is plain ASCII
// (QTest types nothing else), pasted with Ctrl+V otherwise.
void Enter(QLineEdit *edit, const QString &text) {
    // The whole text is selected first, so typing or pasting replaces it and does not append.
    edit->selectAll();
    bool ascii = true;
    // Any character at or above 0x80 sends the text through the clipboard, and empty text takes
    // the paste path too.
    for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
    if (ascii && !text.isEmpty()) {
        QTest::keyClicks(edit, text);
    } else {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
}

QPushButton *OkButton(FolderPromptDialog &d) { return d.buttons->button(QDialogButtonBox::Ok); }

// The names the tree shows under folder, once it has read them.
QStringList ShownNames(FolderPromptDialog &d, const QString &folder) {
    auto *model = qobject_cast<QFileSystemModel *>(d.folderView->model());
    // rowCount covers only what the model has read so far, so callers repeat the check with
    // QTRY_COMPARE until it settles.
    const QModelIndex parent = model->index(folder);
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row) names << model->index(row, 0, parent).data().toString();
    names.sort();
    return names;
}

const QString kPrompt = QStringLiteral("更新するJPEGのフォルダを指定してください。");

}  // namespace

class FolderPromptTest : public QObject {
    Q_OBJECT
private slots:
    void promptInFull_data() {
        // The rows cover the designed prompt, lengths up to one that must scroll, a 300-character
        // line with no break point, markup that must stay text, the "[*]" window-modified
        // placeholder and a tab.
        QTest::addColumn<QString>("prompt");
        QTest::newRow("designed") << kPrompt;
        QString longJapanese;
        for (int i = 0; i < 12; ++i) longJapanese += kPrompt;
        QTest::newRow("long Japanese") << longJapanese;
        QString huge;
        for (int i = 0; i < 200; ++i) huge += kPrompt;
        QTest::newRow("huge, scrolls") << huge;
        QTest::newRow("long unbroken Latin") << QString(300, QLatin1Char('x'));
        QTest::newRow("markup stays text") << QStringLiteral("<b>太字</b> & <img src=x>");
        QTest::newRow("modified-mark placeholder") << QStringLiteral("[*] 選んでください [*][*]");
        QTest::newRow("tab") << QStringLiteral("ﾌｫﾙﾀﾞ\tを選ぶ");
    }

    void promptInFull() {
        QFETCH(QString, prompt);
        Tree tree;
        FolderPromptDialog d(prompt, tree.root);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));

        QCOMPARE(d.promptLabel->text(), prompt);
        QCOMPARE(d.promptLabel->textFormat(), Qt::PlainText);
        QVERIFY(d.promptLabel->wordWrap());
        QVERIFY(d.promptLabel->isVisible());
        // The caption as the window system receives it.
        QCOMPARE(d.windowHandle()->title(), prompt);
        // Above the folder tree.
        auto *area = qobject_cast<QScrollArea *>(d.promptLabel->parentWidget()->parentWidget());
        QVERIFY(area != nullptr);
        QVERIFY(area->geometry().bottom() < d.folderView->geometry().top());
        // Wrapped, not widening the dialog beyond the screen.
        QVERIFY(d.width() <= d.screen()->availableGeometry().width());
        // Nothing cut: up to a third of the screen the whole text is in view;
        // beyond, it scrolls.
        const int needed = d.promptLabel->heightForWidth(area->viewport()->width());
        QVERIFY(d.promptLabel->height() >= needed);
        // A third of the available height, for example 360 pixels on a 1080-pixel screen, is where
        // showing in full gives way to scrolling.
        if (needed <= d.screen()->availableGeometry().height() / 3) {
            QCOMPARE(area->viewport()->height(), d.promptLabel->height());
            QVERIFY(!area->verticalScrollBar()->isVisible());
        }
    }

    void shortPromptNeedsNoScrolling() {
        Tree tree;
        FolderPromptDialog d(kPrompt, tree.root);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *area = qobject_cast<QScrollArea *>(d.promptLabel->parentWidget()->parentWidget());
        QVERIFY(area != nullptr);
        // QTRY_VERIFY waits, because the layout can still change after the window is first
        // exposed.
        QTRY_VERIFY(area->viewport()->height() >= d.promptLabel->height());
        QVERIFY(!area->verticalScrollBar()->isVisible());
    }

    void startsInTheStartFolder() {
        Tree tree;
        FolderPromptDialog d(kPrompt, tree.Path(QStringLiteral("photos")));
        d.show();
        // An active window is needed before focus and selection can be checked.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(d.folderEdit->text(), tree.Path(QStringLiteral("photos")));
        QVERIFY(d.folderEdit->hasFocus());
        // The start folder is fully selected, so the first key typed replaces it.
        QCOMPARE(d.folderEdit->selectedText(), d.folderEdit->text());
        auto *model = qobject_cast<QFileSystemModel *>(d.folderView->model());
        QCOMPARE(model->filePath(d.folderView->currentIndex()), tree.Path(QStringLiteral("photos")));
        QVERIFY(OkButton(d)->isEnabled());
        QCOMPARE(d.ChosenFolder(), tree.Path(QStringLiteral("photos")));
    }

    // No folder holds the pictures: the question opens on the start folder,
    // its sub-folders in view, but Return must not answer with it.
    void nothingChosenWaitsForAChoice() {
        Tree tree;
        FolderPromptDialog d(kPrompt, tree.root, platform::FolderStart::NothingChosen);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto *model = qobject_cast<QFileSystemModel *>(d.folderView->model());
        QVERIFY(d.folderEdit->text().isEmpty());
        QVERIFY(!d.folderView->currentIndex().isValid());
        QVERIFY(d.folderView->selectionModel()->selectedIndexes().isEmpty());
        // The start folder is expanded so its sub-folders show, yet nothing is current or selected
        // and OK stays disabled.
        QVERIFY(d.folderView->isExpanded(model->index(tree.root)));
        QVERIFY(!OkButton(d)->isEnabled());
        QVERIFY(d.noteLabel->text().isEmpty());
        QTest::keyClick(d.folderEdit, Qt::Key_Return);
        // A Return with no folder is refused and the dialog stays open.
        QVERIFY(d.isVisible());
        // A folder picked in the tree becomes the answer.
        QTRY_VERIFY(model->index(tree.Path(QStringLiteral("photos"))).isValid());
        d.folderView->setCurrentIndex(model->index(tree.Path(QStringLiteral("photos"))));
        QCOMPARE(d.folderEdit->text(), tree.Path(QStringLiteral("photos")));
        QVERIFY(OkButton(d)->isEnabled());
        QTest::keyClick(d.folderEdit, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.ChosenFolder(), tree.Path(QStringLiteral("photos")));
    }

    void showsFoldersOnly() {
        Tree tree;
        FolderPromptDialog d(kPrompt, tree.root);
        d.show();
        // The plain file "a.jpg" and ".hidden" are left out; the link counts as a folder.
        QTRY_COMPARE(ShownNames(d, tree.root),
                     (QStringList{QStringLiteral("linked"), QStringLiteral("photos"), QStringLiteral("写真")}));
    }

    void japaneseButtons() {
        Tree tree;
        FolderPromptDialog d(kPrompt, tree.root);
        // No show is needed, because the button and label texts are set when the dialog is built.
        // The "&F" marks Alt+F as the edit's shortcut.
        QCOMPARE(OkButton(d)->text(), QStringLiteral("OK"));
        QCOMPARE(d.buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
        QCOMPARE(d.folderEditLabel->text(), QStringLiteral("ﾌｫﾙﾀﾞ(&F):"));
    }

    void choosingInTheTreeFillsTheEdit() {
        Tree tree;
        FolderPromptDialog d(kPrompt, tree.root);
        d.show();
        auto *model = qobject_cast<QFileSystemModel *>(d.folderView->model());
        QTRY_VERIFY(model->index(tree.Path(QStringLiteral("写真"))).isValid());
        d.folderView->setCurrentIndex(model->index(tree.Path(QStringLiteral("写真"))));
        QCOMPARE(d.folderEdit->text(), tree.Path(QStringLiteral("写真")));
        QCOMPARE(d.ChosenFolder(), tree.Path(QStringLiteral("写真")));
    }

    void typingAMissingFolderDisablesOk() {
        Tree tree;
        FolderPromptDialog d(kPrompt, tree.root);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.folderEdit->selectAll();
        QTest::keyClicks(d.folderEdit, tree.Path(QStringLiteral("nowhere")));
        QVERIFY(!OkButton(d)->isEnabled());
        QCOMPARE(d.noteLabel->text(), QStringLiteral("ﾌｫﾙﾀﾞがありません"));
        QTest::keyClick(d.folderEdit, Qt::Key_Return);
        QVERIFY(d.isVisible());
        // result is still Rejected, as no answer has been given yet.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // A file is no folder either.
        d.folderEdit->selectAll();
        QTest::keyClicks(d.folderEdit, tree.Path(QStringLiteral("a.jpg")));
        QVERIFY(!OkButton(d)->isEnabled());
        // Typing on to a folder enables OK and moves the tree there.
        d.folderEdit->selectAll();
        // Typing an existing folder enables OK, clears the note and makes that folder the tree's
        // current item.
        QTest::keyClicks(d.folderEdit, tree.Path(QStringLiteral("photos/2024")));
        QVERIFY(OkButton(d)->isEnabled());
        QVERIFY(d.noteLabel->text().isEmpty());
        auto *model = qobject_cast<QFileSystemModel *>(d.folderView->model());
        QCOMPARE(model->filePath(d.folderView->currentIndex()), tree.Path(QStringLiteral("photos/2024")));
        // The tree following the typing does not write back into the edit.
        QCOMPARE(d.folderEdit->text(), tree.Path(QStringLiteral("photos/2024")));
    }

    // Through the seam, as the applier asks: the path typed over the
    // selected start folder, then Return (what a user, and the end-to-end
    // script, does).
    void answers_data() {
        // '@' becomes the tree root. Each expected folder is cleaned after joining to the root, so
        // "." answers the root itself and ".." its parent.
        QTest::addColumn<QString>("typed");     // relative names are made absolute below
        QTest::addColumn<QString>("key");       // "Return", "Escape", "Cancel"
        QTest::addColumn<QString>("expected");  // relative to the tree; "" for no folder
        QTest::newRow("typed absolute, Return") << "@/photos/2024" << "Return" << "photos/2024";
        QTest::newRow("typed relative, Return") << "写真" << "Return" << "写真";
        QTest::newRow("parent typed, Return") << ".." << "Return" << "..";
        // Typing nothing keeps the selected start folder, so Return answers the root.
        QTest::newRow("start folder kept, Return") << "" << "Return" << ".";
        QTest::newRow("Escape") << "@/photos" << "Escape" << "";
        QTest::newRow("Cancel button") << "@/photos" << "Cancel" << "";
        QTest::newRow("missing then Escape") << "@/none" << "Escape" << "";
    }

    void answers() {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Tree tree;
        typed.replace(QLatin1Char('@'), tree.root);
        QString seenTitle;
        QString seenStart;
        uitest::WhenModalOf<FolderPromptDialog>([&](FolderPromptDialog *d) {
            seenTitle = d->windowTitle();
            seenStart = d->folderEdit->text();
            // With nothing typed the edit keeps the selected start folder.
            if (!typed.isEmpty()) Enter(d->folderEdit, typed);
            if (key == QLatin1String("Cancel"))
                QTest::mouseClick(d->buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            else if (key == QLatin1String("Return"))
                QTest::keyClick(d->folderEdit, Qt::Key_Return);
            else
                QTest::keyClick(d->folderEdit, Qt::Key_Escape);
            // A refused Return leaves the question open: then Escape.
            if (d->isVisible()) QTest::keyClick(d->folderEdit, Qt::Key_Escape);
        });
        platform::QtDialogs dialogs;
        const QString answer = dialogs.BrowseForFolder(nullptr, kPrompt, tree.root, platform::FolderStart::Chosen);
        QCOMPARE(seenTitle, kPrompt);
        QCOMPARE(seenStart, tree.root);
        // An empty expected folder means the answer must be the null QString that stands for no
        // folder.
        const QString want = expected.isEmpty() ? QString() : QDir::cleanPath(tree.Path(expected));
        QCOMPARE(answer, want);
    }

    void noStartFolderMeansTheProgramFolder() {
        QString seenStart;
        uitest::WhenModalOf<FolderPromptDialog>([&](FolderPromptDialog *d) {
            seenStart = d->folderEdit->text();
            d->reject();
        });
        platform::QtDialogs dialogs;
        QCOMPARE(dialogs.BrowseForFolder(nullptr, kPrompt, QString(), platform::FolderStart::Chosen), QString());
        // With no start folder given, the edit opens on the program's own folder.
        QCOMPARE(seenStart, QCoreApplication::applicationDirPath());
    }

    void typedFolder_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");  // "" for none; '@' stands for the tree
        QTest::newRow("absolute") << "@/photos" << "@/photos";
        QTest::newRow("absolute with final slash") << "@/photos/" << "@/photos";
        QTest::newRow("relative to the base") << "photos/2024" << "@/photos/2024";
        QTest::newRow("dot dot cleaned") << "photos/../写真" << "@/写真";
        // A link is answered as written and not resolved to its target. The hidden folder is
        // accepted when typed though the tree hides it, a file URL becomes its local path, and
        // surrounding blanks and a newline are trimmed.
        QTest::newRow("parent of the base") << ".." << "@/..";
        QTest::newRow("link kept as written") << "@/linked" << "@/linked";
        QTest::newRow("hidden folder typed") << ".hidden" << "@/.hidden";
        QTest::newRow("file URL") << "file://@/写真" << "@/写真";
        QTest::newRow("blanks around a paste") << "  @/photos \n" << "@/photos";
        QTest::newRow("home") << "~" << QDir::cleanPath(QDir::homePath());
        QTest::newRow("empty") << "" << "";
        // Empty text, a missing folder, a file and a non-file URL all resolve to no folder.
        QTest::newRow("missing") << "@/nowhere" << "";
        QTest::newRow("a file") << "@/a.jpg" << "";
        QTest::newRow("remote URL") << "http://example.invalid/x" << "";
    }

    void typedFolder() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        Tree tree;
        typed.replace(QLatin1Char('@'), tree.root);
        expected.replace(QLatin1Char('@'), tree.root);
        // Cleaning expected as the code under test does makes "@/.." compare as the root's parent.
        if (!expected.isEmpty()) expected = QDir::cleanPath(expected);
        QCOMPARE(platform::ResolveTypedFolder(typed, tree.root), expected);
    }

    void literalTitle() {
        // Each "[*]" is doubled, so the window shows it as written and not as a modified mark; a
        // title without one is unchanged.
        QCOMPARE(platform::LiteralWindowTitle(QStringLiteral("a[*]b")), QStringLiteral("a[*][*]b"));
        QCOMPARE(platform::LiteralWindowTitle(QStringLiteral("plain")), QStringLiteral("plain"));
    }
};

PLATFORM_UI_TEST_MAIN(FolderPromptTest)
#include "folder_prompt_test.moc"
