#pragma once
// Windows only: the programs keep text and paths in UTF-8 and hand the system UTF-16, so any file
// name and any text works whatever the user's code page; and the system's error texts.
#include <string>
#include <string_view>

#include "platform/status.h"

namespace orv {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
// The system's text for a GetLastError() code, without the trailing line end.
std::string Win32ErrorText(unsigned long err);
// A failed Win32 call: what was attempted and the system's reason.
Status StatusFromWin32(std::string what, unsigned long err);
// A file at path that could not be created or written: the reason told by its meaning
// (file_errors.h), looking at what stands at path when access was refused.
Status FileStatusFromWin32(std::string what, const std::string& path, unsigned long err);

}  // namespace orv
