#include "platform/out_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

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

// Two programs (or a program and a test) may both write to /dev/null: only files are held.
TEST_F(OutFileTest, ADeviceIsSharedWhileAFileIsHeld) {
    COutFile first, second;
    ASSERT_TRUE(first.Open("/dev/null"));
    ASSERT_TRUE(second.Open("/dev/null"));
    EXPECT_TRUE(first.Write("a\n", 2));
    EXPECT_TRUE(second.Write("b\n", 2));
    COutFile holder, refused;
    ASSERT_TRUE(holder.Open(Path("held.txt")));
    const Status st = refused.Open(Path("held.txt"));
    EXPECT_FALSE(st);
    EXPECT_EQ(st.error(), EBUSY);
}

// A pipe is an output like any other, but its reader may never come or may leave: the open must
// not wait for a reader, writes must wait for a slow one rather than lose bytes, and a reader
// gone must come back as an error (with SIGPIPE ignored, as the programs do).
TEST_F(OutFileTest, PipeWithoutReaderIsRefusedAtOnceAndSlowOrLeavingReadersAreHandled) {
    const std::string fifo = Path("r.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    COutFile file;
    const Status none = file.Open(fifo);
    EXPECT_FALSE(none);
    EXPECT_NE(none.message().find("nobody reads this pipe"), std::string::npos) << none.message();

    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(file.Open(fifo));
    // Far more than the pipe holds, read slowly on another thread.
    const std::string block(256 * 1024, 'x');
    std::size_t got = 0;
    std::thread drain([&] {
        ::fcntl(reader, F_SETFL, 0);
        char buf[4096];
        while (got < block.size()) {
            const ssize_t n = ::read(reader, buf, sizeof buf);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
    });
    EXPECT_TRUE(file.Write(block.data(), block.size()));
    drain.join();
    EXPECT_EQ(got, block.size());

    ::close(reader);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const Status gone = file.Write("more\n", 5);
    std::signal(SIGPIPE, previous);
    EXPECT_FALSE(gone);
    EXPECT_EQ(gone.error(), EPIPE);
}

}  // namespace
}  // namespace orv
