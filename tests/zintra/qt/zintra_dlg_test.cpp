// The zintra dialog on the offscreen platform: its controls, the open button and its messages,
// the settings file, the strip worked by real mouse and key events, the detail fields, the
// timer's silent icons and sweep, device events on the port list, the log boxes, and a log
// that cannot keep up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QResizeEvent>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include "platform/clock.h"
#include "platform/profile.h"
#include "tests/ui/qt/scoped_language.h"
#include "tests/wireless/engine/pty_port.h"
#include "tests/zintra/qt/zintra_dlg_fixture.h"
#include "tests/zintra/zintra_fakes.h"
#include "ui/qt/draw_wave_wnd.h"
#include "zintra/qt/zintra_pictures.h"

namespace orv {
namespace {

using test::FakePrompts;
using test::Pump;
using test::PumpUntil;
using test::SensorFrame;
using test::TestZintraDlg;
using Frame = std::vector<std::uint8_t>;

QString Q(const char* text) { return QString::fromUtf8(text); }

class ZintraDlgTest : public ::testing::Test {
  protected:
    ZintraDlgTest() { TestApp(); }

    // Writes the settings file; an empty text leaves it missing.
    void Settings(const std::string& text) {
        if (!text.empty()) std::ofstream(settings_) << text;
    }
    std::string SettingsText() const { return test::ReadAll(settings_); }

    TestZintraDlg& Make(bool watchDevices = false) {
        ZintraEnvironment env;
        env.prompts = &prompts;
        env.settingsPath = settings_;
        env.listPorts = [this] { return ports; };
        env.listOtherPorts = [this] { return otherPorts; };
        env.watchDevices = watchDevices;
        dlg_ = std::make_unique<TestZintraDlg>(std::move(env));
        dlg_->SetPauseMs(5);
        dlg_->show();
        Pump();
        return *dlg_;
    }

    // Registers a pseudo-terminal as COM7, lists it, selects it and presses the open button.
    void OpenOverPty() {
        portMap_.Register(7, pty_);
        dlg_->Combo(IDC_Z_PORT)->clear();
        dlg_->Combo(IDC_Z_PORT)->addItem("COM7");
        dlg_->Combo(IDC_Z_PORT)->setCurrentIndex(0);
        dlg_->Button(IDC_Z_OPEN)->click();
        ASSERT_TRUE(dlg_->IsOpen());
    }

    // Frames as the manager thread delivers them, each followed by the event loop's turn.
    void Send(const Frame& f) {
        dlg_->Feed(f);
        Pump();
    }
    void Send(int addr, int battery, const std::vector<std::uint8_t>& samples = {1, 2, 3}) {
        Send(SensorFrame(addr, 3, battery, samples));
    }
    void Click(int row) {
        QListWidget& list = dlg_->DeviceList();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualItemRect(list.item(row)).center());
        Pump();
    }
    void Key(Qt::Key key) {
        QTest::keyClick(&dlg_->DeviceList(), key);
        Pump();
    }

    static std::vector<ComPort> Ports(std::initializer_list<int> numbers) {
        std::vector<ComPort> out;
        for (int n : numbers)
            out.push_back({n, "COM" + std::to_string(n), "", ComPort::Kind::Simulator});
        return out;
    }

