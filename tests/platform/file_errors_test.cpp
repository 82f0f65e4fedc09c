// Windows' refusals of a file, told by their meaning: every code a user meets while creating or
// writing a recording, a log or the settings has words that say what to do about it.
#include "platform/file_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

TEST(FileErrorMeaning, EachRefusalIsToldByWhatItMeans) {
    struct Case {
        WinFileError code;
        AccessRefusal refusal;
        const char* meaning;
    };
    const Case cases[] = {
        {WinFileError::AccessDenied, AccessRefusal::NoWritePermission,
         "no permission to write there (the folder is read-only or another user's)"},
        {WinFileError::AccessDenied, AccessRefusal::ReadOnlyFile, "the file is read-only"},
        {WinFileError::AccessDenied, AccessRefusal::IsFolder, "it is a folder"},
        {WinFileError::SharingViolation, AccessRefusal::NoWritePermission,
         "the file is in use by another program"},
        {WinFileError::LockViolation, AccessRefusal::NoWritePermission,
         "the file is in use by another program"},
        {WinFileError::WriteProtect, AccessRefusal::NoWritePermission,
         "the medium is write-protected"},
        {WinFileError::PathNotFound, AccessRefusal::NoWritePermission, "the folder does not exist"},
        {WinFileError::FileNotFound, AccessRefusal::NoWritePermission, "no such file or folder"},
        {WinFileError::InvalidDrive, AccessRefusal::NoWritePermission, "the drive does not exist"},
        {WinFileError::NotReady, AccessRefusal::NoWritePermission, "the drive is not ready"},
        {WinFileError::DiskFull, AccessRefusal::NoWritePermission, "the disk is full"},
        {WinFileError::HandleDiskFull, AccessRefusal::NoWritePermission, "the disk is full"},
        {WinFileError::BadNetPath, AccessRefusal::NoWritePermission,
         "the network path was not found"},
        {WinFileError::InvalidName, AccessRefusal::NoWritePermission,
         "the name is not a valid file name"},
        {WinFileError::FilenameTooLong, AccessRefusal::NoWritePermission, "the path is too long"},
    };
    for (const Case& c : cases) {
        const char* got = FileErrorMeaning(static_cast<std::uint32_t>(c.code), c.refusal);
        ASSERT_NE(got, nullptr) << static_cast<int>(c.code);
        EXPECT_EQ(std::string(got), c.meaning) << static_cast<int>(c.code);
    }
}

// Only an access refusal looks at what stands at the path; "in use" means another program.
TEST(FileErrorMeaning, OnlyTheRefusalOfAnotherProgramReadsAsInUse) {
    for (std::uint32_t code = 0; code < 2000; ++code) {
        const char* got = FileErrorMeaning(code, AccessRefusal::IsFolder);
        const bool inUse = got != nullptr && std::string(got).find("in use") != std::string::npos;
        const bool held = code == static_cast<std::uint32_t>(WinFileError::SharingViolation) ||
                          code == static_cast<std::uint32_t>(WinFileError::LockViolation);
        EXPECT_EQ(inUse, held) << code;
    }
    EXPECT_EQ(FileErrorMeaning(0), nullptr);  // the system's own text is used for the rest
    EXPECT_EQ(FileErrorMeaning(1450), nullptr);
    EXPECT_EQ(std::string(FileErrorMeaning(32, AccessRefusal::IsFolder)),
              "the file is in use by another program");
}

}  // namespace
}  // namespace orv
