// zintra-capture's command line and report lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/zintra_capture/capture_options.h"
#include "tools/zintra_capture/capture_report.h"

namespace orv {
namespace {

// Two parses cover each option from both sides. The first leaves out --baud and --report, so
// 115200 and 5 can only be the defaults; the second leaves out the logs and --seconds.
TEST(ZintraCaptureOptions, FullCommandLineIsTakenAndDefaultsFillTheRest) {
    CaptureOptions o;
    std::string error;
    ASSERT_TRUE(ParseCaptureOptions({"--com", "4", "--protocol-log", "p.txt", "--data-log", "d.txt",
                                     "--address", "0x1A", "--seconds", "2.5"},
                                    o, error))
        << error;
    EXPECT_EQ(o.com, 4);
    EXPECT_EQ(o.baud, 115200);
    EXPECT_EQ(o.protocolLog, "p.txt");
    EXPECT_EQ(o.dataLog, "d.txt");
    // The same value as the 26 parsed below: 0x1A is 1 * 16 + 10.
    EXPECT_EQ(o.address, 0x1A);
    EXPECT_DOUBLE_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.reportEveryS, 5);

    CaptureOptions plain;
    ASSERT_TRUE(
        ParseCaptureOptions({"--com", "7", "--address", "26", "--baud", "9600"}, plain, error));
    EXPECT_EQ(plain.address, 26) << "without 0x an address is decimal, as in the address field";
    EXPECT_EQ(plain.baud, 9600);
    // Zero stands for an option not given. It can't be confused with a typed value, since
    // "--seconds 0" is refused below.
    EXPECT_EQ(plain.seconds, 0);
    EXPECT_TRUE(plain.protocolLog.empty());
}

// Each row but the first starts from a good "--com" or spoils only that, so exactly one rule is
// broken and the whole message can be compared.
TEST(ZintraCaptureOptions, BadCommandLinesAreRefusedWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // The rows sit at the edges of the rules: 256 is one past 0xFF, "4x" starts as a number but
    // doesn't end as one, and "1A" is hexadecimal without its 0x. "nan" compares false with every
    // number, so a check for values at or below zero alone would let it through. An unknown option
    // is named as such whether a value follows it (--colour) or not (--verbose).
    const Case cases[] = {
        {{}, "--com N is required"},
        {{"--com", "0"}, "bad value '0' for --com"},
        {{"--com", "4x"}, "bad value '4x' for --com"},
        {{"--com", "4", "--baud", "1200"}, "bad value '1200' for --baud"},
        {{"--com", "4", "--baud", "-9600"}, "bad value '-9600' for --baud"},
        {{"--com", "4", "--address", "0"}, "bad value '0' for --address"},
        {{"--com", "4", "--address", "256"}, "bad value '256' for --address"},
        {{"--com", "4", "--address", "0x"}, "bad value '0x' for --address"},
        {{"--com", "4", "--address", "1A"}, "bad value '1A' for --address"},
        {{"--com", "4", "--seconds", "0"}, "bad value '0' for --seconds"},
        {{"--com", "4", "--seconds", "nan"}, "bad value 'nan' for --seconds"},
        {{"--com", "4", "--report", "0"}, "bad value '0' for --report"},
        {{"--com", "4", "--protocol-log", ""}, "bad value '' for --protocol-log"},
        {{"--com", "4", "--protocol-log", "a", "--data-log", "a"},
         "the protocol log and the data log must be different files"},
        {{"--com", "4", "--seconds"}, "missing value for --seconds"},
        {{"--com", "4", "--colour", "red"}, "unknown option --colour"},
        {{"--com", "4", "--verbose"}, "unknown option --verbose"},
        {{"--com", "4", "COM4"}, "unexpected argument COM4"},
    };
    for (const Case& c : cases) {
        CaptureOptions o;
        std::string error;
        EXPECT_FALSE(ParseCaptureOptions(c.args, o, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// An empty command line is refused for want of --com, so these flags must lift that demand. Only
// one of the three being set is checked, not which.
TEST(ZintraCaptureOptions, HelpVersionAndListNeedNoPort) {
    for (const char* flag : {"--help", "-h", "--version", "--list"}) {
        CaptureOptions o;
        std::string error;
        EXPECT_TRUE(ParseCaptureOptions({flag}, o, error)) << flag << ": " << error;
        EXPECT_TRUE(o.help || o.version || o.list) << flag;
    }
}

TEST(ZintraCaptureReport, SensorLinesShowAddressFramesBatteryAndMeanInterval) {
    SensorCount count;
    // The gaps are 20, 21 and 19 ms: 60 ms over three intervals gives the mean of 20.0, not 60 /
    // 4.
    for (Tick t : {1000u, 1020u, 1041u, 1060u}) count.Add(t);
    EXPECT_EQ(count.frames, 4u);
    EXPECT_DOUBLE_EQ(count.MeanIntervalMs(), 20.0);

    // The last two values are silent, then data log. An interval of 0, as after a single frame, is
    // printed as dashes.
    EXPECT_EQ(FormatSensorLine({0x1A, 4, 85, count.MeanIntervalMs(), false, true}),
              "  1A  frames        4  battery  85%  interval   20.0 ms  data log\n");
    EXPECT_EQ(FormatSensorLine({0x05, 1, 100, 0, true, false}),
              "  05  frames        1  battery 100%  interval     -- ms  silent\n");

    const std::vector<SensorReport> two = {{0x1A, 250, 85, 20.0, false, false},
                                           {0x2B, 100, 60, 50.0, false, false}};
    // The first 32 characters are the heading with its newline; the sensor lines after it are left
    // out of the comparison. 250 + 100 gives the 350 frames.
    EXPECT_EQ(FormatProgress(5.02, two).substr(0, 32), "[    5 s] 2 sensors, 350 frames\n");
    EXPECT_EQ(FormatSummary("time up", 8.04, two, 0).substr(0, 43),
              "time up after 8.0 s: 2 sensors, 350 frames\n");
    EXPECT_NE(FormatSummary("stopped by SIGTERM", 1, two, 36).find(", 36 bytes dropped\n"),
              std::string::npos);
    EXPECT_EQ(FormatProgress(1, {}), "[    1 s] 0 sensors, 0 frames\n");
}

// Every address talking: a line a report while nothing changes, and only what changed.
TEST(CaptureReport, ManySensorsGiveASummaryLineAndWhatChanged) {
    std::vector<SensorReport> all;
    for (int a = 0; a < 256; ++a) all.push_back({a, 50, 90, 20.0, false, false});
    CProgressReport report;
    // The report object remembers the last call, and the first one counts from zero: 256 * 50 =
    // 12800 frames in 5 s are 2560 a second.
    const std::string first = report.Format(5, all);
    EXPECT_EQ(first.substr(0, first.find('\n')),
              "[    5 s] 256 sensors, 12800 frames, 2560 frames/s, 0 silent");
    EXPECT_NE(first.find("\n  new      00 01 02 03 04 05 06 07 08 09 0A 0B\n"), std::string::npos)
        << first;
    EXPECT_NE(first.find("\n           F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB\n"), std::string::npos)
        << first;
    // Twelve addresses fit a row, so 256 need 21 full rows and one of four, after the heading.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 1 + 22);

    // 256 * 250 = 64000 more frames in the 5 s since the last report make 12800 a second. No
    // sensor is new now, so the heading stands alone.
    for (SensorReport& s : all) s.frames += 250;
    EXPECT_EQ(report.Format(10, all),
              "[   10 s] 256 sensors, 76800 frames, 12800 frames/s, 0 silent\n");

    // The frame counts stay as they were, hence 0 frames/s.
    all[0x1A].silent = true;
    all[0x2B].battery = 60;
    const std::string third = report.Format(15, all);
    EXPECT_EQ(third,
              "[   15 s] 256 sensors, 76800 frames, 0 frames/s, 1 silent\n"
              "  silent   1A\n"
              "  battery  2B:60%\n");
    all[0x1A].silent = false;
    EXPECT_NE(report.Format(20, all).find("\n  back     1A\n"), std::string::npos);

    // The summary of many sensors lists them by address, of a few in the order heard.
    std::vector<SensorReport> heard(all.rbegin(), all.rend());
    // The list heard runs from FF down to 00, so 00 ahead of FF shows sorting, and FF ahead of FE
    // below shows none.
    const std::string summary = FormatSummary("time up", 20, heard, 0);
    EXPECT_LT(summary.find("\n  00  frames"), summary.find("\n  FF  frames"));
    const std::string few2 = FormatSummary("time up", 20, {heard.begin(), heard.begin() + 2}, 0);
    EXPECT_LT(few2.find("\n  FF  frames"), few2.find("\n  FE  frames"));

    // A few sensors keep the full table.
    CProgressReport few;
    EXPECT_EQ(few.Format(5, {all.begin(), all.begin() + 2}),
              FormatProgress(5, {all.begin(), all.begin() + 2}));
}

}  // namespace
}  // namespace orv
