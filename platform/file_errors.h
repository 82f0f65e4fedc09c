#pragma once
// What Windows means when it refuses to create or write a file, in words a user can act on. The
// C runtime folds every refusal (a file another program holds, a write-protected medium, a folder
// without write permission) into EACCES, and the system's own texts are vague ("Access is
// denied."), so the codes are told apart here by meaning. Plain, so the table is tested on every
// system; the Windows files (out_file_win32.cpp, file_io_win32.cpp) use it.
#include <cstdint>

namespace orv {

// The Windows error codes a file's creation or writing meets (winerror.h).
enum class WinFileError : std::uint32_t {
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    InvalidDrive = 15,
    WriteProtect = 19,
    NotReady = 21,
    SharingViolation = 32,
    LockViolation = 33,
    HandleDiskFull = 39,
    BadNetPath = 53,
    BadNetName = 67,
    DiskFull = 112,
    InvalidName = 123,
    BadPathName = 161,
    FilenameTooLong = 206,
    Directory = 267,
};

// An access refusal is told apart further by what stands at the path.
enum class AccessRefusal { NoWritePermission, ReadOnlyFile, IsFolder };

// The meaning of code for a file at a path, nullptr when the table does not know it (the
// system's own text is used then). ERROR_ACCESS_DENIED reads as the refusal given.
const char* FileErrorMeaning(std::uint32_t code,
                             AccessRefusal refusal = AccessRefusal::NoWritePermission);

}  // namespace orv
