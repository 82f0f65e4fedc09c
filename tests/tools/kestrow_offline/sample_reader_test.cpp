// Reading record files: what counts as a sample, how bad input is shown, what is no record file.
#include "tools/kestrow_offline/sample_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/kestrow_offline/offline_run.h"

namespace orv {
namespace {

// Reads samples until the end or the first error; the error text, empty at a clean end.
std::string ReadAll(std::istream& in, std::vector<int>& samples) {
    CSampleReader reader(in, "rec.txt");
    int s = 0;
    for (auto r = reader.Next(s); r != CSampleReader::Result::End; r = reader.Next(s)) {
        // Samples read before the error stay in the list, so a case can check both.
        if (r == CSampleReader::Result::Error) return reader.Error();
        samples.push_back(s);
    }
    return "";
}

TEST(SampleReader, TakesWholeNumbersAndNamesTheFirstBadLineQuoted) {
    struct Case {
        std::string text;
        std::vector<int> samples;
        std::string error;
    };
    // Blanks around a number, a leading plus and blank lines are accepted. A number out of range
    // is quoted without its surrounding blanks ("-3"), while a line that is no number keeps its
    // carriage return, shown as \x0d. Control bytes, quotes and backslashes are escaped, and of an
    // overlong line only the first 40 characters are shown.
    const Case cases[] = {
        {"12 \r\n  +7\r\n\r\n\t\r\n0\n65535", {12, 7, 0, 65535}, ""},
        {"", {}, ""},
        {"12 \r\nabc\r\n",
         {12},
         "rec.txt:2: not a sample: \"abc\\x0d\" (a line holds one whole number)"},
        {"-3 \r\n", {}, "rec.txt:1: not a sample: \"-3\" (samples are 0 to 65535)"},
        {"65536\n", {}, "rec.txt:1: not a sample: \"65536\" (samples are 0 to 65535)"},
        {"99999999999999999999\n",
         {},
         "rec.txt:1: not a sample: \"99999999999999999999\" (samples"},
        {"12abc\n", {}, "rec.txt:1: not a sample: \"12abc\" (a line holds one whole number)"},
        {"1 2\n", {}, "rec.txt:1: not a sample: \"1 2\" (a line holds one whole number)"},
        {"\x1b]2;owned\x07\n", {}, "rec.txt:1: not a sample: \"\\x1b]2;owned\\x07\" (a line"},
        {"5\n\"q\\\"\n", {5}, "rec.txt:2: not a sample: \"\\\"q\\\\\\\"\" (a line"},
        {"1\n" + std::string(100, '8') + "\n",
         {1},
         "rec.txt:2: not a sample: \"" + std::string(40, '8') +
             "\"... (a line longer than 64 bytes)"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::vector<int> samples;
        const std::string error = ReadAll(in, samples);
        EXPECT_EQ(samples, c.samples) << c.text;
        if (c.error.empty())
            EXPECT_EQ(error, "") << c.text;
        else
            EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    }
}

// A stream of endless bytes with no line end, never held in memory: the reader stops after a
// short line's worth and says so in a short message.
struct EndlessLine : std::streambuf {
    char chunk[4096];
    std::uint64_t given = 0;
    EndlessLine() { std::fill(std::begin(chunk), std::end(chunk), '\x9b'); }
    int underflow() override {
        // Counts the bytes handed out, one whole chunk per refill, which shows how far the reader
        // went.
        given += sizeof chunk;
        setg(chunk, chunk, chunk + sizeof chunk);
        // The cast keeps a byte with its top bit set from turning into a negative number, the
        // range where end of file lies.
        return static_cast<unsigned char>(chunk[0]);
    }
};

TEST(SampleReader, AHugeLineIsRefusedAfterItsStart) {
    EndlessLine endless;
    std::istream in(&endless);
    std::vector<int> samples;
    const std::string error = ReadAll(in, samples);
    EXPECT_LT(error.size(), 240u) << error;
    // The raw byte must not reach the message, only its escaped form.
    EXPECT_EQ(error.find('\x9b'), std::string::npos);
    EXPECT_NE(error.find("\\x9b\\x9b"), std::string::npos) << error;
    // Exactly one refill of 4096 bytes: the reader gave up within it instead of searching on for a
    // line end.
    EXPECT_EQ(endless.given, sizeof endless.chunk);
}

TEST(SampleReader, OnlyARegularFileIsARecord) {
    const std::filesystem::path dir = ::testing::TempDir() + "sample_reader_dir";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "rec.txt").string();
    std::ofstream(file) << "1\n2\n300\n4\n";
    struct Case {
        std::string path;
        bool ok;
        std::string error;
    };
    std::vector<Case> cases = {
        {file, true, ""},
        {dir.string(), false, " is a directory, not a record file"},
        {(dir / "missing.txt").string(), false, "cannot read "},
    };
#ifndef _WIN32
    // This path exists on Unix-like systems only, so Windows builds leave the case out.
    cases.push_back({"/dev/null", false, " is not a regular file, not a record file"});
#endif
    for (const Case& c : cases) {
        std::vector<int> samples;
        SampleFacts facts;
        std::string error, scanError;
        EXPECT_EQ(ReadSampleFile(c.path, samples, error), c.ok) << c.path;
        EXPECT_EQ(ScanSampleFile(c.path, facts, scanError), c.ok) << c.path;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Reading and scanning must refuse a path in the same words.
        EXPECT_EQ(scanError, error);
        if (!c.ok) continue;
        EXPECT_EQ(samples, (std::vector<int>{1, 2, 300, 4}));
        EXPECT_EQ(facts.count, 4);
        // A position counted from 0: 300 is the third sample.
        EXPECT_EQ(facts.firstAbove255, 2);
        EXPECT_EQ(facts.valueAbove255, 300);
    }
    std::vector<int> two;
    std::string error;
    // The last argument limits how many samples are read. Reaching it with two samples still in
    // the file counts as success.
    EXPECT_TRUE(ReadSampleFile(file, two, error, 2));
    EXPECT_EQ(two, (std::vector<int>{1, 2}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orv
