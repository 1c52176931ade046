// Code page 932 for builds with no converter of their own (WebAssembly):
// the generated tables, which give what glibc's "CP932" gives.
#include "platform/cp932.h"

#include "platform/web/cp932_tables.h"

namespace platform {

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) { return cp932_tables::ToUtf8(cp932); }

std::optional<std::string> Utf8ToCp932(std::string_view utf8) { return cp932_tables::FromUtf8(utf8); }

std::string Cp932ToUtf8ForDisplay(std::string_view cp932) { return cp932_tables::ToUtf8ForDisplay(cp932); }

}  // namespace platform
