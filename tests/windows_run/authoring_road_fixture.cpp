// The pictures for the Windows authoring tool's road under Wine, and the
// check of the package it makes. Written apart from the authoring core: the
// pictures go through libjpeg itself, the package is read byte by byte.
//
//   authoring_road_fixture pictures DIR
//       DIR/表紙.jpg (the old JPEG; 表 has the trail byte 0x5C in code page
//       932) and DIR/update.bmp, the old picture decoded with the rectangle
//       kChanged painted over, as the clipboard offers it.
//   authoring_road_fixture check PKG_DIR OLD_JPEG UPDATE_BMP X Y W H PROMPT DIST_FILE EXX DLL
//       zelfin.ini byte for byte (six header lines, six per entry, CR LF,
//       code page 932), the one blob descrambled and decoded against the
//       rectangle (X, Y, W, H) of the update image, the distribution file a
//       byte copy of the Windows applier EXX, NVIEWLIB.DLL a copy of DLL.
// Exit status 0 when everything holds; otherwise each failure on stderr and 1.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "package/scramble.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/picture.h"

namespace {

using testsupport::Picture;

constexpr int kOldWidth = 200;
constexpr int kOldHeight = 150;
// The painted rectangle: columns 40..99, rows 30..79.
constexpr int kChangedX = 40;
constexpr int kChangedY = 30;
constexpr int kChangedW = 60;
constexpr int kChangedH = 50;
// A colour the photo-like picture's neighbourhood does not have, so that the
// test can see on screen when the update image is shown.
constexpr uint32_t kChangedColour = testsupport::Rgb(0, 200, 255);

int failures = 0;

void Fail(const std::string &what) {
    std::fprintf(stderr, "authoring_road_fixture: %s\n", what.c_str());
    ++failures;
}

std::string Cp932(const std::string &utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string out(utf8.size() * 2 + 4, '\0');
    char *in = const_cast<char *>(utf8.data());
    size_t inLeft = utf8.size();
    char *to = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1)) {
        Fail("no code page 932 form: " + utf8);
        return {};
    }
    out.resize(out.size() - outLeft);
    return out;
}

Picture UpdatePicture(const std::vector<uint8_t> &oldJpeg) {
    Picture picture = testsupport::DecodeJpeg(oldJpeg);
    for (int y = kChangedY; y < kChangedY + kChangedH; ++y)
        for (int x = kChangedX; x < kChangedX + kChangedW; ++x)
            // A fine pattern inside, so that a shifted or flipped copy shows.
            picture.at(x, y) = ((x + y) % 7 == 0) ? testsupport::Rgb(255, 255, 0) : kChangedColour;
    return picture;
}

int MakePictures(const std::string &dir) {
    const Picture old = testsupport::MakePhotoLike(kOldWidth, kOldHeight, 11);
    const std::vector<uint8_t> jpeg = testsupport::EncodeJpeg(old, 90, testsupport::Subsampling::k420);
    testsupport::WriteFile(dir + "/表紙.jpg", jpeg);
    testsupport::WriteFile(dir + "/update.bmp", testsupport::MakeBmp(UpdatePicture(jpeg), testsupport::BmpLayout{}));
    std::printf("%d %d %d %d %d %d\n", kOldWidth, kOldHeight, kChangedX, kChangedY, kChangedW, kChangedH);
    return 0;
}

uint32_t U32(const std::vector<uint8_t> &b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A 24-bit bottom-up BMP, as the package's blobs are.
bool ReadBmp24(const std::vector<uint8_t> &b, Picture &out) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    const uint32_t offset = U32(b, 10);
    const int width = static_cast<int32_t>(U32(b, 18));
    const int height = static_cast<int32_t>(U32(b, 22));
    if (b[28] != 24 || width <= 0 || height <= 0) return false;
    const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    if (b.size() < offset + row * height) return false;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t *p = b.data() + offset + row * (height - 1 - y);
        for (int x = 0; x < width; ++x) out.at(x, y) = testsupport::Rgb(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
    }
    return true;
}

int Check(char **argv) {
    const std::string pkg = argv[0];
    const std::string oldPath = argv[1];
    const std::string updatePath = argv[2];
    const int x = std::stoi(argv[3]), y = std::stoi(argv[4]), w = std::stoi(argv[5]), h = std::stoi(argv[6]);
    const std::string prompt = argv[7];
    const std::string distFile = argv[8];
    const std::string exx = argv[9];
    const std::string dll = argv[10];

    const std::vector<uint8_t> oldBytes = testsupport::ReadFile(oldPath);
    const std::vector<uint8_t> data = testsupport::ReadFile(pkg + "/zelfin.dat");
    const std::string oldName = oldPath.substr(oldPath.find_last_of('/') + 1);
    std::string expected;
    for (const std::string &line :
         {Cp932(prompt), std::string("94"), std::string("1"), std::string("none"), std::string("none"),
          std::string("none"), Cp932(oldName), std::to_string(oldBytes.size()), std::to_string(x), std::to_string(y),
          std::string("0"), std::to_string(data.size())})
        expected += line + "\r\n";
    const std::string ini = testsupport::ReadFileString(pkg + "/zelfin.ini");
    if (ini != expected) Fail("zelfin.ini differs from the expected bytes:\n" + ini + "\nexpected:\n" + expected);

    std::vector<uint8_t> blob = data;
    package::ScrambleBlob(blob.data(), blob.size(), package::ScrambleKey(kOldWidth));
    Picture recorded;
    if (!ReadBmp24(blob, recorded)) {
        Fail("the blob does not descramble to a 24-bit BMP");
    } else if (recorded.width != w || recorded.height != h) {
        Fail("the blob is " + std::to_string(recorded.width) + "x" + std::to_string(recorded.height));
    } else {
        Picture update;
        if (!ReadBmp24(testsupport::ReadFile(updatePath), update)) Fail("update.bmp unreadable");
        int differing = 0;
        for (int j = 0; j < h && !update.pixels.empty(); ++j)
            for (int i = 0; i < w; ++i)
                if (recorded.at(i, j) != update.at(x + i, y + j)) ++differing;
        if (differing != 0) Fail(std::to_string(differing) + " pixels of the blob differ from the update image");
    }
    if (testsupport::ReadFile(distFile) != testsupport::ReadFile(exx))
        Fail("the distribution file is not a copy of the Windows applier");
    if (testsupport::ReadFile(pkg + "/NVIEWLIB.DLL") != testsupport::ReadFile(dll))
        Fail("NVIEWLIB.DLL is not a copy of the tool's");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "pictures") == 0) return MakePictures(argv[2]);
    if (argc == 13 && std::strcmp(argv[1], "check") == 0) return Check(argv + 2);
    std::fprintf(stderr, "usage: authoring_road_fixture pictures DIR | check PKG OLD UPDATE X Y W H PROMPT DIST EXX DLL\n");
    return 64;
}
