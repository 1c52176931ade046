// A whole package from arbitrary bytes ("zelfin.ini" and "zelfin.dat", split
// as package_targets.h says), applied the way the applier's run does it after
// the prompt: header lines, verification, application. The image library is
// linked in rather than loaded, so its code is instrumented too.
//
// After every input the folders are checked against what a stranger's
// package may do to a user's machine:
//   - nothing beside the temporary folder, and nothing in it but the target
//     folder, appears or changes (a sentinel sits in the target folder's
//     parent and one level above, where "../" names would lead);
//   - each file in the target folder is its old bytes, or, if the package
//     names it, a complete JPEG of the old picture's size that an independent
//     decoder reads; backups are the old bytes or such a JPEG; no working or
//     temporary file remains, and the user's "tmp.bmp" is never taken over;
//   - a failed verification changed nothing, and a reported success really
//     rewrote every named file.
// Platform failures (a line that is not an integer, a missing header line, a
// working file that cannot be written) are outcomes, not findings; any other
// exception escapes to libFuzzer as a crash.
//
// The input's last byte also chooses what else the package has:
//   - nothing more (the first format);
//   - a result list that names every file with a hash no picture has: the
//     application must then change nothing at all;
//   - a seal over the members, after which one byte of one member is
//     changed: opening the package must refuse it naming that member, with
//     nothing parsed and no library loaded;
//   - an intact seal: opening gets past it (to the library, which the fuzz
//     build links in instead of loading);
//   - that result list, lossless patching and splice records for every
//     named file with offsets, spans and bits taken from the input, mostly
//     within the file: splicing runs over the files' bytes wherever the
//     records point, and must change nothing either.
// The whole input is also read as a splice record list: whatever it holds,
// a list it reads is written back as the same bytes.
// The input's first bytes are read as a seal block as well: whatever they
// hold, reading it neither crashes nor gives a hash that is not 64 hex digits.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/package_targets.h"
#include "imagelib/gra.h"
#include "nviewlib/nviewlib.h"
#include "package/data_file.h"
#include "package/package_files.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/int_text.h"
#include "platform/string_list.h"
#include "tests/support/jpeg_codec.h"
#include "package/content_sums.h"
#include "package/seal.h"
#include "package/splice_list.h"
#include "zelfin/engine/applier_run.h"
#include "zelfin/engine/entry_passes.h"
#include "zelfin/engine/entry_paths.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Folders {
    std::string base;     // ours alone: "outside.jpg" and the temporary folder
    std::string temp;     // base + "tmp/": "sentinel.jpg", "package/", "target/"
    std::string package;  // where zelfin.ini and zelfin.dat are written
    std::string target;   // the folder the user chose
};

Folders g_folders;
Bytes g_sentinel;

void RemoveAll() {
    std::error_code ignored;
    std::filesystem::remove_all(g_folders.base, ignored);
}

// libFuzzer keeps the input; the folders would only pile up in /dev/shm.
[[noreturn]] void Finding(const std::string &what) {
    std::fprintf(stderr, "fuzz_package: %s\n", what.c_str());
    RemoveAll();
    std::abort();
}

std::optional<Bytes> ReadAll(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    Bytes bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(fd);
    if (done != bytes.size()) return std::nullopt;
    return bytes;
}

void WriteAll(const std::string &path, const uint8_t *data, size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Finding("cannot write " + path);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) Finding("cannot write " + path);
        done += static_cast<size_t>(n);
    }
    close(fd);
}

std::set<std::string> Listing(const std::string &folder) {
    std::set<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr) Finding("folder gone: " + folder);
    while (const dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
    return names;
}

void ExpectListing(const std::string &folder, const std::set<std::string> &expected) {
    if (Listing(folder) != expected) {
        std::string found;
        for (const std::string &n : Listing(folder)) found += " '" + n + "'";
        Finding("unexpected contents of " + folder + ":" + found);
    }
}

void ExpectBytes(const std::string &path, const Bytes &expected) {
    const std::optional<Bytes> bytes = ReadAll(path);
    if (!bytes || *bytes != expected) Finding("changed: " + path);
}

