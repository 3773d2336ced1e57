#pragma once
// The Win32 API for the files of this folder. Include it after every platform header: <windows.h>
// defines macros with the names of platform constants (WM_CREATE, VK_LEFT, MB_OK ...), which the
// platform headers declare themselves, and macros with the names of Window's operations
// (CreateWindow, PostMessage ...), which are taken back here; the code calls the wide-character
// functions by their full names.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef CreateWindow
#undef RegisterClass
#undef UnregisterClass
#undef PostMessage
#undef SendMessage
#undef GetMessage
#undef PeekMessage
#undef DispatchMessage
#undef DefWindowProc

#include <string>

namespace platform::win32 {

// UTF-8 <-> UTF-16 for the wide-character calls.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

} // namespace platform::win32
