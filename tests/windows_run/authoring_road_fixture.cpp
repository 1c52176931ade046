// The pictures for the Windows authoring tool's road under Wine, and the
// check of the package it makes. Written apart from the authoring core: the
// pictures go through libjpeg itself, the package is read byte by byte.
//
//   authoring_road_fixture pictures DIR
//       DIR/表紙.jpg (the old JPEG, 200 x 150; 表 has the trail byte 0x5C in
//       code page 932), DIR/update.bmp (the old picture decoded, with a
//       rectangle painted over), DIR/wrong.bmp (one pixel wider), and in the
//       sub-folder DIR/大判/ the old JPEG 大判.jpg (800 x 600, larger than
//       the image area) and its update image as update.png. Prints the two
//       painted rectangles: "X Y W H X Y W H".
//   authoring_road_fixture check SET PKG_DIR OLD_JPEG X Y W H PROMPT DIST_FILE EXX DLL
//       zelfin.ini byte for byte (six header lines, six per entry, CR LF,
//       code page 932), the one blob descrambled and decoded against the
//       update image of SET ("small" or "big", made again from OLD_JPEG;
//       "small-jpeg" for rectangles recorded as JPEG, compared within a
//       JPEG's error) at the entry's rectangle, the distribution file a byte copy of the
//       Windows applier EXX but for its filled seal (which must match the
//       members), zelfin.result listing the old file, NVIEWLIB.DLL a copy of DLL. The entry's
//       rectangle must be (X, Y, W, H); with X written "~X" it must only
//       cover that rectangle (detected rectangles have margins).
// Exit status 0 when everything holds; otherwise each failure on stderr and 1.
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "package/content_sums.h"
#include "package/scramble.h"
#include "package/seal.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/picture.h"
#include "tests/support/png_gif_files.h"

