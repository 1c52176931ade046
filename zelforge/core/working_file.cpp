/*
 * Owns one scratch file: the constructor only picks a free name, Write creates and fills it,
 * ReadBack returns it whole, and the destructor deletes it once Write has succeeded.
 */
#include "zelforge/core/working_file.h"

#include <utility>

#include "platform/file.h"

namespace zelforge {

namespace {

constexpr const char *kStem = "temp";

}  // namespace

WorkingFile::WorkingFile(const std::string &folder)
    : folder_(folder), path_(platform::FreeFileName(folder, kStem, "")) {}

WorkingFile::~WorkingFile() {
    if (created_) platform::DeleteFile(path_);
}

bool WorkingFile::Write(const std::vector<uint8_t> &bytes) {
    platform::FreshFile fresh = platform::CreateFreshFile(folder_, kStem, "");
    // On failure the name picked at construction stays, for the report.
    if (!fresh.file.IsOpen()) return false;
    // Adopts the name actually created, which may differ from the one picked at construction.
    path_ = std::move(fresh.path);
    created_ = true;
    platform::File &file = fresh.file;
    if (file.WriteAll(bytes.data(), bytes.size()) && file.Close()) return true;
    file.Close();
    // No partial file stays; clearing created_ stops the destructor deleting the path again.
    platform::DeleteFile(path_);
    created_ = false;
    return false;
}

std::optional<std::vector<uint8_t>> WorkingFile::ReadBack(int64_t maxLength) const {
    platform::File file = platform::File::OpenRead(path_);
    if (!file.IsOpen()) return std::nullopt;
    const int64_t length = file.Size();
    // Checked before allocating, so an oversized file costs no memory.
    if (length <= 0 || length > maxLength) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (file.Read(bytes.data(), bytes.size()) != length) return std::nullopt;
    return bytes;
}

}  // namespace zelforge
