// A log that runs into a full disk keeps only whole lines, so every reader sees whole frames.
#include <gtest/gtest.h>

#include "tests/platform/file_size_limit.h"
#include "zintra/log_file.h"
#include "zintra_fakes.h"

namespace orv {
namespace {

TEST(LogFileFullDisk, ProtocolLogEndsOnTheLastWholeFrame) {
    test::TempFolder dir;
    const std::string path = dir.File("pro.txt");
    // "F0 C0 1A 03 55\r\n" is 16 bytes: the 7th line runs into the 100-byte limit.
    const std::uint8_t frame[] = {0xF0, 0xC0, 0x1A, 0x03, 0x55};
    const int code = testing::RunWithFileSizeLimit(100, [&] {
        CLogFile log;
        if (!log.Open(path)) return 1;
        // The writer thread meets the limit; the log learns of it at a later line or check.
        bool failed = false;
        for (int i = 0; i < 20 && !failed; ++i) failed = !log.WriteFrame(frame, 5);
        log.WaitForWrites(-1);
        if (!failed) failed = !log.CheckWriters();
        if (!failed) return 3;
        return log.IsOpen() ? 2 : 0;
    });
    ASSERT_EQ(code, 0);
    std::string expected;
    for (int i = 0; i < 6; ++i) expected += "F0 C0 1A 03 55\r\n";
    EXPECT_EQ(test::ReadAll(path), expected);
}

}  // namespace
}  // namespace orv
