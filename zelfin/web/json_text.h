#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zelfin::web {

// text (UTF-8) as a JSON string literal, quotes included: the quote, the
// backslash and every control character escaped; other bytes as they are.
[[nodiscard]] std::string JsonString(std::string_view text);

// A JSON array of strings.
[[nodiscard]] std::string JsonStrings(const std::vector<std::string> &texts);

}  // namespace zelfin::web