    test::PortMap portMap_;  // a private XDG_CONFIG_HOME: the user's port map is never touched
    test::Pty pty_;
    test::TempFolder dir_;
    std::string settings_ = dir_.File("zintra.ini");
    FakeClock clock{100000};
    ScopedClock scopedClock{clock};
    FakePrompts prompts;
    std::vector<ComPort> ports = Ports({3, 7});
    std::vector<ComPort> otherPorts;
    std::unique_ptr<TestZintraDlg> dlg_;
};

// ---- start-up

struct StartCase {
    const char* name;
    std::string settings;
    const char* baud;
    const char* port;  // the selected entry, "" for none
};

class ZintraStartUp : public ZintraDlgTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ZintraStartUp, ShowsStoredBaudAndSelectsTheStoredPortWhenListed) {
    Settings(GetParam().settings);
    TestZintraDlg& dlg = Make();
    EXPECT_EQ(dlg.Text(IDC_Z_BAUD), GetParam().baud);
    EXPECT_EQ(dlg.Combo(IDC_Z_PORT)->currentText(), GetParam().port);
    ASSERT_EQ(dlg.Combo(IDC_Z_PORT)->count(), 2);  // the listed ports replace COM1..COM16
    EXPECT_EQ(dlg.Combo(IDC_Z_PORT)->itemText(1), "COM7");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ZintraStartUp,
    ::testing::Values(
        StartCase{"StoredPortListed", "[Main]\r\nCommPort=7\r\nCommBaud=9600\r\n", "9600", "COM7"},
        StartCase{"StoredPortAbsent", "[Main]\r\nCommPort=5\r\nCommBaud=57600\r\n", "57600", ""},
        StartCase{"NoSettingsFile", "", "115200", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The locale picks the texts, the sensors' names included: English for en_US, the Chinese the
// dialog was drawn in for zh_CN and C; in English the title is the program's menu name.
TEST_F(ZintraDlgTest, ShowsTheLanguageTheLocaleAsksFor) {
    struct Case {
        const char* lang;
        const char* title;
        const char* open;
        const char* sensor;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "Zintra", "Open", "Sensor_1A\n[85%]"},
        {"zh_CN.UTF-8", "Orv无线传感器演示软件", "打开", "传感器_1A\n[85%]"},
        {"C", "Orv无线传感器演示软件", "打开", "传感器_1A\n[85%]"},
    };
    for (const Case& c : cases) {
        test::ScopedLanguage language(c.lang);
        ASSERT_TRUE(language.loaded) << c.lang;
        TestZintraDlg& dlg = Make();
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(c.title)) << c.lang;
        EXPECT_EQ(dlg.Button(IDC_Z_OPEN)->text(), QString::fromUtf8(c.open)) << c.lang;
        Send(0x1A, 85);
        ASSERT_EQ(dlg.DeviceList().count(), 1) << c.lang;
        EXPECT_EQ(dlg.DeviceList().item(0)->text(), QString::fromUtf8(c.sensor)) << c.lang;
    }
}

TEST_F(ZintraDlgTest, StartsWithTheTemplatesControlsAndStates) {
    TestZintraDlg& dlg = Make();
    EXPECT_EQ(dlg.windowTitle(), Q(kZintraCaption));
    EXPECT_EQ(dlg.Text(IDC_Z_OPEN), Q(kZintraOpen));
    EXPECT_EQ(dlg.Text(IDC_Z_WAVE_GROUP), Q("采样波形"));
    EXPECT_EQ(dlg.Text(IDC_Z_HINT), "");
    EXPECT_EQ(dlg.DeviceList().count(), 0);
    for (int id : {IDC_Z_ADDR, IDC_Z_INTERVAL, IDC_Z_RATE, IDC_Z_GAIN, IDC_Z_BATTERY})
        EXPECT_EQ(dlg.Text(id), "") << id;
    EXPECT_FALSE(dlg.Button(IDC_Z_AUTO_CLEAR)->isChecked());
    EXPECT_EQ(dlg.Button(IDC_Z_AUTO_CLEAR)->text(), Q("自动清除不在线设备"));

    struct State {
        int id;
        bool visible, enabled;
    };
    for (const State& s :
         {State{IDC_Z_START, false, false}, State{IDC_Z_STOP, false, false},
          State{IDC_Z_READ_ADDR, false, true}, State{IDC_Z_AUTO_STOP, false, true},
          State{IDC_Z_AUTO_ADJUST, false, true}, State{IDC_Z_INSTRUCTIONS, false, true},
          State{IDC_Z_BAUD, true, false}, State{IDC_Z_FILTER, true, false},
          State{IDC_Z_SAVE_DATA, true, false}, State{IDC_Z_SAVE_PROTOCOL, true, false},
          State{IDC_Z_PORT, true, true}, State{IDC_Z_OPEN, true, true},
          State{IDC_Z_EXIT, true, true}, State{IDC_Z_DEVICE_LIST, true, true}}) {
        EXPECT_EQ(dlg.Item(s.id)->isVisible(), s.visible) << s.id;
        EXPECT_EQ(dlg.Item(s.id)->isEnabled(), s.enabled) << s.id;
    }
    // The wave view lies inside the grey frame that marks its place.
    EXPECT_TRUE(dlg.Item(IDC_Z_WAVE_FRAME)->geometry().contains(dlg.WaveView().geometry()));
    EXPECT_TRUE(dlg.WaveView().isVisible());
}

TEST_F(ZintraDlgTest, WaveViewCoversThePlaceholderUntilASizeChangeInsetsIt) {
    ZintraEnvironment env;
    env.prompts = &prompts;
    env.settingsPath = settings_;
    env.listPorts = [this] { return ports; };
    TestZintraDlg dlg(std::move(env));
    EXPECT_EQ(dlg.WaveView().Snapshot().capacity, WaveSweep::kMaxPoints) << "before the first show";
    dlg.show();
    Pump();
    const QRect frame = dlg.Item(IDC_Z_WAVE_FRAME)->geometry();
    EXPECT_EQ(dlg.WaveView().geometry(), frame);
    EXPECT_EQ(dlg.WaveView().Snapshot().capacity, std::min(frame.width(), WaveSweep::kMaxPoints));
    // A later size change (a restore from the minimised state sends one) insets it.
    QResizeEvent resized(dlg.size(), dlg.size());
    QCoreApplication::sendEvent(&dlg, &resized);
    EXPECT_EQ(dlg.WaveView().geometry(), frame.adjusted(2, 2, -2, -2));
    EXPECT_EQ(dlg.WaveView().Snapshot().capacity,
              std::min(frame.width() - 4, WaveSweep::kMaxPoints));
}

TEST_F(ZintraDlgTest, EnterAndEscapeDoNothingTheExitButtonEnds) {
    TestZintraDlg& dlg = Make();
    for (QWidget* target :
         {static_cast<QWidget*>(&dlg), static_cast<QWidget*>(&dlg.DeviceList())}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(target, key);
            Pump();
            EXPECT_TRUE(dlg.isVisible()) << key;
        }
    }
    EXPECT_TRUE(prompts.messages.empty());
    dlg.Button(IDC_Z_EXIT)->click();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(ZintraDlgTest, AboutBoxShowsTheVersion) {
    TestZintraDlg& dlg = Make();
    CAboutDlg about(kZintraAbout, dlg.windowIcon(), &dlg);
    EXPECT_EQ(about.windowTitle().toStdString(), "关于 Zintra");
    EXPECT_EQ(about.findChild<QLabel*>("version")->text().toStdString(), "Zintra 2.0.0.2 版");
}

// ---- the open button

struct OpenCase {
    const char* name;
    std::string settings;
    int select;  // index in the port list, -1 for none
    const char* message;
};

class ZintraOpenRefused : public ZintraDlgTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ZintraOpenRefused, ShowsItsMessageAndChangesNothing) {
    Settings(GetParam().settings);
    ports = Ports({3, 99});  // COM99 stands for no device at all
    TestZintraDlg& dlg = Make();
    dlg.Combo(IDC_Z_PORT)->setCurrentIndex(GetParam().select);
    const std::string before = SettingsText();
    dlg.Button(IDC_Z_OPEN)->click();
    dlg.Button(IDC_Z_OPEN)->click();  // every attempt says so
    EXPECT_EQ(prompts.messages, std::vector<std::string>(2, GetParam().message));
    EXPECT_FALSE(dlg.IsOpen());
    EXPECT_EQ(dlg.Text(IDC_Z_OPEN), Q(kZintraOpen));
    EXPECT_TRUE(dlg.Item(IDC_Z_PORT)->isEnabled());
    EXPECT_FALSE(dlg.Item(IDC_Z_SAVE_DATA)->isEnabled());
    EXPECT_FALSE(dlg.Item(IDC_Z_SAVE_PROTOCOL)->isEnabled());
    EXPECT_EQ(SettingsText(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ZintraOpenRefused,
    ::testing::Values(OpenCase{"NoPortSelected", "", -1, kZintraNoPort},
                      OpenCase{"Baud1200", "[Main]\r\nCommBaud=1200\r\n", 0, kZintraBadBaud},
                      OpenCase{"BaudNotANumber", "[Main]\r\nCommBaud=fast\r\n", 0, kZintraBadBaud},
                      OpenCase{"NoSuchDevice", "", 1, kZintraOpenFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZintraDlgTest, OpenStoresPortAndBaudAndCloseTakesTheLogsDown) {
    Settings("[Main]\r\nCommPort=2\r\nCommBaud=9600\r\n");
    TestZintraDlg& dlg = Make();
    OpenOverPty();
    EXPECT_EQ(dlg.Text(IDC_Z_OPEN), Q(kZintraClose));
    EXPECT_FALSE(dlg.Item(IDC_Z_PORT)->isEnabled());
    EXPECT_TRUE(dlg.Item(IDC_Z_SAVE_DATA)->isEnabled());
    EXPECT_TRUE(dlg.Item(IDC_Z_SAVE_PROTOCOL)->isEnabled());
    EXPECT_EQ(GetPrivateProfileInt("Main", "CommPort", 0, settings_), 7);
    EXPECT_EQ(GetPrivateProfileInt("Main", "CommBaud", 0, settings_), 9600);

    // Frames through the real port reach the strip.
    pty_.Send(SensorFrame(0x1A, 3, 85, {10, 20}));
    ASSERT_TRUE(PumpUntil([&] { return dlg.DeviceList().count() == 1; }));
    EXPECT_EQ(dlg.Items()[0], Q("传感器_1A\n[85%]"));

    prompts.answers = {dir_.File("data.txt"), dir_.File("pro.txt")};
    dlg.Button(IDC_Z_SAVE_DATA)->click();
    dlg.Button(IDC_Z_SAVE_PROTOCOL)->click();
    ASSERT_TRUE(dlg.Model().IsLogOpen(kDataLog));
    ASSERT_TRUE(dlg.Model().IsLogOpen(kProtocolLog));
    pty_.Send(SensorFrame(0x1A, 3, 84, {30}));
    ASSERT_TRUE(PumpUntil([&] { return dlg.Items()[0] == Q("传感器_1A\n[84%]"); }));

    dlg.Button(IDC_Z_OPEN)->click();
    EXPECT_FALSE(dlg.IsOpen());
    EXPECT_FALSE(dlg.Model().IsLogOpen(kDataLog));
    EXPECT_FALSE(dlg.Model().IsLogOpen(kProtocolLog));
    EXPECT_EQ(dlg.Text(IDC_Z_OPEN), Q(kZintraOpen));
    EXPECT_TRUE(dlg.Item(IDC_Z_PORT)->isEnabled());
    for (int id : {IDC_Z_SAVE_DATA, IDC_Z_SAVE_PROTOCOL}) {
        EXPECT_FALSE(dlg.Item(id)->isEnabled()) << id;
        EXPECT_TRUE(dlg.Button(id)->isChecked()) << id;  // the ticks stay
    }
    ASSERT_TRUE(dlg.Link().WaitForLogs(5000));  // the log writers finish what they were given
    EXPECT_EQ(test::ReadAll(dir_.File("data.txt")), "30\r\n");
    EXPECT_EQ(test::ReadAll(dir_.File("pro.txt")), "F0 C0 1A 03 54 00 01 1E 40\r\n");
    EXPECT_TRUE(prompts.messages.empty());
}

// Before a link opens and after one closes that heard nobody, nothing can change: the tick may
// stop. A sensor heard keeps it going after the close, since its icon still falls silent and
// the sweep may still remove it.
TEST_F(ZintraDlgTest, TickIsNeededWhileALinkIsOpenOrASensorIsListed) {
    TestZintraDlg& dlg = Make();
    Pump();
    EXPECT_FALSE(dlg.TimerNeeded());
    OpenOverPty();
    EXPECT_TRUE(dlg.TimerNeeded());
    dlg.Button(IDC_Z_OPEN)->click();
    Pump(100);
    EXPECT_FALSE(dlg.TimerNeeded());

    OpenOverPty();
    pty_.Send(SensorFrame(0x1A, 3, 85, {10, 20}));
    ASSERT_TRUE(PumpUntil([&] { return dlg.DeviceList().count() == 1; }));
    dlg.Button(IDC_Z_OPEN)->click();
    Pump(100);
    EXPECT_FALSE(dlg.IsOpen());
    EXPECT_TRUE(dlg.TimerNeeded());
}

// A box ticked over no log would promise a record that is not being written.
TEST_F(ZintraDlgTest, CancelledSavePromptLeavesTheLogBoxUnticked) {
    TestZintraDlg& dlg = Make();
    OpenOverPty();
    for (int id : {IDC_Z_SAVE_DATA, IDC_Z_SAVE_PROTOCOL}) {
        dlg.Button(id)->click();  // no answer queued: the user cancels
        EXPECT_FALSE(dlg.Button(id)->isChecked()) << id;
    }
    EXPECT_EQ(prompts.asked.size(), 2u);
    EXPECT_FALSE(dlg.Model().IsLogOpen(kDataLog));
    EXPECT_FALSE(dlg.Model().IsLogOpen(kProtocolLog));
}

// ---- the strip, the caption and the detail fields

TEST_F(ZintraDlgTest, StripKeepsArrivalOrderAndAClickShowsTheDevice) {
    TestZintraDlg& dlg = Make();
    Send(0x1A, 85, {1, 2, 3});
    Send(0x2B, 60, {4, 5});
    Send(0x3C, 40, {6});
    clock.Advance(20);
    Send(SensorFrame(0x2B, 5, 60, {7, 8}));
    ASSERT_EQ(dlg.Items(), (std::vector<QString>{Q("传感器_1A\n[85%]"), Q("传感器_2B\n[60%]"),
                                                 Q("传感器_3C\n[40%]")}));
    // The first device heard is shown and its icon selected.
    EXPECT_EQ(dlg.CurrentItemAddr(), 0x1A);
    EXPECT_EQ(dlg.Text(IDC_Z_WAVE_GROUP), Q("采样波形[传感器_1A]"));

    Click(1);
    EXPECT_EQ(dlg.Model().SelectedAddr(), 0x2B);
    EXPECT_EQ(dlg.CurrentItemAddr(), 0x2B);
    EXPECT_EQ(dlg.Text(IDC_Z_WAVE_GROUP), Q("采样波形[传感器_2B]"));
    EXPECT_EQ(dlg.Text(IDC_Z_ADDR), "43");
    EXPECT_EQ(dlg.Text(IDC_Z_INTERVAL), "20");
    EXPECT_EQ(dlg.Text(IDC_Z_RATE), "");
    EXPECT_EQ(dlg.Text(IDC_Z_GAIN), "5");
    EXPECT_EQ(dlg.Text(IDC_Z_BATTERY), "60%");
    // The wave shows the device's stored samples from the oldest.
    const WaveSweep wave = dlg.WaveView().Snapshot();
    ASSERT_EQ(wave.pointCount, 4);
    EXPECT_EQ(std::vector<WaveSample>(wave.points.begin(), wave.points.begin() + 4),
              (std::vector<WaveSample>{4, 5, 7, 8}));
}

// Every address a receiver carries: the strip lists all 256 in arrival order and scrolls to any;
// keys and the mouse choose any at once, its wave its own samples; the sweep clears the silent.
TEST_F(ZintraDlgTest, StripOfEveryAddressScrollsAndAnySensorIsChosenAtOnce) {
    TestZintraDlg& dlg = Make();
    for (int round = 0; round < 3; ++round) {
        for (int a = 0; a < 256; ++a)
            dlg.Feed(SensorFrame(a, 3, a % 101,
                                 {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(round)}));
        clock.Advance(20);
    }
    Pump();
    QListWidget& list = dlg.DeviceList();
    ASSERT_EQ(list.count(), 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(list.item(i)->data(Qt::UserRole).toInt(), i);
    EXPECT_EQ(list.item(0xC8)->text(), Q("传感器_C8\n[99%]"));
    auto visible = [&](int row) {
        return list.viewport()->rect().intersects(list.visualItemRect(list.item(row)));
    };
    EXPECT_FALSE(visible(255)) << "the strip holds more than it shows";

    auto shows = [&](int addr) {
        EXPECT_EQ(dlg.Model().SelectedAddr(), addr);
        EXPECT_EQ(dlg.CurrentItemAddr(), addr);
        EXPECT_TRUE(visible(addr)) << addr;
        char caption[64];
        WaveCaption(addr, caption);
        EXPECT_EQ(dlg.Text(IDC_Z_WAVE_GROUP), Q(caption));
        EXPECT_EQ(dlg.Text(IDC_Z_ADDR), QString::number(addr));
        EXPECT_EQ(dlg.Text(IDC_Z_BATTERY), QString::number(addr % 101) + "%");
        const WaveSweep wave = dlg.WaveView().Snapshot();
        ASSERT_EQ(wave.pointCount, 6);
        const auto a = static_cast<WaveSample>(addr);
        EXPECT_EQ(std::vector<WaveSample>(wave.points.begin(), wave.points.begin() + 6),
                  (std::vector<WaveSample>{a, 0, a, 1, a, 2}));
    };
    Key(Qt::Key_End);
    shows(255);
    Key(Qt::Key_Home);
    shows(0);
    list.scrollToItem(list.item(0xC8));
    Click(0xC8);
    shows(0xC8);
    Key(Qt::Key_Right);
    shows(0xC9);

    // The even addresses go on; the odd ones are silent from here and leave at the sweep.
    dlg.Button(IDC_Z_AUTO_CLEAR)->click();
    for (int step = 0; step < 7; ++step) {
        clock.Advance(5000);
        for (int a = 0; a < 256; a += 2) dlg.Feed(SensorFrame(a, 3, 50, {1}));
        Pump(60);
    }
    ASSERT_EQ(list.count(), 128);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(list.item(i)->data(Qt::UserRole).toInt(), 2 * i);
    EXPECT_EQ(dlg.Model().WithDevices([](const CDeviceTable& t) { return t.Size(); }), 128);
}

struct KeyCase {
    const char* name;
    int from;  // the selected row before the key, -1 for none
    Qt::Key key;
    int shown;  // the row whose device is shown afterwards
};

class ZintraKeys : public ZintraDlgTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ZintraKeys, KeyOnTheStripShowsTheDeviceItLeadsTo) {
    TestZintraDlg& dlg = Make();
    const int addrs[] = {0x11, 0x22, 0x33};
    for (int a : addrs) Send(a, 50);
    QListWidget& list = dlg.DeviceList();
    if (GetParam().from < 0) {
        list.setCurrentItem(nullptr);
        list.clearSelection();
    } else {
        Click(GetParam().from);
    }
    Key(GetParam().key);
    const int want = addrs[GetParam().shown];
    EXPECT_EQ(dlg.Model().SelectedAddr(), want);
    EXPECT_EQ(dlg.CurrentItemAddr(), want);
    char caption[64];
    WaveCaption(want, caption);
    EXPECT_EQ(dlg.Text(IDC_Z_WAVE_GROUP), Q(caption));
}

INSTANTIATE_TEST_SUITE_P(Navigation, ZintraKeys,
                         ::testing::Values(KeyCase{"HomeFromLast", 2, Qt::Key_Home, 0},
                                           KeyCase{"PageUp", 1, Qt::Key_PageUp, 0},
                                           KeyCase{"EndFromFirst", 0, Qt::Key_End, 2},
                                           KeyCase{"PageDown", 1, Qt::Key_PageDown, 2},
                                           KeyCase{"UpOnFirstStays", 0, Qt::Key_Up, 0},
                                           KeyCase{"LeftMoves", 2, Qt::Key_Left, 1},
                                           KeyCase{"RightMoves", 0, Qt::Key_Right, 1},
                                           KeyCase{"DownOnLastStays", 2, Qt::Key_Down, 2},
                                           KeyCase{"LetterWithoutSelection", -1, Qt::Key_Q, 0},
                                           KeyCase{"DigitWithoutSelection", -1, Qt::Key_5, 0},
                                           KeyCase{"SpaceKeepsTheSelected", 1, Qt::Key_Space, 1},
                                           // Characters whose Qt codes equal the navigation
                                           // keys' virtual-key numbers move nothing.
                                           KeyCase{"ExclamationMark", 1, Qt::Key_Exclam, 1},
                                           KeyCase{"QuotationMark", 1, Qt::Key_QuoteDbl, 1},
                                           KeyCase{"NumberSign", 1, Qt::Key_NumberSign, 1},
                                           KeyCase{"DollarSign", 1, Qt::Key_Dollar, 1},
                                           KeyCase{"PercentSign", 1, Qt::Key_Percent, 1},
                                           KeyCase{"Ampersand", 1, Qt::Key_Ampersand, 1},
                                           KeyCase{"Apostrophe", 1, Qt::Key_Apostrophe, 1},
                                           KeyCase{"LeftParenthesis", 1, Qt::Key_ParenLeft, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZintraDlgTest, KeysOnAnEmptyStripDoNothing) {
    TestZintraDlg& dlg = Make();
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Q})
        Key(key);
    EXPECT_EQ(dlg.Model().SelectedAddr(), 0);
    EXPECT_EQ(dlg.Text(IDC_Z_WAVE_GROUP), Q("采样波形"));
    EXPECT_EQ(dlg.Text(IDC_Z_ADDR), "");
}

TEST_F(ZintraDlgTest, RateFieldShowsTheFirstClosedWindow) {
    TestZintraDlg& dlg = Make();
    for (int i = 0; i <= 251; ++i) {
        dlg.Feed(SensorFrame(0x1A, 3, 85, {1}));
        clock.Advance(20);
    }
    Pump();
    EXPECT_EQ(dlg.Text(IDC_Z_RATE), "20(50.2f/s)");
    EXPECT_EQ(dlg.Text(IDC_Z_INTERVAL), "20");
}

TEST_F(ZintraDlgTest, DetailFieldsChangeAtAReadablePaceButShowAnotherSensorAtOnce) {
    TestZintraDlg& dlg = Make();
    Send(0x1A, 85);
    EXPECT_EQ(dlg.Text(IDC_Z_BATTERY), "85%");
    clock.Advance(20);
    Send(0x1A, 84);
    clock.Advance(30);
    Send(0x1A, 83);
    // Within the pace of the first set: the figures wait, and then the latest ones show.
    EXPECT_EQ(dlg.Text(IDC_Z_BATTERY), "85%");
    clock.Advance(CZintraCore::kDetailsMs);
    Pump();
    EXPECT_EQ(dlg.Text(IDC_Z_BATTERY), "83%");
    EXPECT_EQ(dlg.Text(IDC_Z_INTERVAL), "30");

    Send(0x2B, 60);
    Click(1);
    EXPECT_EQ(dlg.Text(IDC_Z_ADDR), "43");
    EXPECT_EQ(dlg.Text(IDC_Z_BATTERY), "60%");
}

// ---- the timer: silent icons and the offline sweep

TEST_F(ZintraDlgTest, SilentDeviceIsDrawnFadedUntilHeardAgain) {
    TestZintraDlg& dlg = Make();
    auto image = [&] {
        return dlg.DeviceList()
            .item(0)
            ->icon()
            .pixmap(kSensorImageSize)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    auto picture = [](SensorPicture p) {
        return SensorImage(p).convertToFormat(QImage::Format_ARGB32);
    };
    Send(0x1A, 85);
    EXPECT_EQ(image(), picture(SensorPicture::Sensor));
    clock.Advance(10001);
    ASSERT_TRUE(PumpUntil([&] { return dlg.Items()[0] == Q("传感器_1A\n[--]"); }));
    EXPECT_EQ(image(), picture(SensorPicture::Faded));
    Send(0x1A, 80);
    EXPECT_EQ(dlg.Items()[0], Q("传感器_1A\n[80%]"));
    EXPECT_EQ(image(), picture(SensorPicture::Sensor));
}

struct SweepCase {
    const char* name;
    bool autoClear;
};

class ZintraSweep : public ZintraDlgTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(ZintraSweep, SilentDeviceLeavesTheStripThirtyToThirtyFiveSecondsOnWhenAsked) {
    TestZintraDlg& dlg = Make();
    Send(0x1A, 85);
    Send(0x2B, 60);
    if (GetParam().autoClear) dlg.Button(IDC_Z_AUTO_CLEAR)->click();
    // 0x2B goes on sending; 0x1A is silent from here. Steps of 5 s, then of 0.5 s from 25 s on.
    int removedAtMs = -1;
    for (int silentMs = 0; silentMs < 40000 && removedAtMs < 0;) {
        const int step = silentMs < 25000 ? 5000 : 500;
        silentMs += step;
        clock.Advance(static_cast<Tick>(step));
        dlg.Feed(SensorFrame(0x2B, 3, 60, {1}));
        Pump(60);  // at least one tick of the 50 ms timer
        if (dlg.DeviceList().count() == 1) removedAtMs = silentMs;
    }
    if (!GetParam().autoClear) {
        EXPECT_EQ(removedAtMs, -1);
        EXPECT_EQ(dlg.DeviceList().count(), 2);
        return;
    }
    EXPECT_GT(removedAtMs, 30000);
    EXPECT_LE(removedAtMs, 35500);
    EXPECT_EQ(dlg.Items(), std::vector<QString>{Q("传感器_2B\n[60%]")});
    EXPECT_EQ(dlg.Model().WithDevices([](const CDeviceTable& t) { return t.Size(); }), 1);
    // The removed device was the shown one: caption and fields keep their last content.
    EXPECT_EQ(dlg.Text(IDC_Z_WAVE_GROUP), Q("采样波形[传感器_1A]"));
}

INSTANTIATE_TEST_SUITE_P(AutoClear, ZintraSweep,
                         ::testing::Values(SweepCase{"Ticked", true}, SweepCase{"Unticked", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- device arrival and removal

TEST_F(ZintraDlgTest, ArrivalRefillsThePortListAndRemovalRebuildsItKeepingTheChosenPort) {
    Settings("[Main]\r\nCommPort=7\r\n");
    TestZintraDlg& dlg = Make();
    QComboBox* list = dlg.Combo(IDC_Z_PORT);
    ASSERT_EQ(list->currentText(), "COM7");
    ports = Ports({4, 7, 12});
    dlg.OnDeviceChange(DeviceEvent::Kind::Arrival);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentIndex(), -1);  // a refill on arrival selects nothing
    list->setCurrentIndex(list->findText("COM7"));

    ports = Ports({7, 12});  // COM4 went: COM7 stays chosen
    dlg.OnDeviceChange(DeviceEvent::Kind::Removal);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), "COM7");

    ports = Ports({12});  // the chosen port went too
    dlg.OnDeviceChange(DeviceEvent::Kind::Removal);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentIndex(), -1);
    dlg.Button(IDC_Z_OPEN)->click();
    EXPECT_EQ(prompts.messages, std::vector<std::string>{kZintraNoPort});
}

// The receiver's kind of port first, then every other serial port, each once: a receiver behind
// another driver can be chosen and opened as well.
TEST_F(ZintraDlgTest, OtherSerialPortsFollowTheReceiversAndOpen) {
    ports = Ports({7, 3});
    otherPorts = Ports({1, 7, 9});
    Settings("[Main]\r\nCommPort=9\r\n");
    TestZintraDlg& dlg = Make();
    QComboBox* list = dlg.Combo(IDC_Z_PORT);
    std::vector<QString> names;
    for (int i = 0; i < list->count(); ++i) names.push_back(list->itemText(i));
    EXPECT_EQ(names, (std::vector<QString>{"COM7", "COM3", "COM1", "COM9"}));
    EXPECT_EQ(list->currentText(), "COM9");  // the port last opened, though of another driver

    portMap_.Register(9, pty_);
    dlg.Button(IDC_Z_OPEN)->click();
    ASSERT_TRUE(dlg.IsOpen());
    pty_.Send(SensorFrame(0x1A, 3, 85, {10}));
    EXPECT_TRUE(PumpUntil([&] { return dlg.DeviceList().count() == 1; }));
    dlg.Button(IDC_Z_OPEN)->click();

    otherPorts = Ports({2});  // a removal rebuilds both parts
    dlg.OnDeviceChange(DeviceEvent::Kind::Removal);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(2), "COM2");
}

TEST_F(ZintraDlgTest, PortAppearingInThePortMapIsOfferedAndLeavesWhenRemoved) {
    ZintraEnvironment env;
    env.prompts = &prompts;
    env.settingsPath = settings_;
    CZintraDlg dlg(std::move(env));  // the real port listing and device watch
    auto* combo = static_cast<QComboBox*>(dlg.Item(IDC_Z_PORT));
    EXPECT_EQ(combo->findText("COM61"), -1);
    portMap_.Register(61, pty_);
    EXPECT_TRUE(PumpUntil([&] { return combo->findText("COM61") >= 0; }));
    std::filesystem::remove(PortMapDir() + "/COM61");
    EXPECT_TRUE(PumpUntil([&] { return combo->findText("COM61") < 0; }));
}

// ---- frames that change nothing, logs that fail

TEST_F(ZintraDlgTest, CorruptFrameLeavesStripFieldsWaveAndLogsUnchanged) {
    TestZintraDlg& dlg = Make();
    OpenOverPty();
    prompts.answers = {dir_.File("data.txt"), dir_.File("pro.txt")};
    dlg.Button(IDC_Z_SAVE_DATA)->click();
    dlg.Button(IDC_Z_SAVE_PROTOCOL)->click();
    Send(0x1A, 85, {5, 6});
    clock.Advance(20);
    Send(0x1A, 85, {7, 8});
    Send(0x2B, 60, {9});

    const auto items = dlg.Items();
    std::vector<QString> fields;
    for (int id :
         {IDC_Z_WAVE_GROUP, IDC_Z_ADDR, IDC_Z_INTERVAL, IDC_Z_RATE, IDC_Z_GAIN, IDC_Z_BATTERY})
        fields.push_back(dlg.Text(id));
    const WaveSweep wave = dlg.WaveView().Snapshot();
    ASSERT_TRUE(dlg.Link().WaitForLogs(5000));  // the log writers finish what they were given
    const std::string data = test::ReadAll(dir_.File("data.txt"));
    const std::string pro = test::ReadAll(dir_.File("pro.txt"));
    ASSERT_FALSE(data.empty());

    clock.Advance(20);
    for (int addr : {0x1A, 0x4D}) {
        Frame bad = SensorFrame(addr, 7, 10, {9, 9, 9});
        bad.back() ^= 0x01;
        Send(bad);
    }
    EXPECT_EQ(dlg.Items(), items);
    std::vector<QString> after;
    for (int id :
         {IDC_Z_WAVE_GROUP, IDC_Z_ADDR, IDC_Z_INTERVAL, IDC_Z_RATE, IDC_Z_GAIN, IDC_Z_BATTERY})
        after.push_back(dlg.Text(id));
    EXPECT_EQ(after, fields);
    EXPECT_EQ(dlg.WaveView().Snapshot().pointCount, wave.pointCount);
    EXPECT_EQ(dlg.WaveView().Snapshot().points, wave.points);
    ASSERT_TRUE(dlg.Link().WaitForLogs(5000));  // the log writers finish what they were given
    EXPECT_EQ(test::ReadAll(dir_.File("data.txt")), data);
    EXPECT_EQ(test::ReadAll(dir_.File("pro.txt")), pro);
}

struct LogFailCase {
    const char* name;
    int box;
    const char* path;
    const char* message;  // names the log
    const char* detail;   // names the file and the system's reason
};

class ZintraLogFails : public ZintraDlgTest, public ::testing::WithParamInterface<LogFailCase> {};

TEST_P(ZintraLogFails, BoxIsUntickedAndTheUserTold) {
    TestZintraDlg& dlg = Make();
    OpenOverPty();
    Send(0x1A, 85);  // shown, so its samples go to the data log
    prompts.answers = {std::string(GetParam().path)};
    QAbstractButton* box = dlg.Button(GetParam().box);
    box->click();
    Send(0x1A, 85);
    ASSERT_TRUE(PumpUntil([&] { return !prompts.messages.empty(); }));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(prompts.messages, std::vector<std::string>{GetParam().message});
    EXPECT_EQ(prompts.details, std::vector<std::string>{GetParam().detail});
    EXPECT_FALSE(
        dlg.Model().IsLogOpen(GetParam().box == IDC_Z_SAVE_DATA ? kDataLog : kProtocolLog));
    EXPECT_TRUE(dlg.IsOpen());
    // The next click asks for a file again.
    prompts.answers = {std::nullopt};
    box->click();
    EXPECT_EQ(prompts.asked.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ZintraLogFails,
    ::testing::Values(LogFailCase{"ProtocolCannotBeCreated", IDC_Z_SAVE_PROTOCOL,
                                  "/nonexistent-folder/p.txt",
                                  "协议日志文件无法写入，该日志已关闭!",
                                  "open /nonexistent-folder/p.txt: No such file or directory"},
                      LogFailCase{"ProtocolWriteFails", IDC_Z_SAVE_PROTOCOL, "/dev/full",
                                  "协议日志文件无法写入，该日志已关闭!",
                                  "write /dev/full: No space left on device"},
                      LogFailCase{"DataWriteFails", IDC_Z_SAVE_DATA, "/dev/full",
                                  "数据日志文件无法写入，该日志已关闭!",
                                  "write /dev/full: No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a link that dies on its own, a box held up while frames pour in

TEST_F(ZintraDlgTest, LinkLostOnItsOwnIsClosedAsByTheButtonAndTheUserToldOnce) {
    TestZintraDlg& dlg = Make();
    OpenOverPty();
    prompts.answers = {dir_.File("data.txt")};
    dlg.Button(IDC_Z_SAVE_DATA)->click();
    pty_.Send(SensorFrame(0x1A, 3, 85, {10, 20}));
    ASSERT_TRUE(PumpUntil([&] { return dlg.DeviceList().count() == 1; }));
    pty_.Send(SensorFrame(0x1A, 3, 84, {30, 40}));  // the shown sensor's: logged
    ASSERT_TRUE(PumpUntil([&] { return dlg.Items()[0] == Q("传感器_1A\n[84%]"); }));

    pty_.CloseFar();  // the simulator ends, the adapter is pulled
    ASSERT_TRUE(PumpUntil([&] { return !prompts.messages.empty(); }));
    Pump(200);
    EXPECT_EQ(prompts.messages, std::vector<std::string>{"通信端口已断开!"});
    EXPECT_EQ(prompts.details, std::vector<std::string>{"reading COM7: No such device"});
    EXPECT_FALSE(dlg.IsOpen());
    EXPECT_FALSE(dlg.Model().IsLogOpen(kDataLog));
    ASSERT_TRUE(dlg.Link().WaitForLogs(5000));  // the log writers finish what they were given
    EXPECT_EQ(test::ReadAll(dir_.File("data.txt")), "30,40\r\n");
    EXPECT_EQ(dlg.Text(IDC_Z_OPEN), Q(kZintraOpen));
    EXPECT_TRUE(dlg.Item(IDC_Z_PORT)->isEnabled());
    EXPECT_FALSE(dlg.Item(IDC_Z_SAVE_DATA)->isEnabled());
    EXPECT_FALSE(dlg.Item(IDC_Z_SAVE_PROTOCOL)->isEnabled());
    EXPECT_EQ(dlg.Items(), std::vector<QString>{Q("传感器_1A\n[84%]")});

    // The device is back: 打开 opens it again; a close by the button is never reported.
    test::Pty replugged;
    portMap_.Register(7, replugged);
    dlg.Button(IDC_Z_OPEN)->click();
    ASSERT_TRUE(dlg.IsOpen());
    EXPECT_EQ(dlg.Text(IDC_Z_OPEN), Q(kZintraClose));
    replugged.Send(SensorFrame(0x1A, 3, 80, {30}));
    ASSERT_TRUE(PumpUntil([&] { return dlg.Items()[0] == Q("传感器_1A\n[80%]"); }));
    dlg.Button(IDC_Z_OPEN)->click();
    Pump(200);
    EXPECT_FALSE(dlg.IsOpen());
    EXPECT_EQ(prompts.messages.size(), 1u);
}

// Settings that cannot be written would be silently gone at the next start: told once, after the
// click, with the reason.
TEST_F(ZintraDlgTest, SettingsThatCannotBeSavedAreToldOnce) {
    { std::ofstream(dir_.File("file")) << "not a folder"; }
    settings_ = dir_.File("file") + "/zintra.ini";
    TestZintraDlg& dlg = Make();
    for (int open = 0; open < 2; ++open) {
        OpenOverPty();
        Pump(200);
        dlg.Button(IDC_Z_OPEN)->click();
    }
    EXPECT_EQ(prompts.messages, std::vector<std::string>{kMsgSettingsNotSaved});
    ASSERT_EQ(prompts.details.size(), 1u);
    EXPECT_EQ(prompts.details[0], "create " + settings_ + ".tmp: Not a directory");
}

// A ticked box over a link that has no log yet would promise a record nobody writes; the logs a
// lost link closed are named on the hint line.
TEST_F(ZintraDlgTest, ReopenedLinkStartsWithTheLogBoxesUntickedAndLostLogsAreHinted) {
    TestZintraDlg& dlg = Make();
    OpenOverPty();
    prompts.answers = {dir_.File("data.txt"), dir_.File("pro.txt")};
    dlg.Button(IDC_Z_SAVE_DATA)->click();
    dlg.Button(IDC_Z_SAVE_PROTOCOL)->click();
    pty_.CloseFar();
    ASSERT_TRUE(PumpUntil([&] { return !prompts.messages.empty(); }));
    EXPECT_EQ(dlg.Text(IDC_Z_HINT), Q(kZintraLogsStopped));

    for (bool pulled : {true, false}) {
        test::Pty replugged;
        portMap_.Register(7, replugged);
        dlg.Button(IDC_Z_OPEN)->click();
        ASSERT_TRUE(dlg.IsOpen());
        EXPECT_EQ(dlg.Text(IDC_Z_HINT), "");
        for (int id : {IDC_Z_SAVE_DATA, IDC_Z_SAVE_PROTOCOL}) {
            EXPECT_TRUE(dlg.Item(id)->isEnabled()) << id;
            EXPECT_FALSE(dlg.Button(id)->isChecked()) << id << (pulled ? " after a pull" : "");
        }
        // One click asks for the file and ticks the box over the log it opened.
        prompts.answers = {dir_.File(pulled ? "data2.txt" : "data3.txt")};
        dlg.Button(IDC_Z_SAVE_DATA)->click();
        EXPECT_TRUE(dlg.Button(IDC_Z_SAVE_DATA)->isChecked());
        EXPECT_TRUE(dlg.Model().IsLogOpen(kDataLog));
        replugged.Send(SensorFrame(0x1A, 3, 80, {30}));
        ASSERT_TRUE(PumpUntil([&] { return dlg.DeviceList().count() == 1; }));
        Pump(100);
        dlg.Button(IDC_Z_OPEN)->click();  // closed by the button: nothing to hint
        EXPECT_EQ(dlg.Text(IDC_Z_HINT), "");
    }
    ASSERT_TRUE(dlg.Link().WaitForLogs(5000));
    EXPECT_EQ(test::ReadAll(dir_.File("data3.txt")), "30\r\n");
    EXPECT_EQ(prompts.messages.size(), 1u);
}

// Bytes the heap holds, small blocks and mapped ones.
size_t HeapInUse() {
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

TEST_F(ZintraDlgTest, BoxHeldUpWhileThousandsOfFramesArriveKeepsMemoryFlatAndTheStripCurrent) {
    TestZintraDlg& dlg = Make();
    OpenOverPty();
    Send(0x1A, 85);
    Send(0x2B, 60);
    prompts.answers = {std::string("/dev/full")};
    dlg.Button(IDC_Z_SAVE_DATA)->click();

    constexpr int kFrames = 20000;
    size_t growth = 0;
    std::vector<QString> inTheBox;
    prompts.onMessage = [&] {
        // Frames as the manager thread hands them over while the GUI thread is held here.
        const size_t before = HeapInUse();
        for (int i = 0; i < kFrames; ++i) {
            clock.Advance(static_cast<Tick>(1 + i % 3));
            dlg.Feed(SensorFrame(i % 2 ? 0x2B : 0x1A, 3, 20 + i % 70, {1, 2, 3}));
        }
        growth = HeapInUse() - before;
        Pump();  // the box's own event loop turns
        inTheBox = dlg.Items();
    };
    Send(0x1A, 84);  // the data log's write fails: the box comes up
    ASSERT_TRUE(PumpUntil([&] { return !prompts.messages.empty(); }));
    prompts.onMessage = nullptr;
    EXPECT_LT(growth, 64u * 1024) << "bytes kept for " << kFrames << " frames";
    // The last frames of each sensor: 20 + 19998 % 70 and 20 + 19999 % 70.
    const std::vector<QString> current{Q("传感器_1A\n[68%]"), Q("传感器_2B\n[69%]")};
    EXPECT_EQ(inTheBox, current);
    Pump();
    EXPECT_EQ(dlg.Items(), current);
    EXPECT_EQ(dlg.Text(IDC_Z_BATTERY), "68%");
}

// ---- a log that cannot keep up

// The far end of a FIFO log, read by a thread of its own while told to read.
class SlowReader {
  public:
    explicit SlowReader(const std::string& path) {
        ::mkfifo(path.c_str(), 0600);
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_ = std::thread([this] { Run(); });
    }
    ~SlowReader() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    void SetReading(bool on) { reading_ = on; }
    std::string Text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

  private:
    // A few kilobytes every 10 ms: far slower than frames are handed to the log.
    void Run() {
        char buf[4096];
        while (!stop_) {
            Sleep(10);
            if (!reading_) continue;
            const ssize_t got = ::read(fd_, buf, sizeof buf);
            std::lock_guard lock(mutex_);
            if (got > 0) text_.append(buf, static_cast<size_t>(got));
        }
    }
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> reading_{true};
    std::mutex mutex_;
    std::string text_;
    std::thread thread_;
};

// While the log's writes block, the GUI's own calls (a click, the timer's tick) take no longer
// than a glance: the median of many is under 50 ms, whatever the scheduler does to one of them.
TEST_F(ZintraDlgTest, LogWhoseWritesBlockLeavesTheGuiFreeAndLosesNothingWithinItsBuffer) {
    TestZintraDlg& dlg = Make();
    OpenOverPty();
    const std::string fifo = dir_.File("pro.fifo");
    SlowReader reader(fifo);
    prompts.answers = {fifo};
    dlg.Button(IDC_Z_SAVE_PROTOCOL)->click();
    ASSERT_TRUE(dlg.Model().IsLogOpen(kProtocolLog));

    // 2000 more frames of 264-byte lines: far more than the pipe holds, well within the log's
    // buffer. The first puts the sensor on the strip, to be clicked.
    const Frame frame = SensorFrame(0x2C, 3, 80, std::vector<std::uint8_t>(80, 0x5A));
    Send(frame);
    QListWidget& list = dlg.DeviceList();
    ASSERT_EQ(list.count(), 1);
    const QPoint item = list.visualItemRect(list.item(0)).center();
    std::atomic<bool> fed{false};
    std::thread feeder([&] {
        for (int i = 0; i < 2000; ++i) {
            dlg.Feed(frame);
            if (i % 20 == 0) Sleep(1);
        }
        fed = true;
    });
    std::vector<double> ms;
    while (!fed || ms.size() < 21) {
        const auto start = std::chrono::steady_clock::now();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, item);
        dlg.Model().OnTimer();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        Pump(5);
    }
    feeder.join();
    std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(ms.size() / 2), ms.end());
    EXPECT_LT(ms[ms.size() / 2], 50.0);

    std::string line;
    CLogFile::FormatFrameLine(frame.data(), static_cast<int>(frame.size()), line);
    std::string all;
    for (int i = 0; i < 2001; ++i) all += line;
    EXPECT_TRUE(PumpUntil([&] { return reader.Text().size() >= all.size(); }, 30000));
    EXPECT_EQ(reader.Text(), all) << "every frame, whole and in order";
    EXPECT_TRUE(prompts.messages.empty());

    // Nobody reads now: the buffer overflows and the user is told once, with the frames lost.
    reader.SetReading(false);
    for (int i = 0; i < 6000; ++i) dlg.Feed(frame);
    ASSERT_TRUE(PumpUntil([&] { return !prompts.messages.empty(); }));
    for (int i = 0; i < 100; ++i) dlg.Feed(frame);
    Pump(200);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], kZintraProtocolLogFailed);
    std::smatch lost;
    ASSERT_TRUE(
        std::regex_search(prompts.details[0], lost, std::regex(R"(([0-9]+) frames not written)")))
        << prompts.details[0];
    EXPECT_GT(std::stoi(lost[1].str()), 0);
    EXPECT_FALSE(dlg.Button(IDC_Z_SAVE_PROTOCOL)->isChecked());
    EXPECT_FALSE(dlg.Model().IsLogOpen(kProtocolLog));
    reader.SetReading(true);  // lets the writer finish its last line and end
    EXPECT_TRUE(dlg.Link().WaitForLogs(10000));
}

}  // namespace
}  // namespace orv
