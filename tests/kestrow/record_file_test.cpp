#include "kestrow/record_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include "tests/platform/file_size_limit.h"
#endif

namespace orv {
namespace {

struct FakePrompts : IPrompts {
    std::optional<std::string> answer;
    SaveFileRequest asked;
    void MessageBox(const std::string&) override {}
    std::optional<std::string> AskSavePath(const SaveFileRequest& r) override {
        asked = r;
        return answer;
    }
};

class RecordFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("orv-rec-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::filesystem::path dir_;
};

TEST(RecordName, LocalTimeFormsTheDefaultName) {
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 3, t.tm_mday = 28, t.tm_hour = 2, t.tm_min = 45, t.tm_sec = 42;
    EXPECT_EQ(DefaultRecordName(t), "vive_Real_20240428024542.txt");
}

TEST_F(RecordFileTest, SamplesBecomeLinesWithSpaceCrLf) {
    FakePrompts prompts;
    prompts.answer = (dir_ / "run.txt").string();
    CRecordFile rec;
    ASSERT_EQ(rec.CreateNew(prompts), CRecordFile::Outcome::Opened);
    EXPECT_EQ(prompts.asked.title, "请新建保存实时采样数据的文件");
    EXPECT_EQ(prompts.asked.defaultName.rfind("vive_Real_", 0), 0u);
    EXPECT_TRUE(prompts.asked.overwritePrompt);
    for (int s : {12, 300, 7}) EXPECT_TRUE(rec.WriteSample(s));
    rec.Close();
    ASSERT_TRUE(rec.Finish(5000));  // the writer thread writes what it was given
    EXPECT_EQ(Slurp(*prompts.answer), "12 \r\n300 \r\n7 \r\n");
}

TEST_F(RecordFileTest, CancelOpensNothingAndWritesNothing) {
    FakePrompts prompts;
    CRecordFile rec;
    EXPECT_EQ(rec.CreateNew(prompts), CRecordFile::Outcome::Cancelled);
    EXPECT_FALSE(rec.IsOpen());
    EXPECT_TRUE(rec.WriteSample(5));
}

TEST_F(RecordFileTest, ExistingFileIsEmptiedAndAHeldFileIsRefused) {
    const std::string path = (dir_ / "old.txt").string();
    std::ofstream(path) << "old content\n";
    CRecordFile a, b;
    ASSERT_TRUE(a.Open(path));
    EXPECT_EQ(Slurp(path), "");
    a.WriteSample(1);
    EXPECT_FALSE(b.Open(path));  // in use by the first recording: left intact
    ASSERT_TRUE(a.Finish(5000));
    EXPECT_EQ(Slurp(path), "1 \r\n");
}

TEST_F(RecordFileTest, UncreatableFileFailsWithAReason) {
    FakePrompts prompts;
    prompts.answer = (dir_ / "no" / "such" / "dir.txt").string();
    CRecordFile rec;
    EXPECT_EQ(rec.CreateNew(prompts), CRecordFile::Outcome::Failed);
    EXPECT_FALSE(rec.IsOpen());
    EXPECT_NE(rec.error().message().find("No such file"), std::string::npos);
}

// A full disk is played by /dev/full and a file size limit, which Windows has neither of.
#ifndef _WIN32
TEST_F(RecordFileTest, FullDiskClosesTheFileAndReportsOnce) {
    CRecordFile rec;
    ASSERT_TRUE(rec.Open("/dev/full"));
    EXPECT_TRUE(rec.WriteSample(42));  // handed to the writer, which finds the disk full
    ASSERT_TRUE(rec.Finish(5000));
    EXPECT_FALSE(rec.WriteSample(43));
    EXPECT_NE(rec.error().message().find("No space left"), std::string::npos)
        << rec.error().message();
    EXPECT_FALSE(rec.IsOpen());
    EXPECT_TRUE(rec.WriteSample(44));  // closed now: nothing more to report
    EXPECT_TRUE(rec.CheckWriter());
}

TEST_F(RecordFileTest, FullDiskLeavesOnlyWholeLines) {
    const std::string path = (dir_ / "full.txt").string();
    // "100 \r\n" and on are 6 bytes each: the 17th line runs into the 100-byte limit.
    const int code = testing::RunWithFileSizeLimit(100, [&] {
        CRecordFile rec;
        if (!rec.Open(path)) return 1;
        // The writer thread meets the limit; the recording learns of it at a later sample or
        // at the check, whichever comes first.
        bool failed = false;
        for (int s = 100; s < 200; ++s) failed = !rec.WriteSample(s) || failed;
        if (!rec.Finish(5000)) return 2;
        failed = !rec.CheckWriter() || failed;
        return failed ? 0 : 3;
    });
    ASSERT_EQ(code, 0);
    std::string expected;
    for (int s = 100; s < 116; ++s) expected += std::to_string(s) + " \r\n";
    EXPECT_EQ(Slurp(path), expected);
}
#endif

}  // namespace
}  // namespace orv
