// Pictures of the two windows as the author first meets them, for the
// documentation: the settings dialog with its defaults, and the authoring
// window with an old JPEG chosen and its update image dropped on it.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "imagelib/gra.h"
#include "platform/ui/file_list_box.h"
#include "tests/support/temp_dir.h"
#include "tests/support_ui/helper_checks.h"
#include "tests/support_ui/scripted_dialogs.h"
#include "tests/zelforge/forge_fixture.h"
#include "zelforge/qt/authoring_window.h"
#include "zelforge/qt/settings_dialog.h"

using namespace zelforge;

namespace {

// At least this many distinct colours: a blank or single-colour grab means
// the window did not render.
bool LooksRendered(const QImage &image) {
    // Only every third pixel in each direction is sampled, which keeps the check cheap. The set
    // counts each colour once, so a flat background counts as one however large the grab is.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    // The count must be strictly more than eight, so nine distinct samples is the least that
    // passes.
    return colours.size() > 8;
}

// Returns a flag instead of failing on its own, so the caller's QVERIFY reports the failure inside
// the test slot. [[nodiscard]] stops a call from dropping that flag unnoticed.
[[nodiscard]] bool Save(const QImage &image, const char *name) {
    // mkpath also succeeds when the folder already exists, so a repeated run writes over the
    // earlier pictures.
    HELPER_VERIFY(QDir().mkpath(QStringLiteral(ZEL_SCREENSHOT_DIR)));
    // No format is passed, so QImage picks it from the name's .png suffix.
    HELPER_VERIFY(image.save(QStringLiteral(ZEL_SCREENSHOT_DIR "/") + QLatin1String(name)));
    return true;
}

}  // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    // Builds a sample folder of old JPEGs and one corrected copy, then shows and grabs the
    // settings dialog. It then accepts the dialog, drops the update image and grabs the authoring
    // window.
    void windows() {
        testsupport::TempDir work;
        const std::string sample = work.File("sample");
        QVERIFY(QDir().mkpath(QString::fromStdString(sample + "/corrected")));
        QVERIFY(QDir().mkpath(QString::fromStdString(sample + "/package")));
        forge_test::WriteJpeg(sample + "/garden.jpg", 560, 420, 23);
        forge_test::WriteJpeg(sample + "/harbour.jpg", 640, 480, 11);
        forge_test::WriteJpeg(sample + "/street.jpg", 480, 360, 37);
        // The corrected harbour.jpg is written with the same size and arguments as the old one in
        // the folder above, so the two match in dimensions.
        forge_test::WriteJpeg(sample + "/corrected/harbour.jpg", 640, 480, 11);
        forge_test::InFolder in(sample);

        testsupport::ScriptedDialogs dialogs;
        Gra gra;
        AuthoringVars vars;
        // form2 is given form1, so form1 is declared first; locals are destroyed in reverse order,
        // so form2 goes before the window it refers to.
        TForm1 form1(vars, dialogs, gra, forge_test::LibraryFolder());
        TForm2 form2(vars, dialogs, form1);
        // Only the distribution file is filled in, so OK passes while every other control keeps
        // the default the picture is meant to show.
        form2.distributionFileEdit->setText(QString::fromStdString(sample + "/package/patch.exe"));
        form2.show();
        // Grabbing before the window is exposed could give a blank image, which LooksRendered
        // would reject.
        QVERIFY(QTest::qWaitForWindowExposed(&form2));
        const QImage settings = form2.grab().toImage();
        QVERIFY(LooksRendered(settings));
        QVERIFY(Save(settings, "zelforge-settings.png"));

        QTest::mouseClick(form2.okButton, Qt::LeftButton);
        QVERIFY(vars.SettingsAccepted);
        form1.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form1));
        // Choosing the old harbour.jpg first lets the drop of the corrected file act as its
        // update, which moves the window into Marking.
        QVERIFY(form1.fileList->SelectName(QStringLiteral("harbour.jpg")));
        form1.WMDropFiles(sample + "/corrected/harbour.jpg");
        QCOMPARE(vars.AuthoringState, AuthoringMode::Marking);
        // QTRY polls until the image area has laid out the dropped picture and shows its vertical
        // scroll bar, so the grab catches the finished layout.
        QTRY_VERIFY(form1.imageArea->verticalScrollBar()->isVisible());
        const QImage authoring = form1.grab().toImage();
        QVERIFY(LooksRendered(authoring));
        QVERIFY(Save(authoring, "zelforge-authoring.png"));
        // No message box was raised anywhere along the way, so neither grab shows an error state.
        QVERIFY(dialogs.messages.empty());
    }
};

FORGE_WINDOW_TEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"
