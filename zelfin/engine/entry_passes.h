#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "imagelib/gra.h"
#include "package/content_sums.h"
#include "package/splice_list.h"
#include "package/data_file.h"
#include "platform/string_list.h"
#include "zelfin/engine/apply_progress.h"
#include "zelfin/engine/failure.h"

namespace zelfin {

// Checks that every entry's file lies in targetFolder (UTF-8, ending in '/')
// with exactly its recorded size. Writes nothing.
// FileMissing: a file cannot be opened, or its name is not a plain file name.
// SizeMismatch: a size differs. Throws ConvertError for a size line that is
// not an integer (looked at only once the file opened).
[[nodiscard]] Failure VerifyEntries(const platform::TStringList &list, const std::string &targetFolder);

// Checks every file of the content list against its recorded SHA-256 (the
// files hashed on DefaultWorkerCount() threads, judged in list order).
// Writes nothing. FileMissing when a file cannot be read (or its
// name is not a plain file name), ContentMismatch naming the first file
// whose bytes differ.
[[nodiscard]] FailureReport VerifyContent(const package::ContentList &sums, const std::string &targetFolder);

struct ApplySettings {
    std::string targetFolder;  // UTF-8, ending in '/'
    int32_t quality = 0;
    bool backup = false;
    // Files worked on at the same time; 0 chooses min(cores, 4).
    int workers = 0;
    // Header line 3 is "lossless": only the blocks a rectangle touches are
    // re-encoded, where the file allows it.
    bool lossless = false;
    // How a written new picture is put on disk before the renames; empty:
    // an fsync (tests put failures here).
    std::function<bool(const std::string &path)> flushFile = nullptr;
    // The package's result list, when it has one: every new picture must
    // have the SHA-256 it gives for its file.
    std::optional<package::ContentList> results = std::nullopt;
    // With lossless on and a result list to check them against: the files
    // these records name are spliced instead of patched through the library.
    package::SpliceList splices = {};
};

// The workers a run with settings.workers == 0 uses.
[[nodiscard]] int DefaultWorkerCount();

// Patches every entry as one transaction.
//
// All lines are read first: an x, y or length line that is not an integer
// throws ConvertError, and an unusable length, a name that is not a plain
// file name or one that cannot be backed up returns WriteFailed, before
// anything is written. Entries are then grouped by file (in order of first
// appearance); the entries of one file are pasted in their order onto one
// picture in memory, which is encoded once (keeping the old file's colour
// profile and camera data), so two entries on one file give the picture the
// second pasted over the first. Different files are worked on concurrently.
// Every new picture, and with backups the old file's bytes, is written beside
// its target under a fresh name first; the new pictures are flushed to disk
// on a thread of their own while the workers go on (on Windows the library
// flushes each itself). Only when all are written and on disk are the
// backups and the new pictures renamed into place; the old files stay
// under fresh names until the end, so a failure during the renames puts
// everything back. Any failure, or a cancel, leaves every target and backup
// as it was and no file of the run behind: WriteFailed or Cancelled.
// NotRolledBack only when putting back itself failed; the old files that
// could not be put back then stay under their fresh names.
//
// Blobs are read from dataFile by their lengths in sequence (the offset lines
// are never read) and decoded in memory. The files written beside the
// targets are made with platform::CreateFreshFile: a user's file of the same
// name is never touched. Each worker uses the library's state of its thread.
// With report, the failure is also given there with the file it concerns and
// what the image library said (a failure after the new pictures were
// written, or a cancel, names no file).
[[nodiscard]] Failure ApplyEntries(const platform::TStringList &list, const package::DataFileReader &dataFile,
                                   const ApplySettings &settings, const Gra &gra,
                                   ApplyObserver *observer = nullptr, FailureReport *report = nullptr);

}  // namespace zelfin
