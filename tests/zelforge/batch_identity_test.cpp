// A package made by the batch command and one made by hand through the real
// authoring window, marking the same rectangles on the same pictures with the
// same settings, are the same bytes.
#include <QApplication>
#include <QClipboard>
#include <QtTest>
#include <sys/stat.h>

#include "platform/ui/file_list_box.h"
#include "tests/support/file_util.h"
#include "tests/support/library_path.h"
#include "tests/zelforge/authoring_scene.h"
#include "tests/zelforge/detection_pictures.h"
#include "zelforge/batch/batch_run.h"
#include "zelforge/detection/change_detection.h"

using forge_test::AuthoringScene;
using forge_test::ImageOf;
using testsupport::Picture;
using testsupport::Rgb;

namespace {

struct Correction {
    std::string name;
    Picture old;
    void (*edit)(Picture &);
};

void TwoPatches(Picture &p) {
    forge_test::Paint(p, {20, 24, 40, 30}, Rgb(200, 30, 30));
    forge_test::Paint(p, {150, 100, 30, 20}, Rgb(30, 30, 200));
}
void OneStroke(Picture &p) { forge_test::WriteStrokes(p, {60, 40, 48, 12}); }

}  // namespace

class BatchIdentityTest : public QObject {
    Q_OBJECT
private slots:
    void batchAndWindowMakeTheSameBytes() {
        AuthoringScene s;
        s.RecordAsBmp();
        testsupport::TempDir corrected;
        std::vector<Correction> corrections{{"p.jpg", testsupport::MakePhotoLike(200, 150, 21), TwoPatches},
                                            {"q.jpg", forge_test::MakeGraphics(160, 120), OneStroke}};
        Gra gra;
        QVERIFY(gra.LoadFrom(testsupport::DistDir() + "/"));
        for (Correction &c : corrections) {
            testsupport::WriteFile(s.work.File(c.name), testsupport::EncodeJpeg(c.old, 90, testsupport::Subsampling::k420));
            platform::BitmapPtr decoded(gra.DecodePicture(s.work.File(c.name)));
            QVERIFY(decoded);
            c.old = forge_test::FromBitmap(*decoded);
        }
        s.form1->fileList->SetDirectory(QString::fromStdString(s.work.path()));

        // By hand: every detected rectangle marked with two clicks and OK.
        int entries = 0;
        for (const Correction &c : corrections) {
            Picture update = c.old;
            c.edit(update);
            const std::string newPath = corrected.File(c.name.substr(0, 1) + ".bmp");
            forge_test::SavePicture(update, {false, 0, testsupport::Subsampling::k444}, newPath);
            platform::BitmapPtr oldBitmap = forge_test::ToBitmap(c.old), newBitmap = forge_test::ToBitmap(update);
            const auto rects = zelforge::DetectChangesOfFile(gra, *oldBitmap, *newBitmap, newPath);
            QVERIFY(!rects.empty());
            for (const zelforge::ChangeRect &r : rects) {
                // Clicks land inside the picture: keep the fixtures' edits off the last column and row.
                QVERIFY(r.x + r.width < update.width && r.y + r.height < update.height);
                QVERIFY(s.StartMarking(c.name, ImageOf(update)));
                s.Mark(QPoint(r.x, r.y), QPoint(r.x + r.width, r.y + r.height));
                s.Ok();
                ++entries;
            }
        }
        QCOMPARE(entries, 3);
        s.form1->finishAction->trigger();
        QVERIFY(s.vars.PackageFinished);

        // The batch, over the same folders with the settings dialog's defaults
        // (the scene's old pictures without a corrected one are skipped).
        testsupport::TempDir batchPackage;
        const auto options = zelforge::ParseBatchOptions(
            {"--auto", s.work.path(), corrected.path(), batchPackage.File("patch")});
        QVERIFY(options.has_value());
        zelforge::BatchIo io;
        io.out = std::tmpfile();
        io.err = std::tmpfile();
        QCOMPARE(zelforge::RunBatch(*options, gra, testsupport::DistDir() + "/", "/", 2, io),
                 zelforge::BatchExit::PackageMade);
        std::fclose(io.out);
        std::fclose(io.err);

        for (const char *member : {"zelfin.dat", "zelfin.ini", "zelfin.sum", "NVIEWLIB.DLL", "patch"}) {
            qInfo("%s", member);
            QVERIFY(testsupport::ReadFile(s.PackageFile(member)) == testsupport::ReadFile(batchPackage.File(member)));
        }
    }
};

QTEST_MAIN(BatchIdentityTest)
#include "batch_identity_test.moc"
