// Both patch routes over JPEG files made by cameras and by other programs
// (scripts/fetch-corpus.sh; the folder is the first argument or
// ZEL_CORPUS_DIR): every file the library reads is patched the lossless way
// and the default way, and must keep every segment, the data after its
// picture and an MPF index that finds it; every file it cannot read must be
// refused with a reason and left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/nviewlib/library_instance.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_segments.h"
#include "tests/support/temp_dir.h"

namespace nvtest {
namespace {

std::string g_corpus;

std::vector<std::filesystem::path> CorpusFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(g_corpus, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Corpus, BothRoutesKeepEverythingButThePicture) {
    if (g_corpus.empty()) GTEST_SKIP() << "no corpus folder given (scripts/fetch-corpus.sh makes one)";
    const std::vector<std::filesystem::path> files = CorpusFiles();
    ASSERT_FALSE(files.empty()) << "no files in " << g_corpus;
    LibraryInstance lib;
    testsupport::TempDir dir;
    const std::string blockPath = dir.File("block.bmp");
    testsupport::WriteFile(blockPath, testsupport::MakeBmp(testsupport::MakeSolid(40, 24, 0x20A040), testsupport::BmpLayout{}));
    Bitmap block = lib.Load(blockPath);
    ASSERT_TRUE(block);

    int patched = 0, refused = 0, lossless = 0;
    for (const std::filesystem::path &file : files) {
        SCOPED_TRACE(file.string());
        const std::vector<uint8_t> old = testsupport::ReadFile(file.string());
        const std::string path = dir.File("target.jpg");
        testsupport::WriteFile(path, old);
        Bitmap decoded(lib.Raw().NViewLibDecode(path.c_str()));
        if (!decoded) {
            // Cut-off samples and deliberately broken files: refused with a
            // reason by both routes, and untouched.
            ++refused;
            int32_t kind = NVIEWLIB_ERROR_NONE;
            EXPECT_NE(lib.Raw().LastError(&kind), "");
            const NvPatch patch{0, 0, block.get()};
            EXPECT_EQ(lib.Raw().NViewLibPatchReencode(path.c_str(), &patch, 1, 94, 0), -1);
            EXPECT_NE(lib.Raw().LastError(), "");
            EXPECT_EQ(lib.Raw().NViewLibPatchLossless(path.c_str(), &patch, 1, 0), -1);
            EXPECT_NE(lib.Raw().LastError(), "");
            EXPECT_EQ(testsupport::ReadFile(path), old);
            continue;
        }
        ++patched;
        const NvPatch patch{decoded->width / 3, decoded->height / 3, block.get()};
        for (const bool losslessRoute : {true, false}) {
            SCOPED_TRACE(losslessRoute ? "lossless" : "default");
            testsupport::WriteFile(path, old);
            const int32_t result = losslessRoute ? lib.Raw().NViewLibPatchLossless(path.c_str(), &patch, 1, 0)
                                                 : lib.Raw().NViewLibPatchReencode(path.c_str(), &patch, 1, 94, 0);
            if (losslessRoute && result != 0) {
                // Files of kinds the lossless patch does not take go the
                // default way; nothing may have changed.
                int32_t kind = NVIEWLIB_ERROR_NONE;
                const std::string reason = lib.Raw().LastError(&kind);
                EXPECT_EQ(kind, NVIEWLIB_ERROR_UNSUPPORTED) << reason;
                EXPECT_EQ(testsupport::ReadFile(path), old);
                continue;
            }
            ASSERT_EQ(result, 0) << lib.Raw().LastError();
            if (losslessRoute) ++lossless;
            const std::vector<uint8_t> now = testsupport::ReadFile(path);
            EXPECT_EQ(testsupport::CarriedOver(old, now), "");
            Bitmap again(lib.Raw().NViewLibDecode(path.c_str()));
            ASSERT_TRUE(again) << lib.Raw().LastError();
            EXPECT_EQ(again->width, decoded->width);
            EXPECT_EQ(again->height, decoded->height);
        }
    }
    std::printf("corpus: %d files patched both ways (%d losslessly), %d refused with a reason\n", patched, lossless,
                refused);
    // The corpus is real photographs mostly: a fetch that brought only
    // broken files would test nothing.
    EXPECT_GE(patched, 20);
}

}  // namespace
}  // namespace nvtest

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        nvtest::g_corpus = argv[1];
    else if (const char *dir = std::getenv("ZEL_CORPUS_DIR"))
        nvtest::g_corpus = dir;
    return RUN_ALL_TESTS();
}
