/*
 * Checks the text log behind both the protocol and the data log: line format, suggested names,
 * opening and closing by one toggle, and failures. Lines are handed to a writer thread, so a
 * successful write call only means the line was accepted. The tests therefore wait for the writer
 * before they read the file or expect an error to be known.
 */
#include "zintra/log_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>

#include "zintra_fakes.h"

namespace orv {
namespace {

using test::AnswerPrompt;
using test::ReadAll;
using test::TempFolder;

TEST(LogFile, LinesHaveTheirExactBytes) {
    const std::uint8_t frame[] = {0xF0, 0xC0, 0x05, 0x01, 0x02, 0x03, 0x02, 0x10, 0x20, 0xED};
    std::string line;
    CLogFile::FormatFrameLine(frame, 10, line);
    EXPECT_EQ(line, "F0 C0 05 01 02 03 02 10 20 ED\r\n");

    const std::uint32_t samples[] = {16, 32};
    CLogFile::FormatSampleLine(samples, 2, line);
    EXPECT_EQ(line, "16,32\r\n");
    // The largest 32-bit value must print as unsigned, not as -1.
    const std::uint32_t wide[] = {0, 65535, 4294967295u};
    CLogFile::FormatSampleLine(wide, 3, line);
    EXPECT_EQ(line, "0,65535,4294967295\r\n");
}

TEST(LogFile, SuggestedNameCarriesPrefixTimeAndMilliseconds) {
    const LocalTime t{2025, 3, 14, 9, 30, 5, 42};
    EXPECT_EQ(CLogFile::SuggestedName(kProtocolLog, t), "Pro_20250314093005_042.txt");
    EXPECT_EQ(CLogFile::SuggestedName(kDataLog, t), "Data_20250314093005_042.txt");
    // A kind that is not the protocol log, here 7, gets the data log's prefix.
    EXPECT_EQ(CLogFile::SuggestedName(7, t), "Data_20250314093005_042.txt");
}

TEST(LogFile, ToggleAsksOpensWritesAndClosesAgain) {
    TempFolder dir;
    ASSERT_TRUE(dir.Made());
    const std::string path = dir.File("proto");  // no extension is added
    AnswerPrompt prompt(path);
    CLogFile log;
    EXPECT_TRUE(log.WriteFrame(nullptr, 0));  // closed: nothing happens
    EXPECT_TRUE(log.Toggle(kProtocolLog, prompt));
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_TRUE(std::regex_match(prompt.asked[0], std::regex(R"(Pro_\d{14}_\d{3}\.txt)")));
    EXPECT_EQ(prompt.lastTitle, "请新建保存实时采样数据的文件");
    EXPECT_EQ(prompt.lastFilter, kLogPromptFilter);

    const std::uint8_t frame[] = {0xF0, 0xC0, 0x01, 0x02, 0x03, 0x04, 0x00, 0xBA};
    EXPECT_TRUE(log.WriteFrame(frame, 8));
    EXPECT_TRUE(log.WriteFrame(frame, 8));
    // Toggle returns whether the log is open afterwards, so a normal close gives false, just as a
    // cancelled prompt or a failed open does.
    EXPECT_FALSE(log.Toggle(kProtocolLog, prompt));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(prompt.asked.size(), 1u);    // closing asks nothing
    ASSERT_TRUE(log.WaitForWrites(5000));  // the writer thread finishes what it was given
    EXPECT_EQ(ReadAll(path), "F0 C0 01 02 03 04 00 BA\r\nF0 C0 01 02 03 04 00 BA\r\n");

    // Reopening the same file empties it.
    EXPECT_TRUE(log.Toggle(kProtocolLog, prompt));
    log.Close();
    // A second close of a closed log must do no harm.
    log.Close();
    EXPECT_EQ(ReadAll(path), "");
}

TEST(LogFile, CancelledOrUnopenableLogStaysClosed) {
    AnswerPrompt cancel(std::nullopt);
    CLogFile log;
    // An empty answer from the prompt is the user's cancel; the log stays closed and the prompt is
    // not repeated.
    EXPECT_FALSE(log.Toggle(kDataLog, cancel));
    EXPECT_EQ(cancel.asked.size(), 1u);
    AnswerPrompt nowhere(std::string("/nonexistent-folder/log.txt"));
    EXPECT_FALSE(log.Toggle(kDataLog, nowhere));
    EXPECT_FALSE(log.IsOpen());
}

TEST(LogFile, AFileHeldByOneLogIsRefusedToAnother) {
    TempFolder dir;
    ASSERT_TRUE(dir.Made());
    CLogFile first;
    CLogFile second;
    ASSERT_TRUE(first.Open(dir.File("shared.txt")));
    const std::uint32_t v[] = {1};
    ASSERT_TRUE(first.WriteSamples(v, 1));
    // The line must be in the file before the second open is tried, or the check that nothing was
    // emptied would prove nothing.
    ASSERT_TRUE(first.WaitForWrites(5000));
    EXPECT_FALSE(second.Open(dir.File("shared.txt")));
    EXPECT_EQ(ReadAll(dir.File("shared.txt")), "1\r\n");  // the refused open emptied nothing
    first.Close();
    ASSERT_TRUE(first.WaitForWrites(5000));  // the file is let go once its writer is done
    EXPECT_TRUE(second.Open(dir.File("shared.txt")));
}

TEST(LogFile, FailedWriteClosesTheLogAndSaysWhy) {
    CLogFile log;
    // /dev/full opens normally but refuses every write with ENOSPC, so the failure arises on the
    // writer thread and not in Open.
    ASSERT_TRUE(log.Open("/dev/full"));
    const std::uint32_t v[] = {16, 32};
    // The writer thread meets the failure; the log learns of it at its next line or check.
    EXPECT_TRUE(log.WriteSamples(v, 2));
    // The wait succeeds even though the write failed: it reports that the writer is done, not that
    // the data was stored. CheckWriters then brings the failure to the log and closes it.
    ASSERT_TRUE(log.WaitForWrites(5000));
    EXPECT_FALSE(log.CheckWriters());
    EXPECT_FALSE(log.IsOpen());
    // The error outlives the close, so the caller can still tell the user the file and the reason.
    EXPECT_EQ(log.LastError().error(), ENOSPC);
    EXPECT_EQ(log.LastError().message(), "write /dev/full: No space left on device");
    EXPECT_TRUE(log.WriteSamples(v, 2));  // closed now: nothing more to fail
}

}  // namespace
}  // namespace orv
