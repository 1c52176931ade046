// Recording entries with OK through the real authoring window: the blob in
// the data file (BMP or JPEG, scrambled), the six lines, the log, the
// counters and the phase afterwards; and every failure leaving the package,
// the counters and the corners exactly as they were, so OK can be pressed
// again.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <unistd.h>

#include "package/data_file.h"
#include "package/scramble.h"
#include "platform/bitmap.h"
#include "platform/int_text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image_control.h"
#include "platform/ui/simple_status_bar.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support_ui/helper_checks.h"
#include "tests/zelforge/authoring_scene.h"
#include "zelforge/core/texts.h"

using namespace zelforge;
using forge_test::AuthoringScene;
using forge_test::FileBytes;

namespace {

uint32_t Le32(const std::string &b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
           static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

uint32_t Le16(const std::string &b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}

// The last n lines of the control list.
std::vector<std::string> LastLines(const AuthoringVars &vars, int n) {
    std::vector<std::string> lines;
    for (int i = vars.ControlList.Count() - n; i < vars.ControlList.Count(); ++i) lines.push_back(vars.ControlList[i]);
    return lines;
}

std::vector<std::string> AllLines(const AuthoringVars &vars) { return LastLines(vars, vars.ControlList.Count()); }

// Entry k's blob as the data file holds it, descrambled with the key of the
// old picture's width.
std::string PlainBlob(const AuthoringScene &s, int k, int oldWidth) {
    const int32_t offset = platform::StrToInt(s.vars.ControlList[6 * k + 4]);
    const int32_t length = platform::StrToInt(s.vars.ControlList[6 * k + 5]);
    std::string blob = FileBytes(s.PackageFile("zelfin.dat")).substr(static_cast<size_t>(offset), static_cast<size_t>(length));
    if (static_cast<int32_t>(blob.size()) != length) return std::string();
    package::ScrambleBlob(reinterpret_cast<uint8_t *>(blob.data()), blob.size(), package::ScrambleKey(oldWidth));
    return blob;
}

// A 24-bit BMP must hold exactly the w x h rectangle of the update image at
// (x, y): checked field by field, then pixel by pixel, bottom row first.
[[nodiscard]] bool ExpectBmpOf(const std::string &bmp, const QImage &update, int x, int y, int w, int h) {
    const uint32_t rowSize = (static_cast<uint32_t>(w) * 24 + 31) / 32 * 4;
    HELPER_VERIFY(bmp.size() >= 54);
    HELPER_COMPARE(bmp.substr(0, 2), std::string("BM"));
    HELPER_COMPARE(Le32(bmp, 2), static_cast<uint32_t>(bmp.size()));
    HELPER_COMPARE(Le32(bmp, 6), 0u);
    HELPER_COMPARE(Le32(bmp, 10), 54u);
    HELPER_COMPARE(Le32(bmp, 14), 40u);
    HELPER_COMPARE(Le32(bmp, 18), static_cast<uint32_t>(w));
    HELPER_COMPARE(Le32(bmp, 22), static_cast<uint32_t>(h));
    HELPER_COMPARE(Le16(bmp, 26), 1u);
    HELPER_COMPARE(Le16(bmp, 28), 24u);
    HELPER_COMPARE(Le32(bmp, 30), 0u);
    HELPER_COMPARE(Le32(bmp, 34), rowSize * static_cast<uint32_t>(h));
    for (size_t at : {38u, 42u, 46u, 50u}) HELPER_COMPARE(Le32(bmp, at), 0u);
    HELPER_COMPARE(bmp.size(), 54 + static_cast<size_t>(rowSize) * static_cast<size_t>(h));
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const size_t at = 54 + static_cast<size_t>(h - 1 - row) * rowSize + static_cast<size_t>(col) * 3;
            const uint32_t stored = static_cast<uint8_t>(bmp[at + 2]) << 16 | static_cast<uint8_t>(bmp[at + 1]) << 8 |
                                    static_cast<uint8_t>(bmp[at]);
            if (stored != (update.pixel(x + col, y + row) & 0xFFFFFFu))
                HELPER_FAIL(qPrintable(QStringLiteral("pixel %1,%2 of the rectangle differs").arg(col).arg(row)));
        }
    return true;
}

// The window right after an entry was recorded.
[[nodiscard]] bool ExpectEntryRecorded(const AuthoringScene &s, int w, int h) {
    const TForm1 &f = *s.form1;
    HELPER_COMPARE(s.vars.AuthoringState, AuthoringMode::Selecting);
    HELPER_VERIFY(!f.shownImage->Holder().HasPicture());
    HELPER_VERIFY(!f.okButton->isEnabled());
    HELPER_VERIFY(!f.pasteAction->isEnabled());
    HELPER_VERIFY(!f.acceptDrops());
    HELPER_COMPARE(f.instructionLine->SimpleText(), QString::fromUtf8(texts::kNextFileText));
    HELPER_COMPARE(s.form1->updateImage->Holder().Width(), w);
    HELPER_COMPARE(s.form1->updateImage->Holder().Height(), h);
    HELPER_COMPARE(s.vars.RecordedWidth, w);
    HELPER_COMPARE(s.vars.RecordedHeight, h);
    // The working file is gone; only the data file was there before.
    HELPER_COMPARE(s.PackageNames(), std::vector<std::string>{"zelfin.dat"});
    return true;
}

QString LastLogLine(const AuthoringScene &s) { return s.form1->logView->toPlainText().split(QLatin1Char('\n')).last(); }

std::string Size(const std::string &path) { return std::to_string(FileBytes(path).size()); }

// Everything a failed OK must leave as it was.
struct Observed {
    std::string data;
    std::vector<std::string> lines;
    int32_t entry, offset, x1, y1, x2, y2;
    AuthoringMode mode;
    bool ok;
    QString log;
    std::vector<uint32_t> shown, clean;
    std::vector<std::string> names;

