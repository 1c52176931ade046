#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/string_list.h"

namespace package {

// The fifth package member: the SHA-256 of every old file as the author
// selected it, so the applier can refuse a file of the right size but other
// content. Same layout as the sha256sum tool's output, so that
// "sha256sum -c zelfin.sum" run in the target folder checks ASCII names.
inline constexpr const char *kContentListName = "zelfin.sum";

// The sixth: the SHA-256 of every file as the applier must write it, in
// the same layout. The author's tool computes each result with the library
// and path the applier takes; the applier checks every new picture against
// it before anything replaces an old file, and a folder already matching it
// is "already updated". "sha256sum -c zelfin.result" passes after a run.
inline constexpr const char *kResultListName = "zelfin.result";

struct ContentSum {
    std::string hash;  // 64 lower-case hexadecimal digits
    std::string name;  // code page 932 bytes, exactly as on the name line
};

// One line per distinct old file, in order of first appearance.
using ContentList = std::vector<ContentSum>;

// The SHA-256 of a file's bytes as 64 lower-case hex digits (OpenSSL's
// libcrypto). nullopt when the file cannot be opened as a regular file or
// read to its end.
[[nodiscard]] std::optional<std::string> Sha256OfFile(const std::string &path);
// The same of bytes in memory.
[[nodiscard]] std::string Sha256OfBytes(const void *bytes, size_t n);

// Adds name with hash unless the list already has a line for name: the
// first hash recorded for a name is the one kept.
void AddContentSum(ContentList &list, const std::string &name, const std::string &hash);

// The file's bytes: "<hash><two blanks><name>\n" per line, nothing else.
[[nodiscard]] std::string FormatContentList(const ContentList &list);

// Parses those bytes. nullopt for anything else: a line without its line
// feed, a hash that is not 64 lower-case hex digits, a separator other than
// two blanks, an empty name, or a name given twice.
[[nodiscard]] std::optional<ContentList> ParseContentList(const std::string &bytes);

// Every name of the list is the name line of at least one entry.
[[nodiscard]] bool NamesAreEntries(const ContentList &sums, const platform::TStringList &controlList);

// Every entry's name line has a line in the list.
[[nodiscard]] bool CoversEveryEntry(const ContentList &sums, const platform::TStringList &controlList);

// The hash the list gives name, or nullptr.
[[nodiscard]] const std::string *HashOf(const ContentList &sums, const std::string &name);

}  // namespace package
