#pragma once
#include <optional>
#include <string>
#include <string_view>

// Code page 932 <-> UTF-8 from tables generated out of glibc's "CP932"
// converter (platform/web/cp932_table_maker.cpp), for builds with no
// converter of their own (WebAssembly). The contract is platform/cp932.h's;
// the names live apart so that a native test can link these next to the
// iconv versions and compare the two.
namespace platform::cp932_tables {

// nullopt when a byte or pair has no character, or a lead byte ends the text.
[[nodiscard]] std::optional<std::string> ToUtf8(std::string_view cp932);

// nullopt on broken UTF-8 (overlong forms, surrogates, code points above
// U+10FFFF, truncated or stray bytes) and on any character with no code page
// 932 form. Where a character has two forms, gives the one glibc writes.
[[nodiscard]] std::optional<std::string> FromUtf8(std::string_view utf8);

// For showing bytes to a person only. A byte that starts no character, or a
// lead byte whose pair has none, becomes U+FFFD and decoding goes on at the
// next byte (a bad pair's second byte is read again on its own); a lead byte
// at the very end becomes one U+FFFD.
[[nodiscard]] std::string ToUtf8ForDisplay(std::string_view cp932);

}  // namespace platform::cp932_tables
