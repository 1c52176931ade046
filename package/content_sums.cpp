/*
 * Reads, writes and checks lists of SHA-256 sums laid out as hash, two blanks, name. The Sha256
 * functions hash a file in 64 KB reads, or a buffer in one call. AddContentSum builds a list,
 * keeping the first hash given for each name. FormatContentList and ParseContentList convert
 * between a list and its text. NamesAreEntries, CoversEveryEntry and HashOf compare a list with a
 * control list's entries by exact name.
 */
#include "package/content_sums.h"

#include <memory>

#include "package/package_files.h"
#include "package/sha256.h"
#include "platform/file.h"

namespace package {

namespace {

// An empty string passes; callers fix the length first.
bool IsLowerHex(const std::string &text) {
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::optional<std::string> Sha256OfFile(const std::string &path) {
    platform::File file = platform::File::OpenRead(path);
    if (!file.IsOpen()) return std::nullopt;
    Sha256 hash;
    // Setting up the hash can fail before any byte is read.
    if (hash.Failed()) return std::nullopt;
    std::vector<unsigned char> buffer(1 << 16);
    while (true) {
        const int64_t n = file.Read(buffer.data(), buffer.size());
        // A read error gives nullopt, not a hash of the bytes read so far.
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        if (!hash.Update(buffer.data(), static_cast<size_t>(n))) return std::nullopt;
    }
    return hash.HexDigest();
}

std::string Sha256OfBytes(const void *bytes, size_t n) {
    Sha256 hash;
    // An empty string stands for any failure, since this returns no optional.
    if (!hash.Update(bytes, n)) return std::string();
    return hash.HexDigest().value_or(std::string());
}

void AddContentSum(ContentList &list, const std::string &name, const std::string &hash) {
    // A linear search on each add, so n distinct names cost about n²/2 comparisons.
    for (const ContentSum &sum : list)
        if (sum.name == name) return;
    list.push_back({hash, name});
}

std::string FormatContentList(const ContentList &list) {
    std::string text;
    for (const ContentSum &sum : list) text += sum.hash + "  " + sum.name + "\n";
    return text;
}

std::optional<ContentList> ParseContentList(const std::string &bytes) {
    constexpr size_t kHashLength = 64;
    ContentList list;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find('\n', start);
        if (end == std::string::npos) return std::nullopt;
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        // A line needs 64 hash digits, two blanks and at least one name byte: 67 characters.
        // Example: a 66-character line, whose name would be empty, is refused.
        if (line.size() < kHashLength + 3 || line.compare(kHashLength, 2, "  ") != 0) return std::nullopt;
        // The name is every byte after the blanks, including trailing blanks or a carriage return.
        ContentSum sum{line.substr(0, kHashLength), line.substr(kHashLength + 2)};
        if (!IsLowerHex(sum.hash)) return std::nullopt;
        // A repeated name rejects the whole text, unlike AddContentSum, which keeps the first.
        for (const ContentSum &earlier : list)
            if (earlier.name == sum.name) return std::nullopt;
        list.push_back(std::move(sum));
    }
    // Empty input gives an empty list, not nullopt.
    return list;
}

bool NamesAreEntries(const ContentList &sums, const platform::TStringList &controlList) {
    const int count = EntryCount(controlList);
    for (const ContentSum &sum : sums) {
        bool found = false;
        // Entries are numbered 1 to EntryCount, and names match only as identical bytes.
        for (int k = 1; k <= count && !found; ++k) found = controlList[EntryLine(k, EntryField::Name)] == sum.name;
        if (!found) return false;
    }
    return true;
}

bool CoversEveryEntry(const ContentList &sums, const platform::TStringList &controlList) {
    const int count = EntryCount(controlList);
    for (int k = 1; k <= count; ++k)
        if (HashOf(sums, controlList[EntryLine(k, EntryField::Name)]) == nullptr) return false;
    return true;
}

const std::string *HashOf(const ContentList &sums, const std::string &name) {
    for (const ContentSum &sum : sums)
        if (sum.name == name) return &sum.hash;
    return nullptr;
}

}  // namespace package
