/*
 * Starts the marking of an update image against an old JPEG and words the refusals. ReadOldFile
 * checks the old file's name, size and SHA-256 into an OldFileNote without touching shared state.
 * BeginMarking compares the picture sizes first, then takes that note into AuthoringVars, copies
 * the update image onto the shown picture, and only then switches to Marking with both corners
 * unset.
 */
#include "zelforge/core/begin_marking.h"

#include <cstdio>

#include "package/content_sums.h"
#include "package/data_file.h"
#include "package/package_files.h"
#include "platform/bitmap.h"
#include "platform/cp932.h"
#include "platform/file.h"
#include "platform/path.h"
#include "zelforge/core/texts.h"

namespace zelforge {

MarkingStart ReadOldFile(const std::string &path, OldFileNote &note) {
    // The name line travels to another system as code page 932 bytes; a name
    // that does not survive that, or that the applier would refuse to join to
    // its target folder, must not be recorded at all.
    const auto name = platform::Utf8ToCp932(platform::ExtractFileName(path));
    if (!name || !package::IsSafeEntryName(*name)) return MarkingStart::NameNotRecordable;

    // Starts at -1 so that a file that cannot be opened falls to OldFileUnreadable below;
    // otherwise the size is the end offset found by seeking.
    int64_t size = -1;
    {
        // The block ends the File's lifetime before the hash reads the same path again.
        platform::File file = platform::File::OpenRead(path);
        if (file.IsOpen()) size = file.Seek(0, SEEK_END);
    }
    if (size < 0) return MarkingStart::OldFileUnreadable;
    // Bounds size before it is narrowed to int32_t in the note.
    if (size > package::kMaxDataFileSize) return MarkingStart::OldFileTooLarge;
    // The content the package is made for: the applier refuses any other.
    std::optional<std::string> hash = package::Sha256OfFile(path);
    if (!hash) return MarkingStart::OldFileUnreadable;

    // The whole note is assigned at once and only on success, so a refusal leaves it unchanged.
    note = {*name, static_cast<int32_t>(size), std::move(*hash), path};
    return MarkingStart::Started;
}

MarkingStart BeginMarking(platform::PictureHolder &image1, const platform::PictureHolder &image2,
                          const std::string &selectedPath, AuthoringVars &vars) {
    if (image1.Width() != image2.Width() || image1.Height() != image2.Height())
        return MarkingStart::SizeDiffers;

    OldFileNote note;
    // Every refusal returns before vars is written, which is why a refusal changes nothing.
    if (const MarkingStart noted = ReadOldFile(selectedPath, note); noted != MarkingStart::Started) return noted;
    vars.OldFileName = std::move(note.name);
    vars.OldFileSize = note.size;
    vars.OldFileHash = std::move(note.hash);
    vars.OldFilePath = std::move(note.path);

    const NvBitmap *update = image2.Picture();
    NvBitmap *shown = image1.Canvas();
    // When either bitmap is missing nothing is copied, but the intake still enters Marking.
    if (update != nullptr && shown != nullptr)
        platform::BitBlt(*shown, 0, 0, image1.Width(), image1.Height(), *update, 0, 0);

    // An x of -1 marks a corner as unset; Y1 and Y2 keep their old values and are read only when
    // the matching x is set.
    vars.X1 = -1;
    vars.X2 = -1;
    vars.AuthoringState = AuthoringMode::Marking;
    return MarkingStart::Started;
}

std::string SizeDiffersText(const platform::PictureHolder &oldPicture, const platform::PictureHolder &update) {
    const auto size = [](const platform::PictureHolder &p) {
        // For example, a 640 by 480 picture gives "640×480".
        return std::to_string(p.Width()) + "×" + std::to_string(p.Height());
    };
    return std::string(texts::kSizeDiffers) + "\n" + texts::kOldSizePrefix + size(oldPicture) +
           texts::kUpdateSizePrefix + size(update);
}

std::string MarkingRefusalText(MarkingStart verdict, const std::string &displayName) {
    switch (verdict) {
    case MarkingStart::SizeDiffers: return texts::kSizeDiffers;
    case MarkingStart::NameNotRecordable: return displayName + texts::kNameNotRecordableSuffix;
    case MarkingStart::OldFileUnreadable: return displayName + texts::kOldFileUnreadableSuffix;
    case MarkingStart::OldFileTooLarge: return displayName + texts::kOldFileTooLargeSuffix;
    case MarkingStart::Started: break;
    }
    // Started is not a refusal, so its text is empty.
    return std::string();
}

}  // namespace zelforge
