// The core with a view it can only tell: both front ends get the same texts and states, and
// every choice reaches the core through its handlers.
#include "kestrow/kestrow_core.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "platform/profile.h"
#include "tests/pulse/fake_comm_port.h"
#include "tests/pulse/fake_dialog.h"

namespace orv {
namespace {

// A catalogue of a few of the dialog's texts.
class EnglishTexts : public ITextCatalogue {
  public:
    // Null stands for a text without a translation.
    const std::string* Find(std::string_view source) const override {
        const auto it = texts_.find(source);
        return it == texts_.end() ? nullptr : &it->second;
    }

  private:
    std::map<std::string, std::string, std::less<>> texts_{
        {kCaptionWrist, "Kestrow"},         {kInstructionsWrist, "Hold still"},
        {kPicCaptionWrist, "Sensor place"}, {kTextClose, "Close port"},
        {kHintStarting, "Starting"},        {std::string(kMonitoringHint), "Monitoring"},
        {kMenuRobustRate, "Robust"},        {kMenuHrv, "HRV"},
    };
};

struct Wave : IKestrowWave {
    void SetFrozen(bool) override {}
    void SetSamples(const WaveSample*, int) override {}
    void SetPulseRate(int) override {}
    void SetAmplitude(int) override {}
    void AddSamples(const WaveSample*, int) override {}
    void SetScale(float, float) override {}
    void SetHrv(const HrvText& text) override { hrv.push_back(text); }
    std::vector<HrvText> hrv;  // every text set, in order
};

// The save prompt answers `answer`, after running `meanwhile` as its own event loop would.
struct Prompts : IPrompts {
    std::vector<std::string> boxes;
    std::function<void()> meanwhile;
    std::optional<std::string> answer;
    void MessageBox(const std::string& text) override { boxes.push_back(text); }
    std::optional<std::string> AskSavePath(const SaveFileRequest&) override {
        if (meanwhile) meanwhile();
        return answer;
    }
};

class KestrowCoreTest : public ::testing::Test {
  protected:
    KestrowCoreTest() : scoped(clock) { std::filesystem::create_directories(dir); }
    ~KestrowCoreTest() override {
        UseTextCatalogue(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // Bytes from the sensor, read as the port's wake-up reads them.
    void Receive(CKestrowCore& c, std::vector<std::uint8_t> bytes) {
        port.Queue(std::move(bytes));
        c.OnCommEvent();
    }
    CKestrowCore& Make() {
        core = std::make_unique<CKestrowCore>(
            KestrowParts{view, wave, port, prompts, KestrowPaths::In(dir.string())});
        core->Link().SetWait([this](unsigned ms) { clock.Advance(ms); });
        core->OnInitDialog();
        return *core;
    }

    FakeClock clock{5000};
    ScopedClock scoped;
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        // Test processes run side by side and may place their fixtures at the same address.
        ("orv-core-" + std::to_string(std::random_device{}()) + "-" +
         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    test::FakeItems view;
    Wave wave;
    testing::FakeCommPort port;
    Prompts prompts;
    std::unique_ptr<CKestrowCore> core;
};

TEST_F(KestrowCoreTest, TextsReachTheViewInTheUsersLanguage) {
    EnglishTexts english;
    UseTextCatalogue(&english);
    CKestrowCore& c = Make();
    EXPECT_EQ(view.caption, "Kestrow");
    EXPECT_EQ(view.texts[IDC_INSTRUCTIONS], "Hold still");
    EXPECT_EQ(view.texts[IDC_PIC_CAPTION], "Sensor place");
    EXPECT_EQ(CKestrowCore::RobustRateItemText(), "Robust");
    EXPECT_EQ(CKestrowCore::HrvItemText(), "HRV");
    c.OnOpenClose();
    EXPECT_EQ(view.texts[IDC_OPEN], "Close port");
    port.Queue({0x20, 0x31, 0x78, 0x56, 0x34, 0x12});
    c.OnCommEvent();
    EXPECT_EQ(view.texts[IDC_SERIAL], "12345678");
    c.OnStart();
    EXPECT_EQ(view.texts[IDC_HINT], "Starting");
    // The hint line knows its own text: a lost port ends the measurement it announces.
    port.Queue({0x20, 0x32});
    c.OnCommEvent();
    port.hungUp = true;
    c.OnCommEvent();
    EXPECT_FALSE(c.Running());
    EXPECT_EQ(view.texts[IDC_HINT], kHintStopped);
}

TEST_F(KestrowCoreTest, ChoicesReachTheCoreThroughItsHandlers) {
    struct Case {
        const char* name;
        std::function<void(CKestrowCore&)> choose;
        int commPort;
        const char* settings;
    };
    // The numbers passed to OnSelChange are list positions counted from zero: position 6 of the
    // port list is COM7. The last two fields are what the port must be opened with.
    const Case cases[] = {
        {"as the settings start", [](CKestrowCore&) {}, 3, "9600,n,8,1"},
        {"a baud entry chosen", [](CKestrowCore& c) { c.OnSelChange(IDC_BAUD, 4); }, 3,
         "115200,n,8,1"},
        {"a baud typed", [](CKestrowCore& c) { c.OnBaudText("57600"); }, 3, "57600,n,8,1"},
        {"another port", [](CKestrowCore& c) { c.OnSelChange(IDC_PORT, 6); }, 7, "9600,n,8,1"},
    };
    for (const Case& k : cases) {
        // All cases share one fake port, so earlier opens are cleared for the count below to be of
        // this case alone.
        port.opens.clear();
        CKestrowCore& c = Make();
        k.choose(c);
        c.OnOpenClose();
        ASSERT_EQ(port.opens.size(), 1u) << k.name;
        EXPECT_EQ(port.opens[0].commPort, k.commPort) << k.name;
        EXPECT_EQ(port.opens[0].settings, k.settings) << k.name;
        // The second call closes the port again, as the same button handler serves both.
        c.OnOpenClose();
        // Settings kept in this file would carry over into the next core: the 57600 typed in the
        // third case would spoil the fourth, which expects 9600.
        std::filesystem::remove(dir / "kestrow.ini");
    }
}

// Settings that cannot be written would be silently gone at the next start: told once, on the
// tick after the choice, with the reason.
TEST_F(KestrowCoreTest, SettingsThatCannotBeSavedAreToldOnce) {
    std::ofstream(dir / "file") << "not a folder";
    const std::string folder = (dir / "file").string();
    core = std::make_unique<CKestrowCore>(
        KestrowParts{view, wave, port, prompts, KestrowPaths::In(folder)});
    core->OnInitDialog();
    core->OnSelChange(IDC_PORT, 2);
    EXPECT_TRUE(core->TimerNeeded());
    EXPECT_TRUE(prompts.boxes.empty());  // never inside the handler
    core->OnTimer();
    core->OnSelChange(IDC_BAUD, 1);
    core->OnRobustRate(true);
    core->OnTimer();
    ASSERT_EQ(prompts.boxes.size(), 1u);
#ifdef _WIN32
    const std::string reason = "the folder does not exist";
#else
    const std::string reason = "Not a directory";
#endif
    EXPECT_EQ(prompts.boxes[0], std::string(kMsgSettingsNotSaved) + "\n\ncreate " + folder +
                                    "/kestrow.ini.tmp: " + reason);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What is decoded while the user chooses the record file goes into it first, however the
// measurement ends under the prompt; a cancelled prompt records nothing.
TEST_F(KestrowCoreTest, SamplesDecodedUnderTheRecordPromptAreItsFirstLines) {
    struct Case {
        const char* name;
        std::function<void(CKestrowCore&)> underPrompt;  // after two samples came
        bool chosen;
        const char* file;  // the record file's content at the end
        bool stillRecording;
    };
    const Case cases[] = {
        {"the prompt answered", [](CKestrowCore&) {}, true, "10 \r\n11 \r\n12 \r\n", true},
        // As the automatic stop ends sampling: the recording goes on.
        {"sampling stopped",
         [this](CKestrowCore& c) {
             c.Link().SendCommand(kCmdStop);
             Receive(c, {0x20, 0x33});
             EXPECT_FALSE(c.Running());
         },
         true, "10 \r\n11 \r\n12 \r\n", true},
        {"the stop button", [](CKestrowCore& c) { c.OnStop(); }, true, "10 \r\n11 \r\n", false},
        {"the port lost",
         [this](CKestrowCore& c) {
             port.hungUp = true;
             c.OnCommEvent();
         },
         true, "10 \r\n11 \r\n", false},
        {"the prompt cancelled", [](CKestrowCore&) {}, false, "", true},
    };
    for (const Case& k : cases) {
        port.hungUp = false;
        CKestrowCore& c = Make();
        c.OnOpenClose();
        Receive(c, {0x20, 0x31, 0x78, 0x56, 0x34, 0x12});
        c.OnStart();
        Receive(c, {0x20, 0x32});
        ASSERT_TRUE(c.Running()) << k.name;
        const std::filesystem::path file = dir / "rec.txt";
        prompts.answer = k.chosen ? std::optional<std::string>(file.string()) : std::nullopt;
        prompts.meanwhile = [&] {
            Receive(c, {10, 11});
            k.underPrompt(c);
        };
        c.OnRecordClicked(true);
        prompts.meanwhile = nullptr;
        Receive(c, {12});
        EXPECT_EQ(c.recording(), k.stillRecording) << k.name;
        EXPECT_EQ(view.checked[IDC_RECORD], k.stillRecording) << k.name;
        ASSERT_TRUE(c.recordFile().Finish(5000)) << k.name;
        c.OnRecordClicked(false);
        EXPECT_EQ(ReadFile(file), k.file) << k.name;
        c.OnDestroy();
        std::filesystem::remove(file);
    }
}

// A prompt left up for longer than the held samples can cover keeps the first of them and says
// that the rest were not recorded.
TEST_F(KestrowCoreTest, PromptUpForTooLongKeepsWhatItCanAndSaysSo) {
    CKestrowCore& c = Make();
    c.OnOpenClose();
    Receive(c, {0x20, 0x31, 0x78, 0x56, 0x34, 0x12});
    c.OnStart();
    Receive(c, {0x20, 0x32});
    const std::filesystem::path file = dir / "rec.txt";
    prompts.answer = file.string();
    const std::size_t held = CRecordFile::kBufferBytes / 8;
    prompts.meanwhile = [&] { Receive(c, std::vector<std::uint8_t>(held + 100, 10)); };
    c.OnRecordClicked(true);
    ASSERT_TRUE(c.recordFile().Finish(10000));
    c.OnTimer();
    EXPECT_EQ(ReadFile(file).size(), held * 5);  // "10 \r\n" each
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0], kMsgRecordHeldOverflow);
    c.OnDestroy();
}

// The HRV choice: off by default, stored as 0/1 and read back; a stored value no menu could have
// written reads as off. The wave view is told at once what the choice shows.
TEST_F(KestrowCoreTest, HrvChoiceIsStoredAndAJunkValueReadsAsOff) {
    const std::string ini = (dir / "kestrow.ini").string();
    CKestrowCore& c = Make();
    EXPECT_FALSE(c.HrvChosen());
    ASSERT_FALSE(wave.hrv.empty());
    EXPECT_EQ(wave.hrv.back(), HrvText{});
    c.OnHrv(true);
    EXPECT_EQ(GetPrivateProfileInt(kSecDisplay, kKeyHrv, -1, ini), 1);
    EXPECT_EQ(wave.hrv.back().state, HrvText::State::Unsure);
    EXPECT_TRUE(Make().HrvChosen());
    EXPECT_EQ(wave.hrv.back().state, HrvText::State::Unsure);
    core->OnHrv(false);
    EXPECT_EQ(GetPrivateProfileInt(kSecDisplay, kKeyHrv, -1, ini), 0);
    EXPECT_EQ(wave.hrv.back(), HrvText{});
    EXPECT_FALSE(Make().HrvChosen());
    core->UseHrv(true);
    EXPECT_EQ(GetPrivateProfileInt(kSecDisplay, kKeyHrv, -1, ini), 0) << "this run only";
    for (const char* junk : {"2", "-1", "4294967297", "yes", "1x", ""}) {
        WritePrivateProfileString(kSecDisplay, kKeyHrv, junk, ini);
        EXPECT_FALSE(Make().HrvChosen()) << junk;
    }
}

}  // namespace
}  // namespace orv
