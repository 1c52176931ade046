// Pictures of the questions the programs ask, for the documentation, taken
// from the real dialogs under a non-Japanese locale: the applier's folder
// prompt, the authoring tool's save dialog and its two confirmations.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSet>
#include <QTreeView>
#include <QtTest>

#include "platform/ui/dialogs.h"
#include "platform/ui/folder_prompt_dialog.h"
#include "tests/platform_ui/modal_watch.h"
#include "zelforge/core/texts.h"

namespace {

// A blank or single-colour grab means the window did not render.
bool LooksRendered(const QImage &image) {
    // Every third pixel in each direction is sampled, and more than 8 distinct colours counts as
    // rendered.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    return colours.size() > 8;
}

void Save(QWidget *window, const char *name) {
    // QVERIFY in a void helper returns only from Save on failure; the caller still records the
    // failed check.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QImage image = window->grab().toImage();
    QVERIFY(LooksRendered(image));
    QVERIFY(QDir().mkpath(QStringLiteral(ZEL_SCREENSHOT_DIR)));
    // ZEL_SCREENSHOT_DIR is a string literal macro, so "/" joins it at compile time.
    QVERIFY(image.save(QStringLiteral(ZEL_SCREENSHOT_DIR "/") + QLatin1String(name)));
}

// A recipient's pictures with the package put inside them.
struct Pictures {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/recipient-XXXXXX")};
    // root is the "写真" folder inside the temporary folder, which gives the dialogs a non-ASCII
    // path to show.
    QString root = QDir::cleanPath(dir.path()) + QStringLiteral("/写真");
    Pictures() {
        for (const char *sub : {"2023", "2024", "patch"}) QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
        for (const char *name : {"patch.exe", "old.exe"}) {
            QFile file(root + QStringLiteral("/patch/") + QLatin1String(name));
            // Opening for writing creates an empty file, enough for the folder to show file
            // entries.
            file.open(QIODevice::WriteOnly);
        }
    }
};

}  // namespace

class DialogScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void folderPrompt() {
        Pictures pictures;
        bool grabbed = false;
        // The grabbed flag, checked after the dialog call returns, proves the callback ran on the
        // modal dialog.
        uitest::WhenModalOf<platform::FolderPromptDialog>([&](platform::FolderPromptDialog *d) {
            // Once the tree has read and sorted the folders around the start.
            const QModelIndex start = d->folderView->currentIndex();
            // The first row under the start folder's parent is "2023" only once the model has
            // loaded and sorted that folder.
            QTRY_COMPARE(d->folderView->model()->index(0, 0, start.parent()).data().toString(), QStringLiteral("2023"));
            Save(d, "zelfin-folder-prompt.png");
            grabbed = true;
            // Rejecting ends the modal run, so BrowseForFolder returns and the test goes on.
            d->reject();
        });
        platform::QtDialogs dialogs;
        dialogs.BrowseForFolder(nullptr, QStringLiteral("更新するJPEGのフォルダを指定してください。"),
                                pictures.root + QStringLiteral("/patch"), platform::FolderStart::Chosen);
        QVERIFY(grabbed);
    }

    void saveDialog() {
        Pictures pictures;
        bool grabbed = false;
        uitest::WhenModalOf<QFileDialog>([&](QFileDialog *d) {
            Save(d, "zelforge-save-dialog.png");
            grabbed = true;
            d->reject();
        });
        platform::SaveDialogRequest request;
        request.title = QStringLiteral("作成する配布ﾌｧｲﾙ");
        request.filter = QStringLiteral("配布ﾌｧｲﾙ(*.exe)");
        request.defaultSuffix = QStringLiteral("exe");
        request.initialPath = pictures.root + QStringLiteral("/patch/");
        platform::QtDialogs dialogs;
        dialogs.SaveFileName(nullptr, request);
        QVERIFY(grabbed);
    }

    // The authoring tool's two confirmations, with its own texts.
    void confirmations_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("file");
        // Each row pairs a confirmation text with its button flags, cast to int to fit the int
        // column, and the file name its picture is saved as.
        QTest::newRow("finish, 33") << QString::fromUtf8(zelforge::texts::kConfirmFinish)
                                    << int(platform::kMbOkCancelQuestion) << "zelforge-confirm-finish.png";
        QTest::newRow("cancel, 36") << QString::fromUtf8(zelforge::texts::kConfirmCancel)
                                    << int(platform::kMbYesNoQuestion) << "zelforge-confirm-cancel.png";
    }

    void confirmations() {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(QString, file);
        bool grabbed = false;
        uitest::WhenModalOf<QMessageBox>([&](QMessageBox *box) {
            // The Latin-1 bytes stay alive until Save returns, which is all the name pointer
            // needs.
            Save(box, file.toLatin1().constData());
            grabbed = true;
            // Escape closes the box, so MessageBox returns.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        platform::QtDialogs dialogs;
        dialogs.MessageBox(nullptr, text, QString::fromUtf8(zelforge::texts::kConfirmCaption), flags);
        QVERIFY(grabbed);
    }
};

PLATFORM_UI_TEST_MAIN(DialogScreenshotTest)
#include "dialog_screenshot_test.moc"
