/*
 * Builds a benchmark fixture on disk and resets its targets between rounds. MakeFixture writes
 * photo-like JPEGs into folder/originals, then for each one appends scrambled 24-bit BMP blocks to
 * the package's data file and one entry per block to the control list, which is saved last.
 * FreshTargets must come after MakeFixture: it replaces folder/target with a copy of
 * folder/originals, so each round patches the same unpatched pictures.
 */
#include "bench/bench_package.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "package/data_file.h"
#include "package/package_files.h"
#include "package/scramble.h"
#include "platform/bitmap.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/picture.h"

namespace bench {

namespace fs = std::filesystem;

namespace {

// Every entry's block is this size, and entry placement below subtracts it, so a picture narrower
// or shorter than the block gives negative positions.
constexpr int kBlockWidth = 200;
constexpr int kBlockHeight = 150;

}  // namespace

std::string FileName(int i) { return "photo" + std::to_string(i) + ".jpg"; }


void MakeFixture(const std::string &folder, int width, int height, int files, int entriesPerFile, bool lossless) {
    fs::create_directories(folder + "/originals");
    fs::create_directories(folder + "/package");
    platform::TStringList list;
    package::AppendHeader(list, "bench", std::to_string(kPackageQuality), false, lossless);
    package::DataFileWriter data(folder + "/package/" + package::kDataFileName);
    for (int i = 0; i < files; ++i) {
        // Seed 100 + i gives each file its own picture, the same in every run.
        const auto jpeg = testsupport::EncodeJpeg(testsupport::MakePhotoLike(width, height, 100 + i), 90,
                                                  testsupport::Subsampling::k420);
        testsupport::WriteFile(folder + "/originals/" + FileName(i), jpeg);
        for (int e = 0; e < entriesPerFile; ++e) {
            const testsupport::Picture block = testsupport::MakePhotoLike(kBlockWidth, kBlockHeight, 900 + i * 7 + e);
            platform::BitmapPtr bitmap(platform::AllocBitmap(kBlockWidth, kBlockHeight));
            std::copy(block.pixels.begin(), block.pixels.end(), bitmap->pixels);
            std::vector<uint8_t> blob = platform::EncodeBmp24(*bitmap);
            package::ScrambleBlob(blob.data(), blob.size(), package::ScrambleKey(width));
            package::EntryRecord entry;
            entry.name = FileName(i);
            entry.size = static_cast<int32_t>(jpeg.size());
            // Blocks are spread evenly across the width and stepped down over five rows of
            // pictures: at 1920 x 1080 with one entry, file 0 gets x = 1720 * 1 / 2 = 860 and y =
            // 930 * 1 / 6 = 155.
            entry.x = (width - kBlockWidth) * (e + 1) / (entriesPerFile + 1);
            entry.y = (height - kBlockHeight) * (i % 5 + 1) / 6;
            // The offset is read before the append, so each entry points at the start of its own
            // blob and blobs lie back to back in entry order.
            entry.offset = static_cast<int32_t>(data.Size());
            entry.length = static_cast<int32_t>(blob.size());
            if (data.Append(blob.data(), blob.size()) != package::DataFileWriter::AppendResult::Appended) {
                throw std::runtime_error("cannot write the data file");
            }
            package::AppendEntry(list, entry);
        }
    }
    list.SaveToFile(folder + "/package/" + package::kControlListName);
}

// The trailing '/' lets callers append a FileName directly; removing the old target first makes
// the copy start from nothing.
std::string FreshTargets(const std::string &folder) {
    const std::string target = folder + "/target/";
    fs::remove_all(target);
    fs::copy(folder + "/originals", target);
    return target;
}


}  // namespace bench
