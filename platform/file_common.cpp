// The parts of file.h written once for every system, over the primitives
// each system's file.cpp gives: the read and write loops, whole-file writes,
// free names and the exclusive-create retries, and the copy that replaces.
#include "platform/file.h"

#include <string>
#include <vector>

#include "platform/path.h"

namespace platform {

namespace {

// How often a free name is looked for again when another program took it
// between the look and the create.
constexpr int kCreateAttempts = 100;

}  // namespace

// Loops because one ReadOnce may move fewer bytes than asked; a zero ends the loop at the end of
// the file, while a failure midway returns -1 and drops the count of bytes already read.
int64_t File::Read(void *buffer, size_t n) {
    if (!IsOpen()) return -1;
    auto *out = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < n) {
        const int64_t got = ReadOnce(out + done, n - done);
        if (got < 0) return -1;
        if (got == 0) break;  // end of file
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

bool File::WriteAll(const void *buffer, size_t n) {
    // The size limit is checked once for all n bytes before the first write, so a refused write
    // leaves the file as it was.
    if (!IsOpen() || !FitsSizeLimit(n)) return false;
    const auto *in = static_cast<const char *>(buffer);
    size_t done = 0;
    while (done < n) {
        const int64_t put = WriteOnce(in + done, n - done);
        // A write that moves no bytes counts as a failure; retrying it would loop forever.
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

int64_t File::ReadAt(int64_t offset, void *buffer, size_t n) const {
    if (!IsOpen() || offset < 0) return -1;
    auto *out = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < n) {
        // The offset moves on by the bytes already read, so each retry continues where the last
        // stopped without touching the file position.
        const int64_t got = ReadOnceAt(offset + static_cast<int64_t>(done), out + done, n - done);
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string &path) {
    File file = File::OpenRead(path);
    if (!file.IsOpen()) return std::nullopt;
    const int64_t size = file.Size();
    if (size < 0) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // The size is taken once: a file that shrank meanwhile reads short and gives nullopt, and one
    // that grew gives only its first size bytes. An empty file gives an empty vector.
    if (file.Read(bytes.data(), bytes.size()) != size) return std::nullopt;
    return bytes;
}

bool WriteWholeFile(const std::string &path, const void *bytes, size_t n) {
    File file = File::Create(path);
    if (!file.IsOpen()) return false;
    // Close's result counts too, since a write may only fail when the file is closed.
    if (file.WriteAll(bytes, n) && file.Close()) return true;
    file.Close();
    DeleteFile(path);
    return false;
}

std::string FreeFileName(const std::string &folder, const std::string &stem, const std::string &extension) {
    // FileExists sees a dangling symbolic link too: it names nothing
    // readable, but creating a file through it would write wherever it points.
    std::string candidate = folder + stem + extension;
    // Example: when "a.txt" and "a-1.txt" both exist, the result is "a-2.txt".
    for (int n = 1; FileExists(candidate); ++n) candidate = folder + stem + "-" + std::to_string(n) + extension;
    return candidate;
}

FreshFile CreateFreshFile(const std::string &folder, const std::string &stem, const std::string &extension,
                          unsigned mode) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string path = FreeFileName(folder, stem, extension);
        bool nameTaken = false;
        File file = File::CreateNew(path, mode, &nameTaken);
        if (file.IsOpen()) return {std::move(file), std::move(path)};
        // Only a taken name is worth another look; any other failure (say, a folder that cannot be
        // written) ends the loop at once.
        if (!nameTaken) break;
    }
    return {File(), std::string()};
}

std::string CreateFreshLink(const std::string &folder, const std::string &stem, const std::string &extension,
                            const std::string &existing) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string path = FreeFileName(folder, stem, extension);
        bool nameTaken = false;
        if (LinkNew(existing, path, &nameTaken)) return path;
        // A system without hard links fails for another reason than a taken name, so the caller
        // gets an empty path on the first try.
        if (!nameTaken) break;
    }
    return std::string();
}

namespace {

bool CopyContents(File &from, File &to) {
    std::vector<char> buffer(1 << 16);
    while (true) {
        const int64_t n = from.Read(buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0) return true;
        if (!to.WriteAll(buffer.data(), static_cast<size_t>(n))) return false;
    }
}

}  // namespace

bool CopyFileOverwrite(const std::string &src, const std::string &dst) {
    File from = File::OpenRead(src);
    if (!from.IsOpen()) return false;
    const int mode = from.PermissionBits();
    if (mode < 0) return false;

    // The temporary is made in dst's own folder, so ReplaceByRename moves it within one folder.
    FreshFile fresh = CreateFreshFile(ExtractFilePath(dst), ExtractFileName(dst), ".part");
    if (!fresh.file.IsOpen()) return false;
    // Each step runs only if the one before succeeded: the permission bits go on before Sync so
    // they reach the disk with the bytes.
    const bool written = CopyContents(from, fresh.file) && fresh.file.SetPermissionBits(mode) &&
                         fresh.file.Sync() && fresh.file.Close();
    // On any failure the temporary is closed and removed, and dst keeps its old bytes.
    if (!written || !ReplaceByRename(fresh.path, dst)) {
        fresh.file.Close();
        DeleteFile(fresh.path);
        return false;
    }
    return true;
}

}  // namespace platform