    static std::vector<uint32_t> Pixels(const platform::PictureHolder &h) {
        const NvBitmap *b = h.Picture();
        if (b == nullptr) return {};
        return std::vector<uint32_t>(b->pixels, b->pixels + static_cast<size_t>(b->width) * b->height);
    }

    explicit Observed(const AuthoringScene &s)
        : data(FileBytes(s.PackageFile("zelfin.dat"))), lines(AllLines(s.vars)), entry(s.vars.EntryNumber),
          offset(s.vars.DataOffset), x1(s.vars.X1), y1(s.vars.Y1), x2(s.vars.X2), y2(s.vars.Y2),
          mode(s.vars.AuthoringState), ok(s.form1->okButton->isEnabled()), log(s.form1->logView->toPlainText()),
          shown(Pixels(s.form1->shownImage->Holder())), clean(Pixels(s.form1->updateImage->Holder())),
          names(s.PackageNames()) {}
};

[[nodiscard]] bool ExpectUnchanged(const Observed &before, const AuthoringScene &s) {
    const Observed now(s);
    HELPER_COMPARE(now.data, before.data);
    HELPER_COMPARE(now.lines, before.lines);
    HELPER_COMPARE(now.entry, before.entry);
    HELPER_COMPARE(now.offset, before.offset);
    HELPER_COMPARE(now.x1, before.x1);
    HELPER_COMPARE(now.y1, before.y1);
    HELPER_COMPARE(now.x2, before.x2);
    HELPER_COMPARE(now.y2, before.y2);
    HELPER_COMPARE(now.mode, AuthoringMode::Marking);
    HELPER_VERIFY(now.ok);
    HELPER_COMPARE(now.log, before.log);
    HELPER_VERIFY(now.shown == before.shown);
    HELPER_VERIFY(now.clean == before.clean);
    HELPER_COMPARE(now.names, before.names);
    return true;
}

[[nodiscard]] bool ExpectOneMessage(const AuthoringScene &s, const QString &text, const QString &caption) {
    HELPER_COMPARE(s.dialogs.messages.size(), 1u);
    HELPER_COMPARE(s.dialogs.messages[0].text, text);
    HELPER_COMPARE(s.dialogs.messages[0].caption, caption);
    HELPER_COMPARE(s.dialogs.messages[0].flags, 16);
    return true;
}

// What goes wrong after the working file was written.
enum class LaterFailure {
    JpegHitsSizeLimit,
    LibraryLeavesNoWorkingFile,
    LibraryLeavesEmptyWorkingFile,
    DataFileHitsSizeLimit,
    DataFileWouldReach2GiB,
};

}  // namespace
Q_DECLARE_METATYPE(LaterFailure)
namespace {

// The library's re-encoding is part of the cases that break it.
bool RecordsAsJpeg(LaterFailure f) {
    return f == LaterFailure::JpegHitsSizeLimit || f == LaterFailure::LibraryLeavesNoWorkingFile ||
           f == LaterFailure::LibraryLeavesEmptyWorkingFile;
}

const QString kError = QStringLiteral("ｴﾗｰ");
const QString kNotRecorded = QString::fromUtf8(texts::kNotRecordedSuffix);

// Stand-ins for the library's JPEG save that claim success.
int32_t SaveLeavesNothing(int32_t, const char *path) { return ::unlink(path) == 0 ? 1 : 0; }
int32_t SaveLeavesEmptyFile(int32_t, const char *path) { return ::truncate(path, 0) == 0 ? 1 : 0; }

}  // namespace

