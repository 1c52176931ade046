#include "zelforge/core/record_entry.h"

#include <algorithm>
#include <new>

#include "imagelib/gra.h"
#include "package/data_file.h"
#include "package/package_files.h"
#include "package/scramble.h"
#include "platform/bitmap.h"
#include "platform/cp932.h"
#include "platform/int_text.h"
#include "zelforge/core/corner_marking.h"
#include "zelforge/core/texts.h"
#include "zelforge/core/working_file.h"

namespace zelforge {

namespace {

// What a picture made for drawing shows before the copy fills it.
constexpr uint32_t kBlankPixel = 0x00FFFFFF;

bool ReadyToRecord(const AuthoringVars &openPackage, const RecordRequest &request, const NvBitmap &clean) {
    const ChangeRect &r = request.rectangle;
    // A rectangle reaching outside the old picture would be patched wrongly.
    return openPackage.DataFile && r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 &&
           r.width <= request.oldWidth - r.x && r.height <= request.oldHeight - r.y &&
           clean.width == request.oldWidth && clean.height == request.oldHeight;
}

// The rectangle's pixels, taken from the clean update image: the shown
// picture carries the corner markers, which must never be recorded.
platform::BitmapPtr CutRectangle(const NvBitmap &clean, int32_t x, int32_t y, int32_t w, int32_t h) {
    platform::BitmapPtr rect(platform::AllocBitmap(w, h));
    if (!rect) throw std::bad_alloc();
    std::fill_n(rect->pixels, static_cast<size_t>(w) * static_cast<size_t>(h), kBlankPixel);
    platform::BitBlt(*rect, 0, 0, w, h, clean, x, y);
    return rect;
}

RecordResult Fail(RecordVerdict verdict, const WorkingFile &work) { return {verdict, work.Path()}; }

}  // namespace

RecordResult RecordEntry(AuthoringVars &vars, platform::PictureHolder &image1, platform::PictureHolder &image2,
                         const RecordSettings &settings, const Gra &gra, AuthoringLog &log) {
    const NvBitmap *clean = image2.Picture();
    if (clean == nullptr || vars.AuthoringState != AuthoringMode::Marking || !CornersMakeRectangle(vars)) return {};
    const RecordRequest request{{vars.OldFileName, vars.OldFileSize, vars.OldFileHash, vars.OldFilePath},
                                image1.Width(),
                                image1.Height(),
                                {vars.X1, vars.Y1, vars.X2 - vars.X1, vars.Y2 - vars.Y1},
                                settings};
    platform::BitmapPtr recorded;
    RecordResult result = RecordRectangle(vars, request, *clean, gra, log, &recorded);
    if (result.verdict == RecordVerdict::Recorded) {
        vars.RecordedWidth = request.rectangle.width;
        vars.RecordedHeight = request.rectangle.height;
        vars.AuthoringState = AuthoringMode::Selecting;
        image1.Clear();
        image2.SetPicture(std::move(recorded));
    }
    return result;
}

RecordResult RecordRectangle(AuthoringVars &openPackage, const RecordRequest &request, const NvBitmap &clean,
                             const Gra &gra, AuthoringLog &log, platform::BitmapPtr *recorded) {
    if (!ReadyToRecord(openPackage, request, clean)) return {};
    const ChangeRect &rect = request.rectangle;
    platform::BitmapPtr picture = CutRectangle(clean, rect.x, rect.y, rect.width, rect.height);

    WorkingFile work(openPackage.PackageFolder);
    if (!work.Write(platform::EncodeBmp24(*picture))) return Fail(RecordVerdict::WorkingFileNotWritten, work);
    if (request.settings.jpegQuality) {
        // The library re-encodes the picture it loaded last, so it must load
        // exactly this file first; a failed load would save another picture.
        platform::BitmapPtr loaded(gra.LoadPicture(work.Path(), 0));
        if (!loaded || !gra.SaveAsJpeg(*request.settings.jpegQuality, work.Path()))
            return Fail(RecordVerdict::JpegNotMade, work);
        picture = std::move(loaded);
    }

    // The blob is what the file holds now, whatever the library made of it.
    auto blob = work.ReadBack(package::kMaxDataFileSize);
    if (!blob) return Fail(RecordVerdict::WorkingFileUnreadable, work);
    const auto length = static_cast<int32_t>(blob->size());
    // The offset and length lines are signed 32-bit: the data file must stay
    // below 2 GiB.
    if (length > package::kMaxDataFileSize - openPackage.DataOffset) return Fail(RecordVerdict::DataFileFull, work);

    package::ScrambleBlob(blob->data(), blob->size(), package::ScrambleKey(request.oldWidth));
    switch (openPackage.DataFile->Append(blob->data(), blob->size())) {
    case package::DataFileWriter::AppendResult::Appended: break;
    case package::DataFileWriter::AppendResult::TooLarge: return Fail(RecordVerdict::DataFileFull, work);
    case package::DataFileWriter::AppendResult::WriteFailed: return Fail(RecordVerdict::DataFileNotWritten, work);
    }

    // From here on nothing can fail: the blob is in, its lines follow.
    const OldFileNote &old = request.oldFile;
    package::AppendEntry(openPackage.ControlList, {old.name, old.size, rect.x, rect.y, openPackage.DataOffset, length});
    package::AddContentSum(openPackage.ContentSums, old.name, old.hash);
    openPackage.OldFilePaths.try_emplace(old.name, old.path);
    log.AddLogLine(platform::IntToStr(openPackage.EntryNumber) + ":" + platform::Cp932ToUtf8ForDisplay(old.name) +
                   texts::kEntryLogSuffix);
    openPackage.DataOffset += length;
    openPackage.EntryNumber += 1;
    if (recorded != nullptr) *recorded = std::move(picture);
    return {RecordVerdict::Recorded, work.Path()};
}

std::string RecordFailureText(const RecordResult &result, const AuthoringVars &vars) {
    const std::string dataFile = vars.PackageFolder + package::kDataFileName;
    switch (result.verdict) {
    case RecordVerdict::JpegNotMade: return std::string(texts::kJpegNotMade) + texts::kNotRecordedSuffix;
    case RecordVerdict::WorkingFileUnreadable:
        return texts::kFilePrefix + result.workingFile + texts::kCannotReadSuffix + texts::kNotRecordedSuffix;
    case RecordVerdict::DataFileFull: return dataFile + texts::kDataFileFullSuffix;
    case RecordVerdict::DataFileNotWritten:
        return texts::kFilePrefix + dataFile + texts::kCannotWriteSuffix + texts::kNotRecordedSuffix;
    case RecordVerdict::Recorded:
    case RecordVerdict::NotReady:
    case RecordVerdict::WorkingFileNotWritten: break;
    }
    return std::string();
}

}  // namespace zelforge
