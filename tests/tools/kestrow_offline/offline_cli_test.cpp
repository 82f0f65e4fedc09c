// kestrow-offline as a user runs it: what it refuses, with which status and words, and that it
// prints no warning the user did not cause.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Runs the tool with args (shell words) and env (assignments before it); XDG_RUNTIME_DIR unset,
// as for root in a plain shell.
ToolRun RunOffline(const std::string& args, const std::string& env = "") {
    const std::string dir = ::testing::TempDir();
    const std::string out = dir + "offline_cli.out", err = dir + "offline_cli.err";
    const std::string command = "env -u XDG_RUNTIME_DIR " + env + " " + ORV_KESTROW_OFFLINE + " " +
                                args + " >" + out + " 2>" + err;
    ToolRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::stringstream o, e;
    o << std::ifstream(out).rdbuf();
    e << std::ifstream(err).rdbuf();
    run.out = o.str();
    run.err = e.str();
    return run;
}

TEST(KestrowOfflineTool, RefusesWhatIsNoRecordOrNoSettingWithAStatus) {
    const std::string dir = ::testing::TempDir() + "offline_cli";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/neg.txt") << "10\n-4\n";
    std::ofstream(dir + "/esc.txt") << "10\n\x1b]0;title\x07\n";
    std::ofstream(dir + "/ok.txt") << "10\n11\n12\n";
    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {dir + "/ok.txt", 0, ""},
        {dir, 1, "is a directory, not a record file"},
        {dir + "/neg.txt", 1, "neg.txt:2: not a sample: \"-4\" (samples are 0 to 65535)"},
        {dir + "/esc.txt", 1, "esc.txt:2: not a sample: \"\\x1b]0;title\\x07\""},
        {dir + "/missing.txt", 1, "cannot read"},
        {"--max-gain -1 " + dir + "/ok.txt", 2, "bad value \"-1\" for --max-gain (0 to 255)"},
        {"--max-gain 256 " + dir + "/ok.txt", 2, "bad value \"256\" for --max-gain"},
        {"--gain 3x " + dir + "/ok.txt", 2, "bad value \"3x\" for --gain"},
        {"--gain 11 " + dir + "/ok.txt", 2, "--gain 11 is above the maximum gain 10"},
        {"--plot-range 5:2 " + dir + "/ok.txt", 2, "bad value \"5:2\" for --plot-range"},
        {"--hrv-window 5 " + dir + "/ok.txt", 2, "bad value \"5\" for --hrv-window (10 to 600"},
        {"--rate 1000 " + dir + "/ok.txt", 2, "bad value \"1000\" for --rate (50 to 760"},
        {"--beats /nonexistent-dir/b.csv " + dir + "/ok.txt", 1,
         "cannot write /nonexistent-dir/b.csv"},
        {"--hrv", 2, "--hrv needs a value"},
        {"--gain", 2, "--gain needs a value"},
        {"", 2, "a sample file is required"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunOffline(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        if (c.err.empty())
            EXPECT_EQ(run.err, "") << c.args;
        else
            EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args << "\n" << run.err;
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << c.args;
    }
    // A smaller maximum takes the default gain down with it, as the dialog does.
    EXPECT_EQ(RunOffline("--max-gain 2 " + dir + "/ok.txt").status, 0);
    // The picture needs Qt, which must not warn about the missing runtime folder.
    const ToolRun plot =
        RunOffline(dir + "/ok.txt --plot " + dir + "/ok.png --hrv-plot " + dir + "/hrv.png",
                   "QT_QPA_PLATFORM=offscreen");
    EXPECT_EQ(plot.status, 0) << plot.err;
    EXPECT_EQ(plot.err, "");
    EXPECT_TRUE(std::filesystem::exists(dir + "/ok.png"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/hrv.png"));
    std::filesystem::remove_all(dir);
}

}  // namespace
