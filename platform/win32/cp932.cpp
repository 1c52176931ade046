// Code page 932 through Windows' own tables, named explicitly: a package's
// names must come out the same on a Windows whose ANSI code page is not 932.
#include "platform/cp932.h"

#include <windows.h>

namespace platform {

namespace {

std::optional<std::wstring> ToWide(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) return std::wstring();
    const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                      nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    return wide;
}

std::optional<std::string> FromWide(UINT codePage, const std::wstring &wide) {
    if (wide.empty()) return std::string();
    // Code page 932 accepts no flags here; a character without a CP932 form is
    // caught through the default-character report instead.
    BOOL usedDefault = FALSE;
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL *defaultUsed = utf8 ? nullptr : &usedDefault;
    const int n = WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, defaultUsed);
    if (n <= 0 || usedDefault) return std::nullopt;
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                        defaultUsed);
    return out;
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
    const auto wide = ToWide(932, cp932);
    if (!wide) return std::nullopt;
    return FromWide(CP_UTF8, *wide);
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
    const auto wide = ToWide(CP_UTF8, utf8);
    if (!wide) return std::nullopt;
    return FromWide(932, *wide);
}

std::string Cp932ToUtf8ForDisplay(std::string_view cp932) {
    // Without MB_ERR_INVALID_CHARS a byte that does not convert becomes U+FFFD.
    if (cp932.empty()) return {};
    const int n = MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), wide.data(), n);
    return FromWide(CP_UTF8, wide).value_or(std::string());
}

}  // namespace platform