// A complete JPEG (up to its end marker) of the given size, as libjpeg itself
// reads it: the image library shares none of this code.
bool IsCompleteJpeg(const Bytes &bytes, int width, int height) {
    const size_t n = bytes.size();
    if (n < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[n - 2] != 0xFF || bytes[n - 1] != 0xD9) return false;
    try {
        const testsupport::Picture picture = testsupport::DecodeJpeg(bytes);
        return picture.width == width && picture.height == height;
    } catch (const std::runtime_error &) {
        return false;
    }
}

// The applier's backup rule, as a file-system name.
std::optional<std::string> BackupName(const std::string &cp932Name) {
    const std::string backup = zelfin::BackupName(cp932Name);
    if (backup.empty()) return std::nullopt;
    return platform::Cp932ToUtf8(backup);
}

Gra &LinkedGra() {
    static Gra gra;
    gra.NViewLibLoad = NViewLibLoad;
    gra.NViewLibSaveAsJPG = NViewLibSaveAsJPG;
    gra.NViewLibLoadRetained = NViewLibLoadRetained;
    gra.NViewLibLoadMemory = NViewLibLoadMemory;
    // The applier's own routes: the streamed default path and lossless patching.
    gra.NViewLibJpegSize = NViewLibJpegSize;
    gra.NViewLibPatchReencode = NViewLibPatchReencode;
    gra.NViewLibPatchLossless = NViewLibPatchLossless;
    gra.NViewLibLastError = NViewLibLastError;
    return gra;
}

enum class Outcome { StoppedBeforeApplying, ApplyStopped, Applied };

enum class Extra { None, UnreachableResults, TamperedSeal, IntactSeal, SplicedWithUnreachableResults };
constexpr int kExtras = 5;

// Every entry's file with a hash no picture has.
std::string UnreachableResultList(const std::string &controlList) {
    platform::TStringList list;
    list.SetText(controlList);
    package::ContentList results;
    for (int k = 1; k <= package::EntryCount(list); ++k)
        package::AddContentSum(results, list[package::EntryLine(k, package::EntryField::Name)], std::string(64, '0'));
    return package::FormatContentList(results);
}

// Numbers below a limit, taken from the input's bytes in turn (zeros once
// they run out).
class InputNumbers {
public:
    InputNumbers(const uint8_t *input, size_t size) : input_(input), size_(size) {}
    uint64_t Below(uint64_t limit) {
        uint64_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | (at_ < size_ ? input_[at_++] : 0);
        return limit == 0 ? 0 : v % limit;
    }

private:
    const uint8_t *input_;
    size_t size_;
    size_t at_ = 0;
};

// A record for every file the entries name, each number within what the
// file and the record so far allow, so that the list reads and splicing
// gets to work on the file's bytes.
package::SpliceList RecordsFrom(const std::string &controlList, const uint8_t *input, size_t size) {
    platform::TStringList list;
    list.SetText(controlList);
    InputNumbers n(input, size);
    package::SpliceList records;
    std::set<std::string> named;
    for (int k = 1; k <= package::EntryCount(list); ++k) {
        const std::string &name = list[package::EntryLine(k, package::EntryField::Name)];
        if (name.empty() || !named.insert(name).second) continue;
        const std::optional<std::string> utf8 = platform::Cp932ToUtf8(name);
        const std::optional<Bytes> bytes = utf8 ? ReadAll(g_folders.target + *utf8) : std::nullopt;
        package::FileSplice s;
        s.name = name;
        s.oldSize = bytes ? bytes->size() : n.Below(4096);
        s.scanEnd = n.Below(s.oldSize + 1);
        s.scanStart = n.Below(s.scanEnd + 1);
        s.headerResume = n.Below(s.scanStart + 1);
        s.headerKept = n.Below(s.headerResume + 1);
        s.headerInsert.resize(n.Below(16), 0x5A);
        s.newSize = n.Below(2 * s.oldSize + 64);
        uint32_t index = static_cast<uint32_t>(n.Below(4));
        for (uint64_t i = n.Below(4); i > 0; --i, index += 1 + static_cast<uint32_t>(n.Below(8))) {
            package::IntervalSplice interval;
            interval.index = index;
            interval.oldDataBits = n.Below((s.scanEnd - s.scanStart) * 8 + 1);
            uint64_t end = 0;
            for (uint64_t k2 = n.Below(5); k2 > 0; --k2) {
                package::BitSpan span;
                span.oldStart = end + n.Below(interval.oldDataBits - end + 1);
                span.oldEnd = span.oldStart + n.Below(interval.oldDataBits - span.oldStart + 1);
                span.newBitCount = n.Below(1024);
                span.newBits.resize((span.newBitCount + 7) / 8);
                for (uint8_t &byte : span.newBits) byte = static_cast<uint8_t>(n.Below(256));
                end = span.oldEnd;
                interval.spans.push_back(std::move(span));
            }
            s.intervals.push_back(std::move(interval));
        }
        records.push_back(std::move(s));
    }
    return records;
}

