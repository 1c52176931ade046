/*
 * Test helpers that bind the image library once, read folders and decoded pictures back, and build
 * packages the way the authoring tool does. PackageBuilder holds the control list in list_ and the
 * blob bytes in data_, both in memory until Write saves them into a folder. Each AddEntry decodes
 * its target file first, because that file's width keys the scrambling of the blob and its byte
 * count becomes the entry's size. The entry's offset is data_'s size before its blob is appended,
 * so entries lie in the data file in the order they were added.
 */
#include "tests/zelfin/package_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "package/package_files.h"
#include "package/scramble.h"
#include "package/seal.h"
#include "platform/bitmap.h"
#include "platform/int_text.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/library_path.h"

namespace zelfin_test {

Gra &TestGra() {
    // A function-local static, so every caller in one test program shares the same bound library.
    static Gra gra;
    // A failed load leaves module null, so the next call tries again rather than keeping a
    // half-bound library.
    if (gra.module == nullptr && !gra.LoadFrom(testsupport::DistDir() + "/")) {
        throw std::runtime_error("NVIEWLIB.DLL not built");
    }
    return gra;
}

FolderSnapshot Snapshot(const std::string &folder) {
    FolderSnapshot files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        // Keys are paths relative to folder, so two folders with equal contents give equal
        // snapshots, and the sorted map makes that comparison independent of the order the
        // directory is walked in.
        files[std::filesystem::relative(entry.path(), folder).string()] =
            testsupport::ReadFile(entry.path().string());
    }
    return files;
}

std::vector<std::string> Names(const std::string &folder) {
    std::vector<std::string> names;
    // directory_iterator lists sub-folders too, not only files, and does not descend into them.
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

Picture Decode(const std::string &path) {
    platform::BitmapPtr bitmap(TestGra().LoadPicture(path, 0));
    Picture picture;
    // A file the library cannot load gives a Picture with width 0, which AddEntry uses to reject a
    // target.
    if (!bitmap) return picture;
    picture.width = bitmap->width;
    picture.height = bitmap->height;
    // The product is taken as size_t, so a large width times height cannot overflow int.
    picture.pixels.assign(bitmap->pixels, bitmap->pixels + static_cast<size_t>(bitmap->width) * bitmap->height);
    return picture;
}

double RegionDiff(const Picture &a, const Picture &b, int x, int y, int w, int h) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The rectangle is clipped to both pictures: (150, 110, 20, 20) on two 160 x 120 pictures
    // covers x 150..159 and y 110..119, 100 pixels.
    const int x1 = std::min({x + w, a.width, b.width}), y1 = std::min({y + h, a.height, b.height});
    double sum = 0;
    long count = 0;
    for (int yy = y0; yy < y1; ++yy) {
        for (int xx = x0; xx < x1; ++xx) {
            const uint32_t p = a.at(xx, yy), q = b.at(xx, yy);
            sum += std::abs(testsupport::RedOf(p) - testsupport::RedOf(q)) +
                   std::abs(testsupport::GreenOf(p) - testsupport::GreenOf(q)) +
                   std::abs(testsupport::BlueOf(p) - testsupport::BlueOf(q));
            // count counts channels, three per pixel, so the result is the mean difference per
            // channel; an empty region gives 0 rather than dividing by zero.
            count += 3;
        }
    }
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
}

void WriteJpeg(const std::string &path, const Picture &picture) {
    testsupport::WriteFile(path, testsupport::EncodeJpeg(picture, 90, testsupport::Subsampling::k420));
}

std::vector<uint8_t> PlainBlob(const Picture &picture, BlobKind kind) {
    if (kind == BlobKind::Jpeg) {
        return testsupport::EncodeJpeg(picture, 94, testsupport::Subsampling::k444);
    }
    // The BMP path copies the picture's pixels into a fresh bitmap and encodes it as 24-bit.
    platform::BitmapPtr bitmap(platform::AllocBitmap(picture.width, picture.height));
    std::copy(picture.pixels.begin(), picture.pixels.end(), bitmap->pixels);
    return platform::EncodeBmp24(*bitmap);
}

PackageBuilder::PackageBuilder(const std::string &quality, bool backup, const std::string &title) {
    package::AppendHeader(list_, title, quality, backup);
}

void PackageBuilder::AddEntry(const std::string &name, const std::string &targetPath, int32_t x, int32_t y,
                              const Picture &block, BlobKind kind) {
    const Picture old = Decode(targetPath);
    // The old width is needed both to check the target decodes and to make the scramble key.
    if (old.width == 0) throw std::runtime_error("target does not decode: " + targetPath);
    std::vector<uint8_t> blob = PlainBlob(block, kind);
    package::ScrambleBlob(blob.data(), blob.size(), package::ScrambleKey(old.width));
    package::EntryRecord entry;
    entry.name = name;
    // The size is the file's byte length as it is now, so a file changed after an earlier AddEntry
    // gives the later entry a different size.
    entry.size = static_cast<int32_t>(testsupport::ReadFile(targetPath).size());
    entry.x = x;
    entry.y = y;
    entry.offset = static_cast<int32_t>(data_.size());
    entry.length = static_cast<int32_t>(blob.size());
    package::AppendEntry(list_, entry);
    data_.insert(data_.end(), blob.begin(), blob.end());
}

void PackageBuilder::AddRawEntry(const std::string &name, const std::string &size, const std::string &x,
                                 const std::string &y, const std::string &length,
                                 const std::vector<uint8_t> &blob) {
    // Six lines per entry, the same order AppendEntry is given: name, size, x, y, offset, length;
    // the offset is taken as in AddEntry, but the blob is not scrambled.
    for (const std::string &line : {name, size, x, y, platform::IntToStr(static_cast<int32_t>(data_.size())), length}) {
        list_.Add(line);
    }
    data_.insert(data_.end(), blob.begin(), blob.end());
}

void PackageBuilder::SetLine(int index, const std::string &text) {
    platform::TStringList rewritten;
    // The list is rebuilt line by line; an index outside 0..Count()-1 replaces nothing and adds no
    // line.
    for (int i = 0; i < list_.Count(); ++i) rewritten.Add(i == index ? text : list_[i]);
    list_ = rewritten;
}

void PackageBuilder::Write(const std::string &folder) const {
    // folder is joined to the file names as it stands, so it must end in '/'.
    list_.SaveToFile(folder + package::kControlListName);
    testsupport::WriteFile(folder + package::kDataFileName, data_);
}

std::string Folders::MakeSub(const std::string &name) const {
    // Called from the member initialisers of package and target, which run after temp because temp
    // is declared first.
    const std::string path = temp.File(name);
    // mkdir fails when the folder already exists, which makes this throw.
    if (mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + path);
    return path + "/";
}

std::vector<uint8_t> Unsealed(std::vector<uint8_t> program) {
    const std::optional<size_t> at = package::FindSealBlock(program);
    if (!at) return {};
    const auto block = program.begin() + static_cast<std::ptrdiff_t>(*at);
    // Only the block's body after its magic is zeroed; the magic itself stays, so the result can
    // still be searched for.
    std::fill(block + package::kSealMagicSize, block + package::kSealBlockSize, 0);
    return program;
}

}  // namespace zelfin_test
