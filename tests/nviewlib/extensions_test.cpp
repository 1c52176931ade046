// The library's two extensions: NViewLibLoadRetained hands out the picture
// the next save writes, to be drawn on in place; NViewLibLoadMemory decodes
// a whole file held in memory without touching the library's state.
#include <gtest/gtest.h>

#include "tests/nviewlib/library_test.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"

namespace nvtest {
namespace {

using testsupport::BmpLayout;
using testsupport::MakeBmp;
using testsupport::MakePhotoLike;
using testsupport::Picture;
using Bytes = std::vector<uint8_t>;

class Extensions : public LibraryTest {
protected:
    NvBitmap *LoadRetained(const std::string &path, int32_t flag = 0) const {
        return lib.Raw().NViewLibLoadRetained(path.c_str(), flag);
    }
    Bitmap LoadMemory(const Bytes &bytes) const {
        return Bitmap(lib.Raw().NViewLibLoadMemory(bytes.data(), static_cast<int64_t>(bytes.size())));
    }
    // What a save at quality 100, 4:4:4, gives back: close to the source.
    Picture SavedAndDecoded() const {
        const std::string out = dir.File("out.jpg");
        EXPECT_EQ(lib.Save(100, out), 1);
        return testsupport::DecodeJpeg(testsupport::ReadFile(out));
    }
};

Picture Painted(Picture picture, int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) picture.at(x, y) = colour;
    return picture;
}

TEST_F(Extensions, RetainedPictureIsTheLoadedOneAndSavesAsDrawn) {
    const Picture source = MakePhotoLike(96, 64, 1);
    NvBitmap *retained = LoadRetained(Put("a.bmp", MakeBmp(source, BmpLayout{})));
    ASSERT_NE(retained, nullptr);
    EXPECT_TRUE(SamePicture(source, ToPicture(*retained)));
    for (int y = 16; y < 48; ++y)
        for (int x = 24; x < 72; ++x) retained->pixels[y * 96 + x] = 0x00C02040;
    EXPECT_TRUE(SamePicture(Painted(source, 24, 16, 48, 32, 0x00C02040), SavedAndDecoded(), 6));
}

// Frames of different sizes in turn: the reused memory never shows a
// previous picture's pixels or size.
TEST_F(Extensions, RetainedPicturesOfChangingSizes) {
    const int sides[][2] = {{200, 150}, {40, 30}, {200, 150}, {300, 10}, {12, 400}, {40, 30}};
    uint32_t seed = 10;
    for (const auto &side : sides) {
        const Picture source = MakePhotoLike(side[0], side[1], ++seed);
        NvBitmap *retained = LoadRetained(Put("p" + std::to_string(seed) + ".bmp", MakeBmp(source, BmpLayout{})));
        ASSERT_NE(retained, nullptr);
        EXPECT_TRUE(SamePicture(source, ToPicture(*retained))) << side[0] << "x" << side[1];
        EXPECT_TRUE(SamePicture(source, SavedAndDecoded(), 6)) << side[0] << "x" << side[1];
    }
}

// A load that fails, by either way, leaves the drawn picture to be saved.
TEST_F(Extensions, FailedLoadKeepsTheDrawnPicture) {
    const Picture source = MakePhotoLike(64, 48, 2);
    NvBitmap *retained = LoadRetained(Put("a.bmp", MakeBmp(source, BmpLayout{})));
    ASSERT_NE(retained, nullptr);
    retained->pixels[0] = 0x00FFFFFF;
    Bytes truncated = testsupport::EncodeJpeg(MakePhotoLike(64, 48, 3), 90, testsupport::Subsampling::k420);
    truncated.resize(truncated.size() / 2);
    EXPECT_EQ(LoadRetained(Put("cut.jpg", truncated)), nullptr);
    EXPECT_EQ(LoadRetained(dir.File("missing.jpg")), nullptr);
    EXPECT_EQ(lib.Load(dir.File("missing.jpg")), nullptr);
    Picture expected = source;
    expected.at(0, 0) = 0x00FFFFFF;
    EXPECT_TRUE(SamePicture(expected, SavedAndDecoded(), 8));
}

// The metadata rules are those of NViewLibLoad: the same bytes either way.
TEST_F(Extensions, RetainedLoadKeepsMetadataLikeLoad) {
    testsupport::JpegWriteOptions options;
    options.markers.push_back({0xE1, {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0}});
    options.icc = Bytes(300, 0x33);
    const Bytes old = testsupport::EncodeJpeg(MakePhotoLike(80, 60, 4), options);
    const std::string viaLoad = Put("load.jpg", old);
    const std::string viaRetained = Put("retained.jpg", old);
    ASSERT_TRUE(lib.Load(viaLoad, 1));
    ASSERT_EQ(lib.Save(94, viaLoad), 1);
    ASSERT_NE(LoadRetained(viaRetained, 1), nullptr);
    ASSERT_EQ(lib.Save(94, viaRetained), 1);
    const Bytes a = testsupport::ReadFile(viaLoad), b = testsupport::ReadFile(viaRetained);
    EXPECT_EQ(a, b);
    EXPECT_EQ(testsupport::ReadJpegInfo(b).icc, options.icc);
}

struct MemoryCase {
    const char *name;
    Bytes (*make)(const Picture &);
    int tolerance;
};

void PrintTo(const MemoryCase &c, std::ostream *os) { *os << c.name; }

const MemoryCase kMemoryCases[] = {
    {"Bmp24", [](const Picture &p) { return MakeBmp(p, BmpLayout{}); }, 0},
    {"Bmp32", [](const Picture &p) { return MakeBmp(p, BmpLayout{32}); }, 0},
    {"Jpeg", [](const Picture &p) { return testsupport::EncodeJpeg(p, 94, testsupport::Subsampling::k444); }, 0},
};

class MemoryLoad : public Extensions, public ::testing::WithParamInterface<MemoryCase> {};

// The same pixels as the file loaded by name, and the library's state
// untouched: the save still writes the picture loaded before.
TEST_P(MemoryLoad, DecodesLikeTheFileAndLeavesTheState) {
    const MemoryCase &c = GetParam();
    const Bytes bytes = c.make(MakePhotoLike(33, 17, 6));
    const auto fromFile = Decode(Put("file", bytes));
    ASSERT_TRUE(fromFile.has_value());
    const Picture before = MakePhotoLike(50, 40, 5);
    ASSERT_TRUE(lib.Load(Put("before.bmp", MakeBmp(before, BmpLayout{}))));
    const Bitmap fromMemory = LoadMemory(bytes);
    ASSERT_TRUE(fromMemory);
    EXPECT_TRUE(SamePicture(*fromFile, ToPicture(*fromMemory), c.tolerance));
    EXPECT_TRUE(SamePicture(before, SavedAndDecoded(), 6));
}

INSTANTIATE_TEST_SUITE_P(Formats, MemoryLoad, ::testing::ValuesIn(kMemoryCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Extensions, MemoryLoadRefusesWhatDoesNotDecode) {
    const Bytes jpeg = testsupport::EncodeJpeg(MakePhotoLike(64, 48, 7), 90, testsupport::Subsampling::k420);
    const Bytes garbage(1000, 0x41);
    const NViewLibLoadMemoryFn load = lib.Raw().NViewLibLoadMemory;
    EXPECT_EQ(load(nullptr, 100), nullptr);
    EXPECT_EQ(load(jpeg.data(), -1), nullptr);
    EXPECT_EQ(load(jpeg.data(), 0), nullptr);
    EXPECT_EQ(load(jpeg.data(), static_cast<int64_t>(jpeg.size() / 2)), nullptr);
    EXPECT_EQ(load(garbage.data(), static_cast<int64_t>(garbage.size())), nullptr);
}

// The review page's pictures: what the library encodes in memory decodes to
// the picture (and the same bytes as from the file save at that quality);
// what it is given wrong is refused without bytes.
TEST_F(Extensions, MemoryEncodeDecodesToThePictureAndRefusesWhatIsMissing) {
    const Picture picture = MakePhotoLike(37, 21, 8);
    ASSERT_TRUE(lib.Load(Put("source.bmp", MakeBmp(picture, BmpLayout{}))));
    const Bitmap loaded = Bitmap(lib.Raw().NViewLibDecode(dir.File("source.bmp").c_str()));
    ASSERT_TRUE(loaded);
    const Bytes encoded = lib.Raw().EncodeJpeg(*loaded, 100);
    ASSERT_GT(encoded.size(), 2u);
    EXPECT_EQ(encoded[0], 0xFF);
    EXPECT_EQ(encoded[1], 0xD8);
    EXPECT_TRUE(SamePicture(testsupport::DecodeJpeg(encoded), picture, 6));
    EXPECT_EQ(encoded, testsupport::ReadFile([&] {
                  EXPECT_EQ(lib.Save(100, dir.File("saved.jpg")), 1);
                  return dir.File("saved.jpg");
              }()));

    const NViewLibEncodeMemoryFn encode = lib.Raw().NViewLibEncodeMemory;
    void *bytes = reinterpret_cast<void *>(1);
    int64_t size = 7;
    EXPECT_EQ(encode(nullptr, 90, &bytes, &size), -1);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(encode(loaded.get(), 90, nullptr, &size), -1);
    EXPECT_EQ(encode(loaded.get(), 90, &bytes, nullptr), -1);
}

// Decoding into a frame that is handed back: the same pixels as a fresh
// decode, in the given block while it is large enough; a larger picture
// gets a new block, and a file that does not decode gives nothing (the
// frame is freed either way: a leak checker sees it).
TEST_F(Extensions, DecodeReusingFillsTheFrameGivenWhileItIsLargeEnough) {
    const std::string large = Put("large.bmp", MakeBmp(MakePhotoLike(37, 21, 3), BmpLayout{}));
    const std::string small = Put("small.jpg", testsupport::EncodeJpeg(MakePhotoLike(20, 10, 4), 90, testsupport::Subsampling::k420));
    const std::string larger = Put("larger.bmp", MakeBmp(MakePhotoLike(50, 40, 5), BmpLayout{}));
    const std::string broken = Put("broken.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00});
    const auto decode = [this](const std::string &path) { return Bitmap(lib.Raw().NViewLibDecode(path.c_str())); };
    const NViewLibDecodeReusingFn reusing = lib.Raw().NViewLibDecodeReusing;
    ASSERT_NE(reusing, nullptr);

    Bitmap frame(reusing(large.c_str(), nullptr));
    ASSERT_TRUE(frame);
    EXPECT_TRUE(SamePicture(ToPicture(*decode(large)), ToPicture(*frame)));

    NvBitmap *const block = frame.get();
    frame.reset(reusing(small.c_str(), frame.release()));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame.get(), block) << "a frame large enough was not reused";
    EXPECT_EQ(frame->width, 20);
    EXPECT_EQ(frame->height, 10);
    EXPECT_TRUE(SamePicture(ToPicture(*decode(small)), ToPicture(*frame)));

    frame.reset(reusing(larger.c_str(), frame.release()));
    ASSERT_TRUE(frame);
    EXPECT_TRUE(SamePicture(ToPicture(*decode(larger)), ToPicture(*frame)));

    EXPECT_EQ(reusing(broken.c_str(), frame.release()), nullptr);
}

}  // namespace
}  // namespace nvtest