// Whatever the input holds as a record list: a list it reads is written back
// as the same bytes (every number has one spelling).
void CheckSpliceListReading(const uint8_t *input, size_t size) {
    const std::optional<package::SpliceList> read = package::ParseSpliceList(input, size);
    if (read && package::FormatSpliceList(*read) != Bytes(input, input + size))
        Finding("a splice list read back as other bytes");
}

void CheckSealBlock(const uint8_t *input, size_t size) {
    std::vector<uint8_t> block(package::kSealBlockSize, 0);
    std::copy_n(input, std::min(size, block.size()), block.begin());
    package::Seal seal;
    if (package::ReadSeal(block.data(), seal) != package::SealState::Filled) return;
    for (const package::SealedMember &member : seal)
        if (!member.hash.empty() && member.hash.size() != 64) Finding("a sealed hash of another length");
}

// Opens the package against a seal of it; false when the run is to stop there.
bool CheckOpening(Extra extra, const uint8_t *input, size_t size) {
    if (extra != Extra::TamperedSeal && extra != Extra::IntactSeal) return true;
    zelfin::SealSource seal;
    seal.state = package::SealState::Filled;
    seal.seal = *package::SealOfFolder(g_folders.package);
    std::string changed;
    if (extra == Extra::TamperedSeal) {
        // One byte of the control list or the data file, chosen by the input.
        const bool inList = size > 1 && (input[0] & 1) != 0;
        changed = inList ? package::kControlListName : package::kDataFileName;
        std::optional<Bytes> bytes = ReadAll(g_folders.package + changed);
        if (!bytes) Finding("member gone: " + changed);
        if (bytes->empty()) bytes->push_back(0);
        else (*bytes)[size % bytes->size()] ^= 0x40;
        WriteAll(g_folders.package + changed, bytes->data(), bytes->size());
    }
    Gra unloaded;
    zelfin::RunState state;
    std::string badMember;
    const zelfin::Failure failure =
        zelfin::OpenPackage(unloaded, g_folders.package, state, nullptr, &badMember, seal);
    const bool parsed = state.controlList.Count() > 0 || state.dataFile != nullptr || state.contentList ||
                        state.resultList || unloaded.NViewLibLoad != nullptr;
    if (extra == Extra::TamperedSeal) {
        if (failure != zelfin::Failure::BadPackage || badMember != changed) Finding("a changed " + changed + " opened");
        if (parsed) Finding("a changed package was parsed or its library loaded");
        return false;
    }
    // Past the seal, the library is the next member looked at: the fuzz
    // build has none in the folder.
    if (failure != zelfin::Failure::FileMissing) Finding("an intact seal refused");
    return true;
}

Outcome RunPackage(const std::optional<package::ContentList> &results, const package::SpliceList &splices) {
    platform::TStringList list;
    list.LoadFromFile(g_folders.package + package::kControlListName);
    package::DataFileReader data(g_folders.package + package::kDataFileName);
    if (!data.IsOpen()) Finding("data file not opened");
    bool verified = false;
    try {
        (void)platform::Cp932ToUtf8ForDisplay(list[package::kPromptTitleLine]);
        const int32_t quality = platform::StrToInt(list[package::kQualityLine]);
        const bool backup = package::BackupLineMeansOn(list[package::kBackupLine]);
        if (zelfin::VerifyEntries(list, g_folders.target) != zelfin::Failure::None) {
            return Outcome::StoppedBeforeApplying;
        }
        verified = true;
        zelfin::ApplySettings settings{g_folders.target, quality, backup, 1};
        settings.results = results;
        settings.lossless =
            list.Count() > package::kPatchModeLine && package::PatchModeLineMeansLossless(list[package::kPatchModeLine]);
        if (!splices.empty()) {
            settings.lossless = true;
            settings.splices = splices;
        }
        const zelfin::Failure failure = zelfin::ApplyEntries(list, data, settings, LinkedGra());
        return failure == zelfin::Failure::None ? Outcome::Applied : Outcome::ApplyStopped;
    } catch (const platform::PlatformError &) {
        return verified ? Outcome::ApplyStopped : Outcome::StoppedBeforeApplying;
    }
}

