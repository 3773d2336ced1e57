/*
 * Converts text in two passes: a call without an output buffer returns the length needed, then a
 * second fills a string of that size. Empty input or a failed first pass gives an empty string.
 */
#include "platform/win32/Win32Api.h"

namespace platform::win32 {

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    // Passing the length keeps embedded nulls and leaves no terminator in the count.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(const std::wstring& utf16) {
    if (utf16.empty()) return std::string();
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                        nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

} // namespace platform::win32