class RecordingTest : public QObject {
    Q_OBJECT
private slots:
    void bmpEntries() {
        AuthoringScene s;
        const QImage first = forge_test::PhotoImage(64, 48, 11);
        QVERIFY(s.StartMarking("old.jpg", first));
        s.Mark({10, 20}, {11, 21});
        QVERIFY(s.form1->okButton->isEnabled());
        s.Ok();
        QVERIFY(s.dialogs.messages.empty());
        QCOMPARE(LastLogLine(s), QStringLiteral("1:old.jpgを追加"));
        QCOMPARE(LastLines(s.vars, 6),
                 (std::vector<std::string>{"old.jpg", Size(s.work.File("old.jpg")), "10", "20", "0", "58"}));
        QCOMPARE(s.vars.ControlList.Count(), 12);
        const std::string smallest = PlainBlob(s, 1, 64);
        QCOMPARE(smallest.size(), 58u);
        QVERIFY(ExpectBmpOf(smallest, first, 10, 20, 1, 1));
        QVERIFY(ExpectEntryRecorded(s, 1, 1));
        QCOMPARE(s.vars.EntryNumber, 2);
        QCOMPARE(s.vars.DataOffset, 58);

        // The second entry starts where the first ended. Its top-left marker
        // lies on the rectangle's first row and column, and the bottom-right
        // click lands on the picture's last column and row, which stay out.
        const QImage second = forge_test::PhotoImage(300, 40, 12);
        QVERIFY(s.StartMarking("wide.jpg", second));
        s.Mark({5, 6}, {299, 39});
        s.Ok();
        QVERIFY(s.dialogs.messages.empty());
        QCOMPARE(LastLogLine(s), QStringLiteral("2:wide.jpgを追加"));
        const int length = 54 + 884 * 33;
        QCOMPARE(LastLines(s.vars, 6), (std::vector<std::string>{"wide.jpg", Size(s.work.File("wide.jpg")), "5", "6",
                                                                 "58", std::to_string(length)}));
        QVERIFY(ExpectBmpOf(PlainBlob(s, 2, 300), second, 5, 6, 294, 33));
        QCOMPARE(FileBytes(s.PackageFile("zelfin.dat")).size(), static_cast<size_t>(58 + length));
        QCOMPARE(s.vars.DataOffset, 58 + length);
        QCOMPARE(s.vars.EntryNumber, 3);
        QVERIFY(ExpectEntryRecorded(s, 294, 33));
    }

    // Return on the focused OK records the entry as a click does.
    void returnOnTheFocusedOkRecords() {
        AuthoringScene s;
        QVERIFY(s.StartMarking("old.jpg", forge_test::PhotoImage(64, 48, 11)));
        s.Mark({10, 20}, {30, 40});
        QApplication::setActiveWindow(s.form1.get());
        QVERIFY(QTest::qWaitForWindowActive(s.form1.get()));
        s.form1->okButton->setFocus();
        QTRY_VERIFY(s.form1->okButton->hasFocus());
        QTest::keyClick(s.form1->okButton, Qt::Key_Return);
        QCOMPARE(s.vars.EntryNumber, 2);
        QVERIFY(ExpectEntryRecorded(s, 20, 20));
    }

