// "差分を検出(&D)" in the real authoring window: enabled only while an update
// image is marked; one rectangle marked as if clicked; several listed in the
// log and recorded one after the other with OK; none found told through the
// message seam with nothing marked.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "package/package_files.h"
#include "platform/ui/file_list_box.h"
#include "platform/ui/image_control.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/zelforge/authoring_scene.h"
#include "tests/zelforge/detection_pictures.h"

using forge_test::AuthoringScene;
using forge_test::ImageOf;
using testsupport::Picture;
using testsupport::Rgb;
using zelforge::ChangeRect;

namespace {

// An old JPEG "d.jpg" in the scene's folder; its pixels as the library decodes them.
Picture AddOld(AuthoringScene &s) {
    testsupport::WriteFile(s.work.File("d.jpg"),
                           testsupport::EncodeJpeg(testsupport::MakePhotoLike(200, 150, 31), 90,
                                                   testsupport::Subsampling::k420));
    platform::BitmapPtr decoded(s.gra.DecodePicture(s.work.File("d.jpg")));
    s.form1->fileList->SetDirectory(QString::fromStdString(s.work.path()));
    return forge_test::FromBitmap(*decoded);
}

bool Covers(const AuthoringScene &s, const ChangeRect &edit) {
    return s.vars.X1 <= edit.x && s.vars.Y1 <= edit.y && s.vars.X2 >= edit.x + edit.width &&
           s.vars.Y2 >= edit.y + edit.height;
}

uint32_t ShownPixel(AuthoringScene &s, int x, int y);

// The rectangle the corners mark now.
ChangeRect Marked(const AuthoringScene &s) {
    return {s.vars.X1, s.vars.Y1, s.vars.X2 - s.vars.X1, s.vars.Y2 - s.vars.Y1};
}

// The outline's colour two pixels outside every side of rect that lies
// within the picture, and the rectangle's own middle pixels untouched. At
// least one side must be inside: a test that checks nothing cannot pass.
bool Outlined(AuthoringScene &s, const ChangeRect &rect, const Picture &update) {
    const uint32_t yellow = 0xFFFF00;
    const int right = rect.x + rect.width - 1, bottom = rect.y + rect.height - 1;
    const int midX = rect.x + rect.width / 2, midY = rect.y + rect.height / 2;
    const std::pair<int, int> sides[] = {{rect.x - 2, midY}, {right + 2, midY}, {midX, rect.y - 2}, {midX, bottom + 2}};
    int checked = 0;
    for (const auto &[x, y] : sides) {
        if (x < 0 || y < 0 || x >= update.width || y >= update.height) continue;
        if (ShownPixel(s, x, y) != yellow) return false;
        ++checked;
    }
    return checked > 0 && ShownPixel(s, midX, midY) == update.at(midX, midY);
}

uint32_t ShownPixel(AuthoringScene &s, int x, int y) {
    const NvBitmap *shown = s.form1->shownImage->Holder().Picture();
    return shown->pixels[static_cast<size_t>(y) * shown->width + x] & 0xFFFFFF;
}

}  // namespace

class DetectWindowTest : public QObject {
    Q_OBJECT
private slots:
    void enabledOnlyWhileMarking() {
        AuthoringScene s;
        const Picture old = AddOld(s);
        QVERIFY(!s.form1->detectAction->isEnabled());
        QVERIFY(!s.form1->detectButton->isEnabled());
        QVERIFY(s.form1->fileList->SelectName(QStringLiteral("d.jpg")));
        QVERIFY(!s.form1->detectButton->isEnabled());
        QVERIFY(s.StartMarking("d.jpg", ImageOf(old)));
        QVERIFY(s.form1->detectAction->isEnabled());
        QVERIFY(s.form1->detectButton->isEnabled());
        QCOMPARE(s.form1->detectButton->objectName(), QStringLiteral("Button2"));
        QCOMPARE(s.form1->detectButton->text(), QStringLiteral("差分を検出(&D)"));
        // Just right of OK, on its row.
        QCOMPARE(s.form1->detectButton->y(), s.form1->okButton->y());
        QVERIFY(s.form1->detectButton->x() >= s.form1->okButton->x() + s.form1->okButton->width());
    }

