/*
 * Converts text between UTF-8 and UTF-16 and turns Windows error codes into Status values with a
 * readable reason. FileStatusFromWin32 prefers the wording of FileErrorMeaning and falls back to
 * StatusFromWin32, which takes the system's own message by way of Win32ErrorText and Narrow.
 */
#include "platform/file_errors.h"
#include "platform/win32_api.h"
#include "platform/win32_text.h"

namespace orv {

// FileStatusFromWin32 hands the raw Windows code to FileErrorMeaning as a plain number, so the
// enum's values must equal the system's; a mismatch stops the build here.
static_assert(static_cast<DWORD>(WinFileError::AccessDenied) == ERROR_ACCESS_DENIED);
static_assert(static_cast<DWORD>(WinFileError::WriteProtect) == ERROR_WRITE_PROTECT);
static_assert(static_cast<DWORD>(WinFileError::SharingViolation) == ERROR_SHARING_VIOLATION);
static_assert(static_cast<DWORD>(WinFileError::PathNotFound) == ERROR_PATH_NOT_FOUND);
static_assert(static_cast<DWORD>(WinFileError::DiskFull) == ERROR_DISK_FULL);
static_assert(static_cast<DWORD>(WinFileError::InvalidName) == ERROR_INVALID_NAME);
static_assert(static_cast<DWORD>(WinFileError::Directory) == ERROR_DIRECTORY);

std::wstring Widen(std::string_view utf8) {
    // The conversion call reports a length of zero as an error, so empty text is answered before
    // it.
    if (utf8.empty()) return {};
    // The first call only measures, the second fills. As the length is passed explicitly, n counts
    // no terminator: the two UTF-8 bytes of "é" give n = 1.
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

std::string Win32ErrorText(unsigned long err) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer in text, hence the cast
    // and the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 alone, since no
    // arguments are passed.
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = n ? Narrow(std::wstring_view(text, n)) : std::string();
    if (text) ::LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    // A code the system has no message for gives n = 0 and ends up here, so the reason is never
    // blank.
    if (out.empty()) out = "error " + std::to_string(err);
    return out;
}

Status StatusFromWin32(std::string what, unsigned long err) {
    return Status::FromSystem(std::move(what), static_cast<int>(err), Win32ErrorText(err));
}

Status FileStatusFromWin32(std::string what, const std::string& path, unsigned long err) {
    // This stays the answer when the attributes cannot be read, for instance because nothing
    // exists at path.
    AccessRefusal refusal = AccessRefusal::NoWritePermission;
    if (err == ERROR_ACCESS_DENIED) {
        const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
        // The folder test comes first because a folder can carry the read-only attribute too.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            refusal = AccessRefusal::IsFolder;
        else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            refusal = AccessRefusal::ReadOnlyFile;
    }
    const char* meaning = FileErrorMeaning(static_cast<std::uint32_t>(err), refusal);
    if (!meaning) return StatusFromWin32(std::move(what), err);
    return Status::FromSystem(std::move(what), static_cast<int>(err), meaning);
}

}  // namespace orv