    // The blob is the image library's JPEG of the rectangle at the
    // difference quality: byte for byte what the library makes of that BMP.
    void jpegEntry() {
        AuthoringScene s;
        s.RecordAsJpeg(80);
        const QImage update = forge_test::PhotoImage(64, 48, 13);
        QVERIFY(s.StartMarking("old.jpg", update));
        s.Mark({8, 4}, {40, 30});
        s.Ok();
        QVERIFY(s.dialogs.messages.empty());
        const std::string jpeg = PlainBlob(s, 1, 64);
        QCOMPARE(jpeg.substr(0, 2), std::string("\xFF\xD8"));
        const testsupport::JpegInfo info = testsupport::ReadJpegInfo(std::vector<uint8_t>(jpeg.begin(), jpeg.end()));
        QCOMPARE(info.width, 32);
        QCOMPARE(info.height, 26);

        testsupport::TempDir scratch;
        platform::BitmapPtr rect(platform::AllocBitmap(32, 26));
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 32; ++x) rect->pixels[y * 32 + x] = update.pixel(8 + x, 4 + y) & 0xFFFFFFu;
        platform::SaveBmp24ToFile(*rect, scratch.File("rect.bmp"));
        platform::BitmapPtr loaded(s.gra.LoadPicture(scratch.File("rect.bmp"), 0));
        QVERIFY(s.gra.SaveAsJpeg(80, scratch.File("rect.jpg")));
        QVERIFY(jpeg == FileBytes(scratch.File("rect.jpg")));
        QCOMPARE(LastLines(s.vars, 6)[5], std::to_string(jpeg.size()));
        QVERIFY(ExpectEntryRecorded(s, 32, 26));
    }

    // A "temp" of the author's in the package folder, and a symbolic link
    // under the next free name, are neither replaced, followed nor deleted.
    void workingFileNeverTakesTheAuthorsFiles() {
        AuthoringScene s;
        testsupport::WriteFile(s.PackageFile("temp"), std::string("the author's own notes"));
        QCOMPARE(::symlink(s.work.File("elsewhere").c_str(), s.PackageFile("temp-1").c_str()), 0);
        for (bool jpeg : {false, true}) {
            if (jpeg) s.RecordAsJpeg(70);
            QVERIFY(s.StartMarking(jpeg ? "other.jpg" : "old.jpg", forge_test::PhotoImage(64, 48, 14)));
            s.Mark({1, 2}, {30, 40});
            s.Ok();
            QVERIFY(s.dialogs.messages.empty());
            QCOMPARE(s.vars.AuthoringState, AuthoringMode::Selecting);
            QCOMPARE(FileBytes(s.PackageFile("temp")), std::string("the author's own notes"));
            QVERIFY(!testsupport::FileExists(s.work.File("elsewhere")));
            QCOMPARE(s.PackageNames(), (std::vector<std::string>{"temp", "temp-1", "zelfin.dat"}));
        }
        QCOMPARE(s.vars.EntryNumber, 3);
    }

    // The working file cannot be created or written: the platform's own
    // report for a file it cannot create.
    void workingFileFails_data() {
        QTest::addColumn<bool>("folderIsAFile");
        QTest::newRow("package folder replaced by a file") << true;
        QTest::newRow("file-size limit") << false;
    }

    void workingFileFails() {
        QFETCH(bool, folderIsAFile);
        AuthoringScene s;
        const QImage update = forge_test::PhotoImage(64, 48, 15);
        QVERIFY(s.StartMarking("old.jpg", update));
        s.Mark({10, 20}, {40, 30});
        const Observed before(s);
        const std::string folder = s.package.substr(0, s.package.size() - 1);
        if (folderIsAFile) {
            std::filesystem::rename(folder, folder + "-away");
            testsupport::WriteFile(folder, std::string("in the folder's place"));
            s.Ok();
            std::filesystem::remove(folder);
            std::filesystem::rename(folder + "-away", folder);
        } else {
            testsupport::FileSizeLimit limit(20);
            s.Ok();
        }
        QVERIFY(ExpectOneMessage(s, QString::fromStdString("ﾌｧｲﾙ " + s.package + "temp を作成できません."),
                         platform::ApplicationTitle(QCoreApplication::applicationFilePath())));
        QVERIFY(ExpectUnchanged(before, s));

        s.Ok();
        QCOMPARE(s.dialogs.messages.size(), 1u);
        QCOMPARE(LastLogLine(s), QStringLiteral("1:old.jpgを追加"));
        QCOMPARE(LastLines(s.vars, 6)[4], std::string("0"));
        QVERIFY(ExpectBmpOf(PlainBlob(s, 1, 64), update, 10, 20, 30, 10));
        QVERIFY(ExpectEntryRecorded(s, 30, 10));
    }

    // Failures after the working file was written: the message, then
    // nothing changed; once the cause is gone, OK records the same entry.
    void laterStepsFail_data() {
        QTest::addColumn<LaterFailure>("failure");
        QTest::newRow("JPEG re-encoding hits the size limit") << LaterFailure::JpegHitsSizeLimit;
        QTest::newRow("library leaves no working file") << LaterFailure::LibraryLeavesNoWorkingFile;
        QTest::newRow("library leaves an empty working file") << LaterFailure::LibraryLeavesEmptyWorkingFile;
        QTest::newRow("data file hits the size limit") << LaterFailure::DataFileHitsSizeLimit;
        QTest::newRow("data file would reach 2 GiB") << LaterFailure::DataFileWouldReach2GiB;
    }

    void laterStepsFail() {
        QFETCH(LaterFailure, failure);
        AuthoringScene s;
        // An entry already in, so that cutting back has something to keep.
        QVERIFY(s.StartMarking("other.jpg", forge_test::PhotoImage(64, 48, 16)));
        s.Mark({0, 0}, {20, 20});
        s.Ok();
        const int32_t firstLength = 54 + 60 * 20;
        QCOMPARE(s.vars.DataOffset, firstLength);

        if (RecordsAsJpeg(failure)) s.RecordAsJpeg(90);
        const QImage update = forge_test::PhotoImage(64, 48, 17);
        QVERIFY(s.StartMarking("old.jpg", update));
        s.Mark({10, 20}, {11, 21});
        const Observed before(s);
        const std::string workingFile = s.package + "temp";
        const std::string dataFile = s.package + "zelfin.dat";
        QString expected;
        switch (failure) {
        case LaterFailure::JpegHitsSizeLimit: {
            // The 58-byte BMP fits, its JPEG (headers alone exceed 100
            // bytes) does not; the data file is not reached.
            testsupport::FileSizeLimit limit(100);
            s.Ok();
            expected = QString::fromUtf8(texts::kJpegNotMade) + kNotRecorded;
            break;
        }
        case LaterFailure::LibraryLeavesNoWorkingFile:
        case LaterFailure::LibraryLeavesEmptyWorkingFile: {
            const auto realSave = s.gra.NViewLibSaveAsJPG;
            s.gra.NViewLibSaveAsJPG =
                failure == LaterFailure::LibraryLeavesNoWorkingFile ? SaveLeavesNothing : SaveLeavesEmptyFile;
            s.Ok();
            s.gra.NViewLibSaveAsJPG = realSave;
            expected = QString::fromStdString("ﾌｧｲﾙ " + workingFile + " を読めません。") + kNotRecorded;
            break;
        }
        case LaterFailure::DataFileHitsSizeLimit: {
            // The working file fits; the data file cannot take all 58 bytes.
            testsupport::FileSizeLimit limit(firstLength + 30);
            s.Ok();
            expected = QString::fromStdString("ﾌｧｲﾙ " + dataFile + " に書き込めません。") + kNotRecorded;
            break;
        }
        case LaterFailure::DataFileWouldReach2GiB: {
            // As if the data file already held all but 57 bytes of 2 GiB - 1.
            s.vars.DataOffset = static_cast<int32_t>(package::kMaxDataFileSize - 57);
            s.Ok();
            expected = QString::fromStdString(dataFile + " が2GB以上になるため、この矩形は記録できません。");
            break;
        }
        }
        QVERIFY(ExpectOneMessage(s, expected, kError));
        if (failure == LaterFailure::DataFileWouldReach2GiB) {
            QCOMPARE(s.vars.DataOffset, static_cast<int32_t>(package::kMaxDataFileSize - 57));
            // One byte more room and the entry fits exactly below 2 GiB.
            s.vars.DataOffset = static_cast<int32_t>(package::kMaxDataFileSize - 58);
            s.Ok();
            QCOMPARE(s.dialogs.messages.size(), 1u);
            QCOMPARE(s.vars.DataOffset, static_cast<int32_t>(package::kMaxDataFileSize));
            return;
        }
        QVERIFY(ExpectUnchanged(before, s));

        s.Ok();
        QCOMPARE(s.dialogs.messages.size(), 1u);
        QCOMPARE(LastLogLine(s), QStringLiteral("2:old.jpgを追加"));
        QCOMPARE(LastLines(s.vars, 6)[4], std::to_string(firstLength));
        const std::string blob = PlainBlob(s, 2, 64);
        QCOMPARE(LastLines(s.vars, 6)[5], std::to_string(blob.size()));
        QCOMPARE(FileBytes(dataFile).size(), static_cast<size_t>(firstLength) + blob.size());
        if (RecordsAsJpeg(failure))
            QCOMPARE(blob.substr(0, 2), std::string("\xFF\xD8"));
        else
            QVERIFY(ExpectBmpOf(blob, update, 10, 20, 1, 1));
        QVERIFY(ExpectEntryRecorded(s, 1, 1));
    }
};

FORGE_WINDOW_TEST_MAIN(RecordingTest)
#include "recording_test.moc"