namespace {

using testsupport::Picture;

struct Rect {
    int x, y, w, h;
};

struct PictureSet {
    int width, height;
    uint32_t seed;
    Rect changed;
};
// The small one fits the image area; the big one needs its scroll bars.
constexpr PictureSet kSmall{200, 150, 11, {40, 30, 60, 50}};
constexpr PictureSet kBig{800, 600, 12, {300, 200, 120, 90}};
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

Picture UpdatePicture(const std::vector<uint8_t> &oldJpeg, const Rect &r) {
    Picture picture = testsupport::DecodeJpeg(oldJpeg);
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            // A fine pattern inside, so that a shifted or flipped copy shows.
            picture.at(x, y) = ((x + y) % 7 == 0) ? testsupport::Rgb(255, 255, 0) : kChangedColour;
    return picture;
}

std::vector<uint8_t> OldJpeg(const PictureSet &set) {
    const Picture old = testsupport::MakePhotoLike(set.width, set.height, set.seed);
    return testsupport::EncodeJpeg(old, 90, testsupport::Subsampling::k420);
}

std::vector<uint8_t> Png(const Picture &picture) {
    testsupport::PngLayout layout;
    layout.width = picture.width;
    layout.height = picture.height;
    layout.colourType = 2;  // RGB
    for (uint32_t p : picture.pixels)
        for (int channel : {testsupport::RedOf(p), testsupport::GreenOf(p), testsupport::BlueOf(p)})
            layout.samples.push_back(static_cast<uint16_t>(channel));
    return testsupport::MakePng(layout);
}

int MakePictures(const std::string &dir) {
    const std::vector<uint8_t> small = OldJpeg(kSmall);
    testsupport::WriteFile(dir + "/表紙.jpg", small);
    const Picture update = UpdatePicture(small, kSmall.changed);
    testsupport::WriteFile(dir + "/update.bmp", testsupport::MakeBmp(update, testsupport::BmpLayout{}));
    Picture wider = testsupport::MakeSolid(kSmall.width + 1, kSmall.height, kChangedColour);
    testsupport::WriteFile(dir + "/wrong.bmp", testsupport::MakeBmp(wider, testsupport::BmpLayout{}));
    const std::vector<uint8_t> big = OldJpeg(kBig);
    std::filesystem::create_directories(std::filesystem::u8path(dir + "/大判"));
    testsupport::WriteFile(dir + "/大判/大判.jpg", big);
    testsupport::WriteFile(dir + "/大判/update.png", Png(UpdatePicture(big, kBig.changed)));
    for (const Rect &r : {kSmall.changed, kBig.changed}) std::printf("%d %d %d %d ", r.x, r.y, r.w, r.h);
    std::printf("\n");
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

// Mean absolute difference per channel of two pictures of one size.
double MeanDifference(const Picture &a, const Picture &b) {
    long total = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        total += std::abs(testsupport::RedOf(a.pixels[i]) - testsupport::RedOf(b.pixels[i])) +
                 std::abs(testsupport::GreenOf(a.pixels[i]) - testsupport::GreenOf(b.pixels[i])) +
                 std::abs(testsupport::BlueOf(a.pixels[i]) - testsupport::BlueOf(b.pixels[i]));
    return a.pixels.empty() ? 0.0 : static_cast<double>(total) / (3.0 * static_cast<double>(a.pixels.size()));
}

int Check(char **argv) {
    const PictureSet &set = std::strcmp(argv[0], "big") == 0 ? kBig : kSmall;
    // "small-jpeg": rectangles recorded as JPEG (差分をJPEGで作成).
    const bool jpegBlob = std::strcmp(argv[0], "small-jpeg") == 0;
    const std::string pkg = argv[1];
    const std::string oldPath = argv[2];
    const bool covering = argv[3][0] == '~';
    const Rect wanted{std::stoi(argv[3] + (covering ? 1 : 0)), std::stoi(argv[4]), std::stoi(argv[5]),
                      std::stoi(argv[6])};
    const std::string prompt = argv[7];
    const std::string distFile = argv[8];
    const std::string exx = argv[9];
    const std::string dll = argv[10];

    const std::vector<uint8_t> oldBytes = testsupport::ReadFile(oldPath);
    const std::vector<uint8_t> data = testsupport::ReadFile(pkg + "/zelfin.dat");
    const std::string oldName = oldPath.substr(oldPath.find_last_of('/') + 1);
    std::vector<uint8_t> blob = data;
    package::ScrambleBlob(blob.data(), blob.size(), package::ScrambleKey(set.width));
    Picture recorded;
    if (jpegBlob) {
        if (blob.size() < 4 || blob[0] != 0xFF || blob[1] != 0xD8) {
            Fail("the blob does not descramble to a JPEG file");
            return 1;
        }
        recorded = testsupport::DecodeJpeg(blob);
    } else if (!ReadBmp24(blob, recorded)) {
        Fail("the blob does not descramble to a 24-bit BMP");
        return 1;
    }
    // The entry's position: the rectangle asked for, or for a detected one
    // the position the package names, which must cover the painted one.
    const std::string ini = testsupport::ReadFileString(pkg + "/zelfin.ini");
    Rect entry = wanted;
    if (covering) {
        size_t at = 0;
        std::vector<std::string> lines;
        while (at < ini.size()) {
            const size_t end = ini.find("\r\n", at);
            if (end == std::string::npos) break;
            lines.push_back(ini.substr(at, end - at));
            at = end + 2;
        }
        if (lines.size() != 12) {
            Fail("zelfin.ini holds " + std::to_string(lines.size()) + " lines, not 12:\n" + ini);
            return 1;
        }
        entry = {std::atoi(lines[8].c_str()), std::atoi(lines[9].c_str()), recorded.width, recorded.height};
        if (entry.x > wanted.x || entry.y > wanted.y || entry.x + entry.w < wanted.x + wanted.w ||
            entry.y + entry.h < wanted.y + wanted.h)
            Fail("the detected rectangle " + std::to_string(entry.x) + "," + std::to_string(entry.y) + " " +
                 std::to_string(entry.w) + "x" + std::to_string(entry.h) + " misses the painted one");
    }
    const int x = entry.x, y = entry.y, w = entry.w, h = entry.h;
    std::string expected;
    for (const std::string &line :
         {Cp932(prompt), std::string("94"), std::string("1"), std::string("lossless"), std::string("none"),
          std::string("none"), Cp932(oldName), std::to_string(oldBytes.size()), std::to_string(x), std::to_string(y),
          std::string("0"), std::to_string(data.size())})
        expected += line + "\r\n";
    if (ini != expected) Fail("zelfin.ini differs from the expected bytes:\n" + ini + "\nexpected:\n" + expected);

    if (recorded.width != w || recorded.height != h) {
        Fail("the blob is " + std::to_string(recorded.width) + "x" + std::to_string(recorded.height));
    } else {
        const Picture update = UpdatePicture(oldBytes, set.changed);
        int differing = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (recorded.at(i, j) != update.at(x + i, y + j)) ++differing;
        if (jpegBlob) {
            // A JPEG of the rectangle is close to it, never exact: as close
            // as libjpeg's own JPEG of it at the difference quality (80,
            // 4:2:0) gets, with some room for another encoder's choices.
            Picture crop;
            crop.width = w;
            crop.height = h;
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) crop.pixels.push_back(update.at(x + i, y + j));
            const Picture reference =
                testsupport::DecodeJpeg(testsupport::EncodeJpeg(crop, 80, testsupport::Subsampling::k420));
            const double blobError = MeanDifference(recorded, crop);
            const double referenceError = MeanDifference(reference, crop);
            if (blobError > referenceError * 1.5 + 4.0)
                Fail("the JPEG blob is far from the update image: mean difference " + std::to_string(blobError) +
                     ", libjpeg's own " + std::to_string(referenceError));
        } else if (differing != 0) {
            Fail(std::to_string(differing) + " pixels of the blob differ from the update image");
        }
    }
    // A copy of the Windows applier but for its seal, which must vouch for
    // every member as they are now; the result list names the old file.
    std::vector<uint8_t> program = testsupport::ReadFile(distFile);
    const std::optional<size_t> at = package::FindSealBlock(program);
    package::Seal seal;
    if (!at || package::ReadSeal(program.data() + *at, seal) != package::SealState::Filled) {
        Fail("the distribution file has no filled seal");
    } else {
        if (package::CheckSeal(seal, pkg + "/").verdict != package::SealVerdict::Intact)
            Fail("the seal does not match the package's members");
        std::fill(program.begin() + static_cast<std::ptrdiff_t>(*at + package::kSealMagicSize),
                  program.begin() + static_cast<std::ptrdiff_t>(*at + package::kSealBlockSize), 0);
    }
    if (program != testsupport::ReadFile(exx)) Fail("the distribution file is not a copy of the Windows applier");
    const std::optional<package::ContentList> results =
        package::ParseContentList(testsupport::ReadFileString(pkg + "/zelfin.result"));
    if (!results || results->size() != 1) Fail("zelfin.result does not list the one old file");
    if (testsupport::ReadFile(pkg + "/NVIEWLIB.DLL") != testsupport::ReadFile(dll))
        Fail("NVIEWLIB.DLL is not a copy of the tool's");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "pictures") == 0) return MakePictures(argv[2]);
    if (argc == 13 && std::strcmp(argv[1], "check") == 0) return Check(argv + 2);
    std::fprintf(stderr, "usage: authoring_road_fixture pictures DIR | check SET PKG OLD X Y W H PROMPT DIST EXX DLL\n");
    return 64;
}