void CheckTargetFolder(const std::string &controlList, Outcome outcome) {
    platform::TStringList list;
    list.SetText(controlList);
    const bool lossless =
        list.Count() > package::kPatchModeLine && package::PatchModeLineMeansLossless(list[package::kPatchModeLine]);
    std::set<std::string> named;  // UTF-8 names of the targets the entries name
    for (int k = 1; k <= package::EntryCount(list); ++k) {
        const std::string &line = list[package::EntryLine(k, package::EntryField::Name)];
        if (const auto utf8 = platform::Cp932ToUtf8(line)) named.insert(*utf8);
    }

    std::map<std::string, const zelfuzz::TargetFile *> backups;
    for (const zelfuzz::TargetFile &t : zelfuzz::TargetFiles()) {
        if (!named.count(t.utf8Name)) continue;
        if (const auto b = BackupName(t.cp932Name)) backups[*b] = &t;
    }

    bool anyChange = false;
    std::set<std::string> present = Listing(g_folders.target);
    for (const zelfuzz::TargetFile &t : zelfuzz::TargetFiles()) {
        const std::string path = g_folders.target + t.utf8Name;
        if (!present.erase(t.utf8Name)) Finding("target removed: " + path);
        const std::optional<Bytes> bytes = ReadAll(path);
        if (!bytes) Finding("target is no longer a regular file: " + path);
        const bool changed = *bytes != t.bytes;
        anyChange |= changed;
        if (changed && !named.count(t.utf8Name)) Finding("a file the package does not name changed: " + path);
        if (changed && !IsCompleteJpeg(*bytes, t.width, t.height)) Finding("target damaged: " + path);
        // A lossless patch whose blocks all miss the picture has nothing to
        // change, and writes the same bytes again.
        if (outcome == Outcome::Applied && named.count(t.utf8Name) && !changed && !lossless)
            Finding("success reported but not written: " + path);
    }
    // What is left must be backups of named targets.
    for (const std::string &name : present) {
        const auto it = backups.find(name);
        if (it == backups.end()) Finding("left behind in the target folder: '" + name + "'");
        anyChange = true;
        const std::optional<Bytes> bytes = ReadAll(g_folders.target + name);
        if (!bytes) Finding("backup is not a regular file: " + name);
        const zelfuzz::TargetFile &t = *it->second;
        if (*bytes != t.bytes && !IsCompleteJpeg(*bytes, t.width, t.height)) Finding("backup damaged: " + name);
    }
    if (outcome == Outcome::StoppedBeforeApplying && anyChange) Finding("verification stopped, yet files changed");
    // The application is all or nothing.
    if (outcome == Outcome::ApplyStopped && anyChange) Finding("application stopped, yet files changed");
}

void CheckEverythingElse(const std::string &controlList, const Bytes &data,
                         const std::optional<std::string> &resultList, const std::optional<Bytes> &spliceList) {
    ExpectListing(g_folders.base, {"outside.jpg", "tmp"});
    ExpectBytes(g_folders.base + "outside.jpg", g_sentinel);
    ExpectListing(g_folders.temp, {"package", "sentinel.jpg", "target"});
    ExpectBytes(g_folders.temp + "sentinel.jpg", g_sentinel);
    if (!resultList) {
        ExpectListing(g_folders.package, {package::kControlListName, package::kDataFileName});
    } else if (!spliceList) {
        ExpectListing(g_folders.package, {package::kControlListName, package::kDataFileName, package::kResultListName});
        ExpectBytes(g_folders.package + package::kResultListName, Bytes(resultList->begin(), resultList->end()));
    } else {
        ExpectListing(g_folders.package, {package::kControlListName, package::kDataFileName, package::kResultListName,
                                          package::kSpliceListName});
        ExpectBytes(g_folders.package + package::kResultListName, Bytes(resultList->begin(), resultList->end()));
        ExpectBytes(g_folders.package + package::kSpliceListName, *spliceList);
    }
    ExpectBytes(g_folders.package + package::kControlListName, Bytes(controlList.begin(), controlList.end()));
    ExpectBytes(g_folders.package + package::kDataFileName, data);
}

