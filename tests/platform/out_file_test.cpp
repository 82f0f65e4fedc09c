#include "platform/out_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/platform/file_size_limit.h"

namespace orv {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class OutFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("orv-out-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

// Each write is one record: the write that runs into the limit must not leave its first bytes.
TEST_F(OutFileTest, WriteCutShortByAFullDiskLeavesNoPartOfIt) {
    const std::string path = Path("lines.txt");
    const int code = testing::RunWithFileSizeLimit(10, [&] {
        COutFile file;
        if (!file.Open(path)) return 1;
        if (!file.Write("first\n", 6)) return 2;
        const Status st = file.Write("second\n", 7);  // 4 bytes fit, then EFBIG
        if (st) return 3;
        return st.error() == EFBIG ? 0 : 4;
    });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(Slurp(path), "first\n");
}

TEST_F(OutFileTest, WritesAfterACutGoOnWhereTheLastWholeRecordEnded) {
    const std::string path = Path("resumed.txt");
    const int code = testing::RunWithFileSizeLimit(10, [&] {
        COutFile file;
        if (!file.Open(path) || !file.Write("first\n", 6) || file.Write("second\n", 7)) return 1;
        return file.Write("ok\n", 3) ? 0 : 2;  // room for 4 bytes after the cut
    });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(Slurp(path), "first\nok\n");
}

TEST_F(OutFileTest, DeviceThatRefusesEveryWriteIsReported) {
    COutFile file;
    ASSERT_TRUE(file.Open("/dev/full"));
    const Status st = file.Write("x\n", 2);
    EXPECT_FALSE(st);
    EXPECT_EQ(st.error(), ENOSPC);
}

}  // namespace
}  // namespace orv