    void oneRectangleIsMarkedAsIfClicked() {
        AuthoringScene s;
        Picture update = AddOld(s);
        const ChangeRect edit{50, 40, 30, 20};
        forge_test::Paint(update, edit, Rgb(0, 0, 255));
        QVERIFY(s.StartMarking("d.jpg", ImageOf(update)));
        s.form1->detectButton->click();
        QVERIFY(s.dialogs.messages.empty());
        QVERIFY(Covers(s, edit));
        QVERIFY(s.form1->okButton->isEnabled());
        // The top-left marker is drawn, the clean copy untouched.
        QCOMPARE(ShownPixel(s, s.vars.X1, s.vars.Y1), 0xFF0000u);
        QCOMPARE(ShownPixel(s, s.vars.X1 + 1, s.vars.Y1 + 1), update.at(s.vars.X1 + 1, s.vars.Y1 + 1));
        const int32_t x1 = s.vars.X1, y1 = s.vars.Y1;
        s.Ok();
        QCOMPARE(s.vars.ControlList.Count(), 12);
        QCOMPARE(QString::fromStdString(s.vars.ControlList[8]), QString::number(x1));
        QCOMPARE(QString::fromStdString(s.vars.ControlList[9]), QString::number(y1));
        QVERIFY(!s.form1->detectButton->isEnabled());
    }

    void severalAreListedAndRecordedOneAfterTheOther() {
        AuthoringScene s;
        Picture update = AddOld(s);
        const ChangeRect first{20, 20, 24, 16}, second{140, 100, 30, 30};
        forge_test::Paint(update, first, Rgb(255, 255, 0));
        forge_test::Paint(update, second, Rgb(0, 255, 0));
        QVERIFY(s.StartMarking("d.jpg", ImageOf(update)));
        const int logLines = s.form1->logView->blockCount();
        s.form1->detectAction->trigger();
        // A line saying how many, then one per rectangle with its size.
        QCOMPARE(s.form1->logView->blockCount(), logLines + 3);
        QVERIFY(s.form1->logView->toPlainText().contains(QStringLiteral("差分1: ")));
        QVERIFY(Covers(s, first));
        QVERIFY(s.form1->okButton->isEnabled());
        // The marked one is outlined on the shown picture, outside its pixels.
        const ChangeRect firstFound = Marked(s);
        QVERIFY(Outlined(s, firstFound, update));

        s.Ok();
        // The new picture stays: the second is marked on it at once.
        QCOMPARE(s.vars.AuthoringState, zelforge::AuthoringMode::Marking);
        QVERIFY(Covers(s, second));
        QVERIFY(s.form1->okButton->isEnabled());
        QCOMPARE(ShownPixel(s, second.x + 5, second.y + 5), update.at(second.x + 5, second.y + 5));
        // Only what is still to be recorded keeps its outline.
        QVERIFY(!Outlined(s, firstFound, update));
        QVERIFY(Outlined(s, Marked(s), update));
        s.Ok();
        QCOMPARE(s.vars.AuthoringState, zelforge::AuthoringMode::Selecting);
        // The log tells how many of the detected rectangles were recorded.
        QVERIFY(s.form1->logView->toPlainText().endsWith(QStringLiteral("2個の検出した矩形を記録しました")));
        QCOMPARE(s.vars.ControlList.Count(), 6 * 3);
        QCOMPARE(s.vars.ControlList[6], std::string("d.jpg"));
        QCOMPARE(s.vars.ControlList[12], std::string("d.jpg"));
        QVERIFY(!s.form1->okButton->isEnabled());
        QVERIFY(!s.form1->pasteAction->isEnabled());
    }

    void manualClicksStillMoveTheCorners() {
        AuthoringScene s;
        Picture update = AddOld(s);
        forge_test::Paint(update, {50, 40, 30, 20}, Rgb(0, 0, 255));
        QVERIFY(s.StartMarking("d.jpg", ImageOf(update)));
        s.form1->detectButton->click();
        const ChangeRect found = Marked(s);
        s.Mark(QPoint(10, 12), QPoint(120, 90));
        // A press draws the picture again from the clean copy: the outline
        // comes back with it.
        QVERIFY(Outlined(s, found, update));
        QCOMPARE(s.vars.X1, 10);
        QCOMPARE(s.vars.Y2, 90);
        QVERIFY(s.form1->okButton->isEnabled());
    }

    void noChangeIsToldAndNothingMarked() {
        AuthoringScene s;
        const Picture old = AddOld(s);
        QVERIFY(s.StartMarking("d.jpg", ImageOf(old)));
        s.form1->detectButton->click();
        QCOMPARE(s.dialogs.messages.size(), size_t{1});
        QCOMPARE(s.dialogs.messages.back().text, QStringLiteral("変更された箇所は見つかりませんでした。"));
        QCOMPARE(s.dialogs.messages.back().flags, 64);
        QCOMPARE(s.vars.X1, -1);
        QCOMPARE(s.vars.X2, -1);
        QVERIFY(!s.form1->okButton->isEnabled());
    }
};

QTEST_MAIN(DetectWindowTest)
#include "detect_window_test.moc"
