#include "zelfin/engine/new_picture.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "package/scramble.h"
#include "package/content_sums.h"
#include "platform/bitmap.h"
#include "platform/path.h"
#include "zelfin/engine/bit_string.h"
#include "zelfin/engine/scan_splicing.h"

namespace zelfin {

namespace {

// The whole of a regular file, and its permission bits.
struct OldFile {
    ByteBuffer bytes;  // read over in full: nothing to zero first
    int mode = 0644;
};

// Into old, whose buffer is kept: a caller may reuse it from file to file.
bool ReadOldFileInto(const std::string &path, OldFile &old) {
    platform::File file = platform::File::OpenRead(path);
    if (!file.IsOpen()) return false;
    const int64_t size = file.Size();
    const int mode = file.PermissionBits();
    if (size < 0 || mode < 0) return false;
    old.mode = mode;
    old.bytes.resize(static_cast<size_t>(size));
    return file.Read(old.bytes.data(), old.bytes.size()) == static_cast<int64_t>(old.bytes.size());
}

std::optional<OldFile> ReadOldFile(const std::string &path) {
    OldFile old;
    if (!ReadOldFileInto(path, old)) return std::nullopt;
    return old;
}

// A fresh file holding the old bytes, with the old file's permission bits;
// its name, empty on failure.
std::string WriteCopy(TargetFolder &folder, const char *stem, const OldFile &old) {
    platform::FreshFile fresh = platform::CreateFreshFile(folder.Path(), stem, ".tmp");
    if (!fresh.file.IsOpen()) return std::string();
    const std::string name = platform::ExtractFileName(fresh.path);
    folder.AddScratch(name);
    const bool written = fresh.file.SetPermissionBits(old.mode) &&
                         fresh.file.WriteAll(old.bytes.data(), old.bytes.size()) && fresh.file.Close();
    return written ? name : std::string();
}

enum class CallResult { Patched, NotApplicable, WriteFailed, Cancelled };

// The library call that puts all the blocks into the file at once (reading
// and writing it once); 0 or -1 as the library's patch calls give it.
using PatchCall = std::function<int32_t(const NvPatch *patches, int32_t count)>;

// What a patch call's failure means for the file: the library's kind and
// reason. Unsupported leaves the file to the next route.
CallResult FromLibrary(const Gra &gra, FailureReport &report) {
    int32_t kind = NVIEWLIB_ERROR_NONE;
    std::string reason = gra.LastError(&kind);
    switch (kind) {
    case NVIEWLIB_ERROR_UNSUPPORTED:
        report.reason = std::move(reason);
        return CallResult::NotApplicable;
    case NVIEWLIB_ERROR_UNREADABLE: report.problem = FileProblem::Unreadable; break;
    default: report.problem = FileProblem::NotWritten; break;
    }
    report.reason = std::move(reason);
    return CallResult::WriteFailed;
}

// Every block of the file decoded from memory, then put in by call.
// NotApplicable when the file is not a JPEG or the call says so; the file is
// then unchanged. A failure says in report what happened to the file.
CallResult PatchInOneCall(const NewPictureInput &input, const std::string &newPath,
                          const std::function<bool()> &cancelled, const PatchCall &call, FailureReport &report) {
    const Gra &gra = input.gra;
    int32_t width = 0, height = 0;
    if (gra.NViewLibJpegSize == nullptr) return CallResult::NotApplicable;
    if (gra.NViewLibJpegSize(newPath.c_str(), &width, &height) != 0) {
        // Not a JPEG, or not one with a header: the whole-picture route
        // reads any format and says why it cannot.
        report.reason = gra.LastError();
        return CallResult::NotApplicable;
    }
    // Every entry of the file was recorded on the picture of this width.
    const uint8_t key = package::ScrambleKey(width);
    std::vector<platform::BitmapPtr> blocks;
    std::vector<NvPatch> patches;
    for (const PlannedEntry &entry : input.job.entries) {
        if (cancelled()) return CallResult::Cancelled;
        std::optional<std::vector<uint8_t>> blob = input.dataFile.ReadAt(entry.blobOffset, entry.blobLength);
        if (!blob) return CallResult::WriteFailed;
        package::ScrambleBlob(blob->data(), blob->size(), key);
        platform::BitmapPtr block(gra.LoadFromMemory(blob->data(), blob->size()));
        if (!block) {
            report.problem = FileProblem::BlobUnreadable;
            report.reason = gra.LastError();
            return CallResult::NotApplicable;
        }
        patches.push_back({entry.x, entry.y, block.get()});
        blocks.push_back(std::move(block));
    }
    if (cancelled()) return CallResult::Cancelled;
    if (call(patches.data(), static_cast<int32_t>(patches.size())) == 0) return CallResult::Patched;
    return FromLibrary(gra, report);
}

// A scratch name in the folder holding the old file's bytes: a second name
// for the target where the disk allows it (nothing here ever writes through
// such a name: the library replaces a file by renaming a new one over it),
// else a copy. Empty on failure.
std::string OldBytesUnder(TargetFolder &folder, const char *stem, const std::string &targetPath,
                          std::optional<OldFile> &old) {
    const std::string linked = platform::CreateFreshLink(folder.Path(), stem, ".tmp", targetPath);
    if (!linked.empty()) {
        const std::string name = platform::ExtractFileName(linked);
        folder.AddScratch(name);
        return name;
    }
    if (!old) old = ReadOldFile(targetPath);
    return old ? WriteCopy(folder, stem, *old) : std::string();
}

// The new picture made from the old bytes by the file's splice record, in
// memory, hashed there and written under a fresh name; with a backup name,
// the old bytes under another. Each thread keeps its two buffers from file
// to file.
FailureReport WriteSplicedPicture(const NewPictureInput &input, TargetFolder &folder, const std::string &targetPath,
                                  Replacement &replacement, FailureReport report) {
    thread_local OldFile old;
    thread_local ByteBuffer made;
    if (!ReadOldFileInto(targetPath, old)) {
        report.problem = FileProblem::Unreadable;
        return report;
    }
    if (!replacement.backup.empty()) {
        std::optional<OldFile> copy;  // read again only where the disk has no second names
        replacement.backupCopy = OldBytesUnder(folder, "zelfin-backup", targetPath, copy);
        if (replacement.backupCopy.empty()) return report;
    }
    if (!SpliceFileInto(old.bytes.data(), old.bytes.size(), *input.splice, made)) {
        report.problem = FileProblem::SpliceUnusable;
        return report;
    }
    std::string digest = package::Sha256OfBytes(made.data(), made.size());
    if (digest.empty()) return report;

    platform::FreshFile fresh = platform::CreateFreshFile(folder.Path(), "zelfin-new", ".tmp");
    if (!fresh.file.IsOpen()) return report;
    replacement.newPicture = platform::ExtractFileName(fresh.path);
    folder.AddScratch(replacement.newPicture);
    const bool written = fresh.file.SetPermissionBits(old.mode) && fresh.file.WriteAll(made.data(), made.size()) &&
                         (input.flush != nullptr || fresh.file.Sync()) && fresh.file.Close();
    if (!written) {
        report.problem = FileProblem::NotWritten;
        return report;
    }
    if (input.flush != nullptr) input.flush->Add(fresh.path);
    replacement.newPictureHash = std::move(digest);
    return FailureReport{};
}

}  // namespace

FailureReport WriteNewPicture(const NewPictureInput &input, TargetFolder &folder, Replacement &replacement,
                              const std::function<bool()> &cancelled) {
    replacement.target = input.job.name;
    replacement.backup = input.job.backupName;
    FailureReport report = FailureOf(Failure::WriteFailed, input.job.name);
    const auto failed = [&report] { return report; };
    const auto stopped = [&report] {
        return FailureOf(Failure::Cancelled, report.fileName);
    };
    const std::string targetPath = folder.Path() + input.job.name;
    if (input.lossless && input.splice != nullptr) {
        if (cancelled()) return stopped();
        return WriteSplicedPicture(input, folder, targetPath, replacement, report);
    }
    std::optional<OldFile> old;
    replacement.newPicture = OldBytesUnder(folder, "zelfin-new", targetPath, old);
    if (replacement.newPicture.empty()) return failed();
    if (!replacement.backup.empty()) {
        replacement.backupCopy = OldBytesUnder(folder, "zelfin-backup", targetPath, old);
        if (replacement.backupCopy.empty()) return failed();
    }
    old.reset();

    const std::string newPath = folder.Path() + replacement.newPicture;
    const Gra &gra = input.gra;
    const int32_t flags = input.flush != nullptr ? NVIEWLIB_UNFLUSHED : 0;
    auto patched = [&] {
        if (input.flush != nullptr) input.flush->Add(newPath);
        return FailureReport{};
    };
    if (input.lossless) {
        CallResult result = CallResult::NotApplicable;
        if (gra.NViewLibPatchLossless != nullptr) {
            result = PatchInOneCall(
                input, newPath, cancelled,
                [&](const NvPatch *patches, int32_t count) {
                    return gra.NViewLibPatchLossless(newPath.c_str(), patches, count, flags);
                },
                report);
        } else {
            report.reason = "the image library has no lossless patch";
        }
        switch (result) {
        case CallResult::Patched: return patched();
        case CallResult::Cancelled: return stopped();
        case CallResult::WriteFailed: return failed();
        case CallResult::NotApplicable:
            if (input.fellBack)
                input.fellBack(report.problem == FileProblem::BlobUnreadable
                                   ? "a rectangle in zelfin.dat cannot be read: " + report.reason
                                   : report.reason);
            break;
        }
    }
    report.problem = FileProblem::None;
    report.reason.clear();
    // Streamed through the library a few rows at a time: the whole picture
    // is never held, and each row is encoded while still in cache.
    if (gra.NViewLibPatchReencode != nullptr) {
        switch (PatchInOneCall(
            input, newPath, cancelled,
            [&](const NvPatch *patches, int32_t count) {
                return gra.NViewLibPatchReencode(newPath.c_str(), patches, count, input.quality, flags);
            },
            report)) {
        case CallResult::Patched: return patched();
        case CallResult::Cancelled: return stopped();
        case CallResult::WriteFailed: return failed();
        case CallResult::NotApplicable: break;
        }
    }
    // Other files (a picture in another format under a JPEG's name) and
    // libraries without the streamed call: the library's own copy, pasted
    // on in place and saved as it stands, so the full picture is neither
    // copied nor written out and read back.
    report.problem = FileProblem::None;
    report.reason.clear();
    NvBitmap *composite = input.gra.LoadRetained(newPath, 1);
    if (composite == nullptr) {
        report.problem = FileProblem::Unreadable;
        report.reason = gra.LastError();
        return failed();
    }
    // Every entry of the file was recorded on the picture of this width.
    const uint8_t key = package::ScrambleKey(composite->width);

    for (const PlannedEntry &entry : input.job.entries) {
        if (cancelled()) return stopped();
        std::optional<std::vector<uint8_t>> blob = input.dataFile.ReadAt(entry.blobOffset, entry.blobLength);
        if (!blob) return failed();
        package::ScrambleBlob(blob->data(), blob->size(), key);
        const platform::BitmapPtr block(input.gra.LoadFromMemory(blob->data(), blob->size()));
        blob.reset();
        if (!block) {
            report.problem = FileProblem::BlobUnreadable;
            report.reason = gra.LastError();
            return failed();
        }
        platform::BitBlt(*composite, entry.x, entry.y, block->width, block->height, *block, 0, 0);
    }
    if (cancelled()) return stopped();
    if (!input.gra.SaveAsJpeg(input.quality, newPath)) {
        report.problem = FileProblem::NotWritten;
        report.reason = gra.LastError();
        return failed();
    }
    return FailureReport{};
}

}  // namespace zelfin