// Puts the target folder back as it was: only what the run changed.
void RestoreTargets() {
    std::set<std::string> present = Listing(g_folders.target);
    for (const zelfuzz::TargetFile &t : zelfuzz::TargetFiles()) {
        present.erase(t.utf8Name);
        const std::string path = g_folders.target + t.utf8Name;
        const std::optional<Bytes> bytes = ReadAll(path);
        if (!bytes || *bytes != t.bytes) WriteAll(path, t.bytes.data(), t.bytes.size());
    }
    for (const std::string &name : present) unlink((g_folders.target + name).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // tmpfs: the saves flush to disk, which costs nothing there.
    g_folders.base = "/dev/shm/zelpkg-" + std::to_string(getpid()) + "/";
    g_folders.temp = g_folders.base + "tmp/";
    g_folders.package = g_folders.temp + "package/";
    g_folders.target = g_folders.temp + "target/";
    RemoveAll();
    for (const std::string &f : {g_folders.base, g_folders.temp, g_folders.package, g_folders.target})
        if (mkdir(f.c_str(), 0755) != 0) Finding("cannot make " + f);
    std::atexit(RemoveAll);
    // A relative path would land here, where the checks see it.
    if (chdir(g_folders.base.c_str()) != 0) Finding("cannot enter " + g_folders.base);
    // The sentinels hold a target's exact bytes: a "../" name with the right
    // size would verify, were such a name ever joined to the folder.
    g_sentinel = zelfuzz::TargetFiles().front().bytes;
    WriteAll(g_folders.base + "outside.jpg", g_sentinel.data(), g_sentinel.size());
    WriteAll(g_folders.temp + "sentinel.jpg", g_sentinel.data(), g_sentinel.size());
    RestoreTargets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
    std::string controlList;
    Bytes data;
    zelfuzz::SplitPackage(input, size, controlList, data);
    WriteAll(g_folders.package + package::kControlListName, reinterpret_cast<const uint8_t *>(controlList.data()),
             controlList.size());
    WriteAll(g_folders.package + package::kDataFileName, data.data(), data.size());
    CheckSealBlock(input, size);
    CheckSpliceListReading(input, size);
    const Extra extra = size == 0 ? Extra::None : static_cast<Extra>(input[size - 1] % kExtras);
    std::optional<std::string> resultList;
    std::optional<package::ContentList> results;
    std::optional<Bytes> spliceList;
    package::SpliceList splices;
    if (extra == Extra::UnreachableResults || extra == Extra::SplicedWithUnreachableResults) {
        resultList = UnreachableResultList(controlList);
        results = package::ParseContentList(*resultList);
        WriteAll(g_folders.package + package::kResultListName, reinterpret_cast<const uint8_t *>(resultList->data()),
                 resultList->size());
    }
    if (extra == Extra::SplicedWithUnreachableResults) {
        splices = RecordsFrom(controlList, input, size);
        spliceList = package::FormatSpliceList(splices);
        if (!package::ParseSpliceList(spliceList->data(), spliceList->size()))
            Finding("records within their files were not read back");
        WriteAll(g_folders.package + package::kSpliceListName, spliceList->data(), spliceList->size());
    }
    if (!CheckOpening(extra, input, size)) {
        // The members were changed on purpose: only the target folder is looked at.
        CheckTargetFolder(controlList, Outcome::StoppedBeforeApplying);
        unlink((g_folders.package + package::kResultListName).c_str());
        RestoreTargets();
        return 0;
    }

    const Outcome outcome = RunPackage(results, splices);
    // A result no picture has: nothing may have been written.
    if (results && outcome == Outcome::Applied && !results->empty()) Finding("applied although no result could match");

    CheckEverythingElse(controlList, data, resultList, spliceList);
    CheckTargetFolder(controlList, outcome);
    unlink((g_folders.package + package::kResultListName).c_str());
    unlink((g_folders.package + package::kSpliceListName).c_str());
    RestoreTargets();
    return 0;
}
