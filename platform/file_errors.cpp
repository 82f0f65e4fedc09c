/*
 * Turns a Windows error code into a fixed English phrase by searching a small table. Access denied
 * is answered before the search, since its phrase depends on what stands at the path, which the
 * caller passes in. The phrases are string literals, so the returned pointer stays valid and is
 * not to be freed.
 */
#include "platform/file_errors.h"

namespace orv {
namespace {

struct Meaning {
    WinFileError code;
    const char* text;
};

constexpr Meaning kMeanings[] = {
    {WinFileError::FileNotFound, "no such file or folder"},
    {WinFileError::PathNotFound, "the folder does not exist"},
    {WinFileError::InvalidDrive, "the drive does not exist"},
    {WinFileError::WriteProtect, "the medium is write-protected"},
    {WinFileError::NotReady, "the drive is not ready"},
    {WinFileError::SharingViolation, "the file is in use by another program"},
    {WinFileError::LockViolation, "the file is in use by another program"},
    {WinFileError::HandleDiskFull, "the disk is full"},
    {WinFileError::DiskFull, "the disk is full"},
    {WinFileError::BadNetPath, "the network path was not found"},
    {WinFileError::BadNetName, "the network path was not found"},
    {WinFileError::InvalidName, "the name is not a valid file name"},
    {WinFileError::BadPathName, "the name is not a valid file name"},
    {WinFileError::FilenameTooLong, "the path is too long"},
    {WinFileError::Directory, "the folder name is not valid"},
};

}  // namespace

const char* FileErrorMeaning(std::uint32_t code, AccessRefusal refusal) {
    // Code 5 with IsFolder gives "it is a folder". The table has no row for code 5, so a new
    // AccessRefusal value without a case here would end in nullptr.
    if (code == static_cast<std::uint32_t>(WinFileError::AccessDenied)) {
        switch (refusal) {
            case AccessRefusal::ReadOnlyFile:
                return "the file is read-only";
            case AccessRefusal::IsFolder:
                return "it is a folder";
            case AccessRefusal::NoWritePermission:
                return "no permission to write there (the folder is read-only or another "
                       "user's)";
        }
    }
    // Codes may share a phrase: 39 and 112 both give "the disk is full".
    for (const Meaning& m : kMeanings)
        if (static_cast<std::uint32_t>(m.code) == code) return m.text;
    return nullptr;
}

}  // namespace orv
