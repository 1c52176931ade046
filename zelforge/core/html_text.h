#pragma once
#include <string>
#include <string_view>

namespace zelforge {

// text (UTF-8) safe inside an HTML element or a quoted attribute: &, <, >,
// " and ' as character references, every other byte as it is.
[[nodiscard]] std::string HtmlEscaped(std::string_view text);

}  // namespace zelforge
