// The kestrow dialog on the offscreen platform, with a fake port, fake prompts and a fake clock.
#include "kestrow/qt/kestrow_dlg.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kestrow/control_ids.h"
#include "kestrow/kestrow_layout.h"
#include "kestrow/qt/updown.h"
#include "platform/profile.h"
#include "platform/trace.h"
#include "tests/pulse/fake_comm_port.h"
#include "tests/ui/qt/qt_app.h"
#include "tests/ui/qt/scoped_language.h"
#include "tools/sensor_sim/pulse_wave.h"
#include "ui/qt/draw_wave_wnd.h"
#include "ui/qt/qt_prompts.h"

namespace orv {
namespace {

using testing::FakeCommPort;
using Bytes = std::vector<std::uint8_t>;

// Returns the one QApplication of the test program. Qt needs it before the first widget is built,
// so the fixture's constructor and the tests without a fixture call this first.
QApplication& App() { return TestApp(); }

// Stands in for the message boxes and the save dialog. Nothing here blocks or shows a window; a
// test sets the answer beforehand and reads afterwards what was asked.
struct FakePrompts : IPrompts {
    std::vector<std::string> boxes, details;
    // Unset means the user cancelled the save dialog, so a test that wants a recording must set it
    // before the record box is clicked.
    std::optional<std::string> savePath;
    int saveAsked = 0;
    // Passes through the detailed form so that both lists grow together and details[i] belongs to
    // boxes[i]; a plain box leaves an empty detail.
    void MessageBox(const std::string& text) override { MessageBoxDetail(text, ""); }
    void MessageBoxDetail(const std::string& text, const std::string& detail) override {
        boxes.push_back(text);
        details.push_back(detail);
    }
    std::optional<std::string> AskSavePath(const SaveFileRequest&) override {
        ++saveAsked;
        return savePath;
    }
};

// Binary mode keeps the "\r\n" line ends as written, which the recording tests compare. A file
// that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class KestrowDlgTest : public ::testing::Test {
  protected:
    // The recording as its file holds it, once the writer thread has written what it was given.
    std::string Recorded() {
        // The file is written on another thread, so reading it before Finish could see only part
        // of it. EXPECT rather than ASSERT, because gtest's ASSERT needs a function returning
        // void.
        EXPECT_TRUE(dlg->Core().recordFile().Finish(5000));
        // Dereferences savePath without a check: the test must have set it.
        return ReadAll(*prompts.savePath);
    }
    // The fake clock is installed by the initialiser and the application made in the body, so both
    // are in place before a test builds a dialog.
    KestrowDlgTest() : scoped(clock) { App(); }

    // Builds the dialog over the fixture's port, prompts and temporary folder. Calling it again in
    // one test acts as a new program start with the same settings files. Reset dlg first: plain
    // assignment would build the new dialog while the old one still exists.
    void Make(bool show = true) {
        dlg = std::make_unique<CKestrowDlg>(port, prompts,
                                            KestrowPaths::In(dir.path().toStdString()));
        // Real timer events would mix with the fake clock; from here on the timer work runs only
        // when a test calls OnTimer, mostly through Tick.
        dlg->StopTimer();
        // Pauses the link asks for move the fake clock on and do not sleep, so they cost no real
        // time but still count in timeouts.
        dlg->Core().Link().SetWait([this](unsigned ms) { clock.Advance(ms); });
        if (show) dlg->show();
    }
    template <class T = QWidget>
    T* W(int id) {
        // Gives null when the control is of another class than T, and most callers dereference the
        // result at once, so T must match the control.
        return dynamic_cast<T*>(dlg->Item(id));
    }
    void Click(int id) { W<QAbstractButton>(id)->click(); }
    // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so it is
    // emitted by hand. It goes out even if the index is the same, as when a user picks the current
    // entry again.
    void Select(int id, int index) {
        W<QComboBox>(id)->setCurrentIndex(index);
        emit W<QComboBox>(id)->activated(index);
    }
    // Repeats the receive event until the fake port is drained, so the bytes are decoded when it
    // returns. It ends only if OnCommEvent keeps taking bytes, so the port must be open. Tests
    // about unread bytes use port.Queue directly instead.
    void Receive(const Bytes& bytes) {
        port.Queue(bytes);
        while (!port.incoming.empty()) dlg->Core().OnCommEvent();
    }
    // One tick is 50 ms: Tick(30) covers 1.5 s. The clock moves before the handler runs, so
    // OnTimer already sees the new time.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(50);
            dlg->Core().OnTimer();
        }
    }
    std::string Text(int id) { return dlg->ItemText(id); }
    bool Enabled(int id) { return dlg->Item(id)->isEnabled(); }
    WaveSweep Wave() { return dlg->WaveView()->Snapshot(); }
    // Opens COM3 and answers the serial-number request with the given fourth byte.
    void OpenWithSerial(std::uint8_t s3) {
        Click(IDC_OPEN);
        // The number arrives lowest byte first: 78 56 34 and s3 = 0x12 show as "12345678". The
        // last byte also decides how the dialog treats the sensor: in these tests 0x12 goes with
        // one-byte samples and scale 1, 0x20 with two-byte samples and scale 0.5.
        Receive({0x20, 0x31, 0x78, 0x56, 0x34, s3});
    }
    // Clicks start and acknowledges the command with its own code, 0x32, so no retry of it stays
    // pending. The port must be open, or the start button is disabled and the click does nothing.
    void StartSampling() {
        Click(IDC_START);
        Receive({0x20, 0x32});
    }
    // The sensor in-process: the simulator's steady 72 bpm wave at 200 samples/s, at the
    // amplification the dialog last sent, each command answered before the next sample, for
    // at most `seconds` or until sampling stops; each(n) after the n-th sample. Returns how many
    // samples went out.
    int PlaySensor(double seconds, const std::function<void(int)>& each = {}) {
        WaveSettings steady;
        steady.bpm = 72;
        CPulseWave wave(steady);
        // Commands sent before this call count as answered; only those the dialog sends while the
        // wave plays get a reply.
        size_t answered = port.sent.size();
        int n = 0;
        // Time is counted in samples, 200 to the second. The loop itself moves neither the fake
        // clock nor the timer, so limits in the callers are sample numbers: 10 s is n = 2000.
        while (n < seconds * 200 && dlg->Core().Running()) {
            Bytes bytes;
            for (; answered < port.sent.size(); ++answered)
                bytes.insert(bytes.end(), {0x20, port.sent[answered][1]});
            // Gain is read before this sample is delivered, and the replies stand ahead of it in
            // the same bytes. A gain step caused by sample n therefore shows from sample n + 1 on,
            // after its acknowledgement.
            bytes.push_back(
                static_cast<std::uint8_t>(wave.Next(200, dlg->Core().analysis().Gain, 0, false)));
            Receive(bytes);
            // Runs after the sample is decoded, with n counted from 0, so each(0) sees the state
            // after the first sample.
            if (each) each(n);
            ++n;
        }
        return n;
    }
    // The PR text as the wave view paints it; empty for none.
    std::string PrText() {
        WaveSweep sweep = Wave();
        WavePicture picture;
        // Going through the painting code shows what the user would read, such as "PR: --", which
        // the bare number in the snapshot cannot tell.
        sweep.Paint({0, 0, 600, 300}, picture);
        for (const WaveText& t : picture.texts)
            if (t.slot == WaveTextSlot::PulseRate) return t.text;
        return "";
    }
    // Sets the choice rather than toggling it: the item is triggered only if its check mark
    // differs from the wanted state. The menu is filled first, as opening it would do. The action
    // belongs to the dialog and outlives this local menu.
    void SetRobustFromMenu(bool on) {
        QMenu menu;
        dlg->FillSystemMenu(menu);
        if (dlg->RobustRateAction().isChecked() != on) dlg->RobustRateAction().trigger();
    }
    void SetHrvFromMenu(bool on) {
        QMenu menu;
        dlg->FillSystemMenu(menu);
        if (dlg->HrvAction().isChecked() != on) dlg->HrvAction().trigger();
    }
    // The RMSSD and SDNN texts as the wave view paints them, joined by "|"; empty for none.
    std::string HrvTexts() {
        WaveSweep sweep = Wave();
        WavePicture picture;
        sweep.Paint({0, 0, 600, 300}, picture);
        std::string texts;
        // Keeps the order of painting, so a comparison with "RMSSD: --|SDNN: --" also checks that
        // RMSSD comes first.
        for (const WaveText& t : picture.texts)
            if (t.slot == WaveTextSlot::Rmssd || t.slot == WaveTextSlot::Sdnn)
                texts += (texts.empty() ? "" : "|") + t.text;
        return texts;
    }

    // Must stay declared before scoped, which is constructed from it; members are built in the
    // order of declaration.
    FakeClock clock{5000};
    ScopedClock scoped;
    QTemporaryDir dir;
    FakeCommPort port;
    FakePrompts prompts;
    // Declared last so that it is destroyed first, while the port, the prompts, the folder and the
    // clock it was built over still exist.
    std::unique_ptr<CKestrowDlg> dlg;
};

// The locale picks the texts: English for en_US, the Chinese the dialog was drawn in for zh_CN
// and C; in English the title is the program's menu name whichever device is chosen.
TEST_F(KestrowDlgTest, ShowsTheLanguageTheLocaleAsksFor) {
    struct Case {
        const char* lang;
        const char* title;
        const char* fingerTitle;
        const char* start;
        const char* open;
        const char* robustItem;
        const char* hrvItem;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "Kestrow", "Kestrow", "Start", "Open port", "Robust pulse rate",
         "Heart-rate variability"},
        {"zh_CN.UTF-8", "Orvane系列", "Orv红外脉搏", "开始采样", "打开串口", "稳健脉率",
         "心率变异性"},
        {"C", "Orvane系列", "Orv红外脉搏", "开始采样", "打开串口", "稳健脉率", "心率变异性"},
    };
    for (const Case& c : cases) {
        // Has to be in force before the dialog is built below, and lasts until the end of the
        // pass, beyond the dlg.reset().
        test::ScopedLanguage language(c.lang);
        ASSERT_TRUE(language.loaded) << c.lang;
        // Settings of its own: the device chosen in one language must not carry over.
        QTemporaryDir fresh;
        dlg = std::make_unique<CKestrowDlg>(port, prompts,
                                            KestrowPaths::In(fresh.path().toStdString()));
        dlg->StopTimer();
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8(c.title)) << c.lang;
        EXPECT_EQ(W<QPushButton>(IDC_START)->text(), QString::fromUtf8(c.start)) << c.lang;
        EXPECT_EQ(W<QPushButton>(IDC_OPEN)->text(), QString::fromUtf8(c.open)) << c.lang;
        EXPECT_EQ(dlg->RobustRateAction().text(), QString::fromUtf8(c.robustItem)) << c.lang;
        EXPECT_EQ(dlg->HrvAction().text(), QString::fromUtf8(c.hrvItem)) << c.lang;
        // The title follows the device in Chinese only. The English row has "Kestrow" for both
        // devices, so there this checks that the choice leaves the title alone.
        Select(IDC_DEVICE, 1);
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8(c.fingerTitle)) << c.lang;
        // Ends the dialog inside the pass, before its settings folder and its language go out of
        // scope.
        dlg.reset();
    }
}

TEST_F(KestrowDlgTest, FirstStartWithoutSettingsFiles) {
    Make();
    EXPECT_EQ(W<QComboBox>(IDC_PORT)->currentText(), "COM3");
    EXPECT_EQ(Text(IDC_BAUD), "9600");
    EXPECT_EQ(W<QComboBox>(IDC_DEVICE)->currentIndex(), 0);
    EXPECT_EQ(dlg->windowTitle().toStdString(), kCaptionWrist);
    EXPECT_EQ(Text(IDC_HINT), "");
    EXPECT_EQ(Text(IDC_INSTRUCTIONS), kInstructionsWrist);
    EXPECT_EQ(Text(IDC_PIC_CAPTION), kPicCaptionWrist);
    EXPECT_EQ(Text(IDC_GAIN), "3");
    // Qt reports a child as visible only when its window is shown too, so these checks need Make()
    // with show left on.
    EXPECT_TRUE(dlg->Item(IDC_WRIST_PIC)->isVisible());
    EXPECT_FALSE(dlg->Item(IDC_FINGER_PIC)->isVisible());
    for (int id : {IDC_PORT, IDC_BAUD, IDC_DEVICE, IDC_OPEN, IDC_EXIT})
        EXPECT_TRUE(Enabled(id)) << id;
    // These controls need an open port, or sampling in progress, and must start disabled.
    for (int id : {IDC_SERIAL_BTN, IDC_AUTO_STOP, IDC_AUTO_GAIN, IDC_RATE, IDC_GAIN_SPIN,
                   IDC_BASELINE_SPIN, IDC_START, IDC_STOP, IDC_RECORD})
        EXPECT_FALSE(Enabled(id)) << id;
    // No filter library in the settings folder: the filter box stays off.
    EXPECT_FALSE(Enabled(IDC_FILTER));
    for (int id : {IDC_RATE, IDC_BASELINE, IDC_BASELINE_SPIN, IDC_SPIN_SPARE})
        EXPECT_FALSE(dlg->Item(id)->isVisible()) << id;
    // Merely starting must not write settings; the file appears only once something is stored.
    EXPECT_FALSE(std::filesystem::exists(dir.filePath("kestrow.ini").toStdString()));
}

TEST_F(KestrowDlgTest, FilterBoxIsEnabledWhenTheLibraryIsBesideTheProgram) {
    // The library has to lie in the dialog's folder before Make, because the box is checked right
    // after the start and nothing later triggers a second look.
    std::filesystem::copy_file(ORV_FILTER_LIBRARY, dir.filePath("libOrvFilter.so").toStdString());
    Make();
    EXPECT_TRUE(Enabled(IDC_FILTER));
}

TEST_F(KestrowDlgTest, WaveViewCoversThePlaceholderUntilASizeChangeInsetsIt) {
    Make(false);
    // Before the first show the sweep has its full capacity; only after it does the capacity
    // follow the width of the frame.
    EXPECT_EQ(dlg->WaveView()->Snapshot().capacity, WaveSweep::kMaxPoints)
        << "before the first show";
    dlg->show();
    const QRect frame = dlg->Item(IDC_WAVE_FRAME)->geometry();
    EXPECT_EQ(dlg->WaveView()->geometry(), frame);
    EXPECT_EQ(dlg->WaveView()->Snapshot().capacity, std::min(frame.width(), WaveSweep::kMaxPoints));
    // A later size change (a restore from the minimised state sends one) insets it.
    QResizeEvent resized(dlg->size(), dlg->size());
    QCoreApplication::sendEvent(dlg.get(), &resized);
    // Two pixels go on each side, so the width shrinks by 4, which is the capacity expected next.
    EXPECT_EQ(dlg->WaveView()->geometry(), frame.adjusted(2, 2, -2, -2));
    EXPECT_EQ(dlg->WaveView()->Snapshot().capacity,
              std::min(frame.width() - 4, WaveSweep::kMaxPoints));
    EXPECT_GE(dlg->WaveView()->height(), 260) << "the full sample range fits";
    EXPECT_EQ(W<QLabel>(IDC_HINT)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(W<QLabel>(IDC_INSTRUCTIONS)->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));
}

TEST_F(KestrowDlgTest, DeviceKindChangeIsShownAndStored) {
    Make();
    Select(IDC_DEVICE, 1);
    // The default of -1 tells a missing key from a stored 0; the same default serves in the menu
    // tests.
    EXPECT_EQ(GetPrivateProfileInt("dev", "num", -1, dir.filePath("kestrow.ini").toStdString()), 1);
    EXPECT_TRUE(dlg->Item(IDC_FINGER_PIC)->isVisible());
    EXPECT_FALSE(dlg->Item(IDC_WRIST_PIC)->isVisible());
    EXPECT_EQ(dlg->windowTitle().toStdString(), kCaptionFinger);
    EXPECT_EQ(Text(IDC_INSTRUCTIONS), kInstructionsFinger);
    EXPECT_EQ(Text(IDC_PIC_CAPTION), kPicCaptionFinger);
    // Choosing it again changes nothing.
    dlg->setWindowTitle("x");
    Select(IDC_DEVICE, 1);
    EXPECT_EQ(dlg->windowTitle(), "x");
    // The next start comes up with it, and with the stored port and baud.
    Select(IDC_PORT, 5);
    Select(IDC_BAUD, 4);
    dlg.reset();
    Make();
    EXPECT_EQ(dlg->windowTitle().toStdString(), kCaptionFinger);
    EXPECT_EQ(W<QComboBox>(IDC_PORT)->currentText(), "COM6");
    EXPECT_EQ(Text(IDC_BAUD), "115200");
}

// The limit used by the analysis and the range of the spin control are separate values. After this
// start they differ, 20 against 10.
TEST_F(KestrowDlgTest, ParametersFileRaisesTheGainLimitButNotTheSpinRange) {
    WritePrivateProfileString("Parameters", "MAX_ZOOM", "20",
                              dir.filePath("kestrow.ini").toStdString());
    Make();
    EXPECT_EQ(dlg->Core().analysis().MaxGain, 20);
    EXPECT_EQ(W<CUpDown>(IDC_GAIN_SPIN)->Upper(), 10)
        << "the range was set before the file was read";
}

TEST_F(KestrowDlgTest, StoredValuesAtTheEdgesOfTheirRangesAreKept) {
    const std::string ini = dir.filePath("kestrow.ini").toStdString();
    // 15 is the last index of the port list and shows as COM16; one more is refused in the next
    // test.
    WritePrivateProfileString("Com", "port", "15", ini);
    // Blanks around a number are accepted, unlike trailing letters such as in "3x".
    WritePrivateProfileString("Com", "baud", " 4 ", ini);
    WritePrivateProfileString("dev", "num", "1", ini);
    WritePrivateProfileString("Parameters", "MAX_ZOOM", "255", ini);
    // Hexadecimal is read as well: 0x10 gives 16.
    WritePrivateProfileString("Parameters", "MAX_BASE", "0x10", ini);
    // This value may be negative, while MAX_ZOOM and MAX_BASE count as absent below 0.
    WritePrivateProfileString("Parameters", "BASE_AUTOADJUST", "-7", ini);
    Make();
    EXPECT_EQ(W<QComboBox>(IDC_PORT)->currentText(), "COM16");
    EXPECT_EQ(Text(IDC_BAUD), "115200");
    EXPECT_EQ(dlg->windowTitle().toStdString(), kCaptionFinger);
    EXPECT_EQ(dlg->Core().analysis().MaxGain, 255);
    EXPECT_EQ(dlg->Core().analysis().MaxBase, 16);
    EXPECT_EQ(dlg->Core().analysis().BaseAutoAdjust, -7);
}

// Settings files are outside input: a value that no control could have stored counts as absent.
TEST_F(KestrowDlgTest, StoredValuesNoControlCouldProduceGiveTheDefaults) {
    struct Bad {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each row is tried alone. Besides plain out-of-range numbers there are texts, numbers with a
    // tail, and numbers too large for 32 bits, which would look valid if they were cut to 32 bits
    // before the range check.
    const Bad cases[] = {
        {"Com", "port", "16"},
        {"Com", "port", "99999"},
        {"Com", "port", "-1"},
        {"Com", "port", "4294967296"},  // 2^32: wraps to 0
        {"Com", "port", "COM5"},
        {"Com", "port", "3x"},
        {"Com", "baud", "-1"},
        {"Com", "baud", "5"},
        {"Com", "baud", "99999999999"},
        {"dev", "num", "2"},
        {"dev", "num", "-1"},
        {"dev", "num", "4294967297"},  // wraps to 1
        {"Parameters", "MAX_ZOOM", "-1"},
        {"Parameters", "MAX_ZOOM", "256"},
        {"Parameters", "MAX_ZOOM", "4294967297"},
        {"Parameters", "MAX_ZOOM", "ten"},
        {"Parameters", "MAX_BASE", "-5"},
        {"Parameters", "MAX_BASE", "300"},
        {"Parameters", "BASE_AUTOADJUST", "99999999999"},
        {"Parameters", "BASE_AUTOADJUST", "yes"},
        {"Display", "robust_rate", "2"},
        {"Display", "robust_rate", "-1"},
        {"Display", "robust_rate", "4294967297"},  // wraps to 1
        {"Display", "robust_rate", "yes"},
        {"Display", "robust_rate", "1x"},
        {"Display", "hrv", "2"},
        {"Display", "hrv", "-1"},
        {"Display", "hrv", "4294967297"},  // wraps to 1
        {"Display", "hrv", "on"},
    };
    const std::string ini = dir.filePath("kestrow.ini").toStdString();
    for (const auto& c : cases) {
        const std::string what = std::string(c.section) + "/" + c.key + "=" + c.value;
        // Without this the key of the previous row would still be in the file and the rows would
        // no longer be tested one at a time.
        std::filesystem::remove(ini);
        WritePrivateProfileString(c.section, c.key, c.value, ini);
        Make();
        // COM3 is index 2, so a wrongly accepted value shows: a wrapped 2^32 would give COM1, and
        // "3x" read as 3 would give COM4. All settings are checked on each row, so a bad value may
        // not disturb its neighbours either.
        EXPECT_EQ(W<QComboBox>(IDC_PORT)->currentText(), "COM3") << what;
        EXPECT_EQ(Text(IDC_BAUD), "9600") << what;
        EXPECT_EQ(W<QComboBox>(IDC_DEVICE)->currentIndex(), 0) << what;
        EXPECT_EQ(dlg->windowTitle().toStdString(), kCaptionWrist) << what;
        EXPECT_EQ(dlg->Core().analysis().MaxGain, 10) << what;
        EXPECT_EQ(dlg->Core().analysis().MaxBase, 0) << what;
        EXPECT_EQ(dlg->Core().analysis().BaseAutoAdjust, 0) << what;
        EXPECT_FALSE(dlg->Core().RobustRateChosen()) << what;
        EXPECT_FALSE(dlg->Core().HrvChosen()) << what;
        EXPECT_EQ(HrvTexts(), "") << what;
        dlg.reset();
    }
}

// The system menu: About, then the checkable robust pulse rate and heart-rate variability; the
// robust rate is off at first, stored as 0/1 and read back at the next start.
TEST_F(KestrowDlgTest, RobustRateMenuItemTogglesAndIsRemembered) {
    const std::string ini = dir.filePath("kestrow.ini").toStdString();
    Make();
    QMenu menu;
    dlg->FillSystemMenu(menu);
    // ASSERT, because the lines below index into the list.
    ASSERT_EQ(menu.actions().size(), 3);
    QAction* item = menu.actions()[1];
    // The menu holds the dialog's own action, not a copy, so triggering either one is the same.
    EXPECT_EQ(item, &dlg->RobustRateAction());
    EXPECT_EQ(menu.actions()[2], &dlg->HrvAction());
    EXPECT_EQ(menu.actions()[0]->text().toStdString(), kKestrowAbout.menuText);
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(PrText(), "");
    item->trigger();
    EXPECT_TRUE(dlg->Core().RobustRateChosen());
    EXPECT_EQ(GetPrivateProfileInt("Display", "robust_rate", -1, ini), 1);
    EXPECT_EQ(PrText(), "PR: --") << "nothing measured, nothing trusted";
    // A new dialog over the same folder can know the choice only from the file.
    dlg.reset();
    Make();
    EXPECT_TRUE(dlg->Core().RobustRateChosen());
    EXPECT_EQ(PrText(), "PR: --");
    SetRobustFromMenu(false);
    EXPECT_EQ(GetPrivateProfileInt("Display", "robust_rate", -1, ini), 0);
    EXPECT_EQ(PrText(), "");
    dlg.reset();
    Make();
    EXPECT_FALSE(dlg->Core().RobustRateChosen());
    // The check mark is looked at after filling a menu, the state a user would meet on opening it.
    QMenu again;
    dlg->FillSystemMenu(again);
    EXPECT_FALSE(dlg->RobustRateAction().isChecked());
}

// On a steady 72 bpm wave: "--" from the start until the estimate trusts its window, then the
// rate; the analysis goes on computing its own figure beside it.
TEST_F(KestrowDlgTest, RobustRateShowsDashesUntilTrustedThenTheEstimate) {
    Make();
    OpenWithSerial(0x12);
    SetRobustFromMenu(true);
    StartSampling();
    int firstRate = -1;
    int dashes = 0;
    PlaySensor(20, [&](int n) {
        const std::string text = PrText();
        // Keeps the first sample at which something other than dashes is painted; until then each
        // sample adds to the dashes count.
        if (firstRate < 0 && text != "PR: --") firstRate = n;
        if (firstRate < 0) ++dashes;
    });
    // At 72 bpm a beat lasts 60 / 72 = 0.83 s, about 167 samples. Four intervals are about 667
    // samples, so the bound of 600 leaves some room.
    EXPECT_GT(dashes, 3 * 200) << "at least four beat intervals come first";
    ASSERT_GT(firstRate, 0);
    EXPECT_LT(firstRate, 10 * 200);
    EXPECT_EQ(PrText(), "PR: " + std::to_string(Wave().pulseRate));
    EXPECT_NEAR(Wave().pulseRate, 72, 1);
    EXPECT_TRUE(dlg->Core().pipeline().robustRate().Figure().confident);
    // The two estimates are computed separately, and the analysis gets the wider tolerance, 3
    // against 1.
    EXPECT_NEAR(dlg->Core().pulseRateChoice().AnalysisRate(), 72, 3);
    // Switched off, the dialog's own figure is back at once.
    SetRobustFromMenu(false);
    EXPECT_EQ(Wave().pulseRate, dlg->Core().pulseRateChoice().AnalysisRate());
}

// The heart-rate variability item beside it: off at first with no texts, on "RMSSD: --" and
// "SDNN: --", stored as 0/1 and read back at the next start.
TEST_F(KestrowDlgTest, HrvMenuItemTogglesAndIsRemembered) {
    const std::string ini = dir.filePath("kestrow.ini").toStdString();
    Make();
    QMenu menu;
    dlg->FillSystemMenu(menu);
    QAction& item = dlg->HrvAction();
    EXPECT_EQ(item.text().toStdString(), kMenuHrv);
    EXPECT_TRUE(item.isCheckable());
    EXPECT_FALSE(item.isChecked());
    EXPECT_EQ(HrvTexts(), "");
    item.trigger();
    EXPECT_TRUE(dlg->Core().HrvChosen());
    EXPECT_FALSE(dlg->Core().RobustRateChosen()) << "the two choices are apart";
    EXPECT_EQ(GetPrivateProfileInt("Display", "hrv", -1, ini), 1);
    // Both texts appear together as soon as the item is on, before any sample has come.
    EXPECT_EQ(HrvTexts(), "RMSSD: --|SDNN: --");
    dlg.reset();
    Make();
    QMenu again;
    dlg->FillSystemMenu(again);
    EXPECT_TRUE(dlg->HrvAction().isChecked());
    EXPECT_EQ(HrvTexts(), "RMSSD: --|SDNN: --");
    SetHrvFromMenu(false);
    EXPECT_EQ(GetPrivateProfileInt("Display", "hrv", -1, ini), 0);
    EXPECT_EQ(HrvTexts(), "");
}

// On the simulator's wave: "--" while the last minute is not trusted, then the figures the
// core holds, rounded to whole milliseconds.
TEST_F(KestrowDlgTest, HrvShowsDashesUntilTrustedThenTheFigures) {
    Make();
    OpenWithSerial(0x12);
    SetHrvFromMenu(true);
    StartSampling();
    int firstShown = -1;
    PlaySensor(80, [&](int n) {
        // Painting for each of up to 16000 samples would be slow, so the texts are looked at once
        // per simulated second. firstShown is therefore a multiple of 200 and may be up to 199
        // samples late.
        if (firstShown < 0 && n % 200 == 0 && HrvTexts() != "RMSSD: --|SDNN: --") firstShown = n;
    });
    ASSERT_GT(firstShown, 0) << "trusted within 80 s";
    // Four fifths of 60 s are 48 s, that is 9600 samples; the 80 s played leave room for the
    // figures to become trusted after that.
    EXPECT_GE(firstShown, 48 * 200) << "four fifths of a minute come first";
    const HrvFigures& f = dlg->Core().pipeline().liveHrv().Figures();
    ASSERT_TRUE(f.trusted);
    EXPECT_EQ(HrvTexts(), "RMSSD: " + std::to_string(std::lround(f.rmssdMs)) +
                              "|SDNN: " + std::to_string(std::lround(f.sdnnMs)));
}

// With the robust rate or HRV shown, the gain step, the quality check and the automatic stop do
// exactly what they do without them: the same commands after the same samples.
TEST_F(KestrowDlgTest, RobustRateLeavesGainQualityCheckAndStopAsTheyAre) {
    // What one run leaves behind, for comparing runs with and without the extra figures: the
    // commands in order, the samples played, and the final rate and gain.
    struct Run {
        std::vector<Bytes> sent;
        int samples = 0;
        int analysisRate = 0;
        int gain = 0;
    };
    auto run = [this](bool robust, bool hrv) {
        // Each run has its own settings folder, or the choice stored by one run would be switched
        // on in the next.
        QTemporaryDir own;
        dlg = std::make_unique<CKestrowDlg>(port, prompts,
                                            KestrowPaths::In(own.path().toStdString()));
        dlg->StopTimer();
        dlg->Core().Link().SetWait([this](unsigned ms) { clock.Advance(ms); });
        // The fake port is shared by the runs; its log must start empty for the lists to be
        // comparable.
        port.sent.clear();
        OpenWithSerial(0x12);
        if (robust) SetRobustFromMenu(true);
        if (hrv) SetHrvFromMenu(true);
        Click(IDC_AUTO_GAIN);
        Click(IDC_AUTO_STOP);
        StartSampling();
        Run r;
        r.samples = PlaySensor(60);
        // Copied before the port is closed below, so that closing cannot add to the list that is
        // compared.
        r.sent = port.sent;
        r.analysisRate = dlg->Core().pulseRateChoice().AnalysisRate();
        r.gain = dlg->Core().analysis().Gain;
        // Leaves the shared port closed, so that the next run's click on the open button starts
        // from the same state.
        dlg->Core().OnOpenClose();
        dlg.reset();
        return r;
    };
    const Run off = run(false, false);
    const Run on = run(true, false);
    const Run withHrv = run(false, true);
    // 12000 samples is the cap set by PlaySensor(60); fewer means that Running() turned false
    // before it.
    EXPECT_LT(off.samples, 60 * 200) << "the automatic stop ended sampling";
    EXPECT_EQ(off.sent.back(), (Bytes{0x20, kCmdStop}));
    // The serial-number request, start and stop make three commands; anything beyond them is a
    // gain step.
    EXPECT_GT(off.sent.size(), 3u) << "the gain moved";
    EXPECT_EQ(on.samples, off.samples);
    EXPECT_EQ(on.sent, off.sent);
    EXPECT_EQ(on.analysisRate, off.analysisRate);
    EXPECT_EQ(on.gain, off.gain);
    EXPECT_EQ(withHrv.samples, off.samples);
    EXPECT_EQ(withHrv.sent, off.sent);
    EXPECT_EQ(withHrv.analysisRate, off.analysisRate);
    EXPECT_EQ(withHrv.gain, off.gain);
}

TEST_F(KestrowDlgTest, NegativeGainLimitNeverReachesTheSensor) {
    // -1 counts as absent, so the limit stays at the default 10 and one step up from gain 3 sends
    // 4.
    WritePrivateProfileString("Parameters", "MAX_ZOOM", "-1",
                              dir.filePath("kestrow.ini").toStdString());
    Make();
    OpenWithSerial(0x12);
    W<CUpDown>(IDC_GAIN_SPIN)->onDelta(+1);
    EXPECT_EQ(port.sent.back(), (Bytes{0x20, 0x34, 4}));
    EXPECT_EQ(Text(IDC_GAIN), "4");
}

TEST_F(KestrowDlgTest, Baud1200IsRefusedAnd1201Accepted) {
    Make();
    // The baud box is editable; this is a typed value that is not taken from the list.
    W<QComboBox>(IDC_BAUD)->setEditText("1200");
    Click(IDC_OPEN);
    // Two boxes come in this order, the reason first and then the failed opening. The port itself
    // is not touched.
    EXPECT_EQ(prompts.boxes, (std::vector<std::string>{kMsgBadBaud, kMsgOpenFailed}));
    EXPECT_TRUE(port.opens.empty());
    EXPECT_EQ(Text(IDC_OPEN), kTextOpen);

    W<QComboBox>(IDC_BAUD)->setEditText("1201");
    Click(IDC_OPEN);
    ASSERT_EQ(port.opens.size(), 1u);
    EXPECT_EQ(port.opens[0].commPort, 3);
    EXPECT_EQ(port.opens[0].settings, "1201,n,8,1");
    // Opening sends the serial-number request by itself, without a further click.
    EXPECT_EQ(port.sent, (std::vector<Bytes>{{0x20, 0x31}}));
    EXPECT_EQ(Text(IDC_OPEN), kTextClose);
    for (int id : {IDC_SERIAL_BTN, IDC_AUTO_STOP, IDC_AUTO_GAIN, IDC_GAIN_SPIN, IDC_START})
        EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {IDC_STOP, IDC_RECORD}) EXPECT_FALSE(Enabled(id)) << id;
    // Closing sends nothing and goes back.
    Click(IDC_OPEN);
    EXPECT_FALSE(port.open);
    // Still the one request from the opening: the stop command is sent on closing only if sampling
    // runs.
    EXPECT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(Text(IDC_OPEN), kTextOpen);
    EXPECT_FALSE(Enabled(IDC_START));
}

TEST_F(KestrowDlgTest, PortThatCannotOpenIsReportedWithItsReason) {
    Make();
    // Makes the fake port refuse to open with this errno; its system text must reach the detail of
    // the box.
    port.failOpenErrno = EBUSY;
    Click(IDC_OPEN);
    EXPECT_EQ(prompts.boxes, std::vector<std::string>{kMsgOpenFailed});
    EXPECT_NE(prompts.details[0].find(std::strerror(EBUSY)), std::string::npos)
        << prompts.details[0];
    EXPECT_EQ(Text(IDC_OPEN), kTextOpen);
    EXPECT_FALSE(Enabled(IDC_START));
}

TEST_F(KestrowDlgTest, UnansweredSerialRequestGoesOutThreeTimesThenHints) {
    Make();
    Click(IDC_OPEN);
    // 1.5 s on the fake clock, enough for the first request, two repeats and giving up. Exactly
    // three requests shows that the repeats end.
    Tick(30);
    EXPECT_EQ(port.sent, (std::vector<Bytes>(3, Bytes{0x20, 0x31})));
    EXPECT_EQ(Text(IDC_HINT), kMsgNoDevice);
}

TEST_F(KestrowDlgTest, ReplyWaitingUnreadWhenTheRetryIsDueIsTakenNotAskedAgain) {
    Make();
    OpenWithSerial(0x12);
    Click(IDC_START);
    // The reply and the first samples are in, but no read came before the retry was due.
    port.Queue({0x20, 0x32, 100, 101});
    // Half a second, long enough for a retry to fall due. OnTimer has to look at the waiting bytes
    // before it decides to send again.
    Tick(10);
    EXPECT_EQ(std::count(port.sent.begin(), port.sent.end(), Bytes{0x20, 0x32}), 1);
    EXPECT_EQ(dlg->Core().decoder().pendingCmd, 0) << "the reply was taken";
}

TEST_F(KestrowDlgTest, SerialNumberRepliesShowTheNumberAndSetTheScale) {
    Make();
    OpenWithSerial(0x12);
    EXPECT_EQ(Text(IDC_SERIAL), "12345678");
    EXPECT_EQ(Wave().yScale, 1.0f);
    Click(IDC_SERIAL_BTN);
    // Lowest byte first again: 00 00 00 20 reads as 20000000, and the scale changes with the new
    // number without reopening the port.
    Receive({0x20, 0x31, 0x00, 0x00, 0x00, 0x20});
    EXPECT_EQ(Text(IDC_SERIAL), "20000000");
    EXPECT_EQ(Wave().yScale, 0.5f);
    Tick(30);
    // One request from opening and one from the button; the 1.5 s just passed would have shown any
    // repeats.
    EXPECT_EQ(port.sent.size(), 2u) << "answered requests are not repeated";
    EXPECT_EQ(Text(IDC_HINT), "");
}

TEST_F(KestrowDlgTest, SixteenBitRecordingAndSpikeFilter) {
    Make();
    prompts.savePath = dir.filePath("rec.txt").toStdString();
    // With 0x20 as the top byte the samples are two bytes wide, low byte first.
    OpenWithSerial(0x20);
    StartSampling();
    EXPECT_TRUE(Enabled(IDC_STOP));
    EXPECT_TRUE(Enabled(IDC_RECORD));
    EXPECT_FALSE(Enabled(IDC_START));
    Click(IDC_RECORD);
    // Must exist before the samples arrive, as the line about the dropped value is written while
    // they are decoded.
    TraceCapture trace;
    // Three samples: 12, then 0x2C 0x01 = 0x012C = 300, then 7. The recording takes all three as
    // received; only the wave goes through the spike filter.
    Receive({12, 0, 0x2C, 0x01, 7, 0});
    EXPECT_EQ(Recorded(), "12 \r\n300 \r\n7 \r\n");
    EXPECT_EQ(Wave().pointCount, 0) << "the 300 is dropped, the 12 waits for its neighbours";
    const auto lines = trace.Lines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "Abnormal point: 300**************************\n"),
        lines.end());
    // The 8 is the second good sample after the 12. With 7 and 8 behind it the 12 is released to
    // the wave, while the later two still wait.
    Receive({8, 0});
    EXPECT_EQ(Wave().pointCount, 1);
    EXPECT_EQ(Wave().points[0], 12);
    // Stop ends the recording.
    Click(IDC_STOP);
    EXPECT_EQ(port.sent.back(), (Bytes{0x20, 0x33}));
    EXPECT_FALSE(W<QCheckBox>(IDC_RECORD)->isChecked());
    EXPECT_EQ(Text(IDC_HINT), kHintStopped);
}

TEST_F(KestrowDlgTest, GainReplyResetsTheSampleRing) {
    Make();
    OpenWithSerial(0x12);
    StartSampling();
    Receive(Bytes(300, 100));
    EXPECT_EQ(dlg->Core().pipeline().sampleRing().Count(), 300);
    // The command goes out and the display changes at once, but the ring is emptied only when the
    // sensor's reply arrives.
    W<CUpDown>(IDC_GAIN_SPIN)->onDelta(+1);
    EXPECT_EQ(port.sent.back(), (Bytes{0x20, 0x34, 4}));
    EXPECT_EQ(Text(IDC_GAIN), "4");
    Receive({0x20, 0x34});
    EXPECT_EQ(dlg->Core().pipeline().sampleRing().Count(), 0);
}

// A weak 8-bit wave: a triangle between 100 and 130, period 50.
Bytes WeakWave(int n) {
    Bytes b(static_cast<size_t>(n));
    // For i = 0, 25, 49 the values are 125, 100, 124, a swing of 25. None equals 0x20, the byte
    // that opens a reply, so the wave cannot be taken for one.
    for (int i = 0; i < n; ++i)
        b[static_cast<size_t>(i)] = static_cast<std::uint8_t>(100 + std::abs(i % 50 - 25));
    return b;
}

TEST_F(KestrowDlgTest, FirstGainStepComesAtThe430thSample) {
    Make();
    OpenWithSerial(0x12);
    StartSampling();
    Click(IDC_AUTO_GAIN);
    // Taken after opening, starting and the click, so that only commands caused by the samples
    // count.
    const size_t sentBefore = port.sent.size();
    Receive(WeakWave(429));
    EXPECT_EQ(port.sent.size(), sentBefore);
    EXPECT_EQ(Wave().amplitude, 0);
    Receive({100});
    // 125 - 100 = 25, the swing of the wave; it stays 0 until the window is full.
    EXPECT_EQ(Wave().amplitude, 25);
    // From 3 to 6 in a single command, not three commands of one step.
    EXPECT_EQ(port.sent.back(), (Bytes{0x20, 0x34, 6})) << "a weak wave takes three steps up";
}

TEST_F(KestrowDlgTest, FirstQualityCheckComesAtThe1720thSample) {
    Make();
    OpenWithSerial(0x12);
    StartSampling();
    Click(IDC_AUTO_STOP);
    Receive(WeakWave(1719));
    // One sample short of the window nothing may be judged or frozen yet.
    EXPECT_EQ(Wave().frozen, 0);
    Receive({100});
    EXPECT_EQ(Wave().frozen, 1) << "the check shows the window it judged";
    EXPECT_TRUE(dlg->Core().Running()) << "a weak wave is not good enough to stop";
}

TEST_F(KestrowDlgTest, OneReceiveEventTakesEverythingWaiting) {
    Make();
    OpenWithSerial(0x12);
    StartSampling();
    port.Queue(Bytes(5000, 100));  // more than one read of the receive buffer takes
    // Called once on purpose: Receive would loop and hide an event that leaves bytes behind.
    dlg->Core().OnCommEvent();
    EXPECT_TRUE(port.incoming.empty());
    // The sweep starts over when it is full, so only the remainder counts: with a capacity of 600,
    // 5000 samples would leave 200.
    EXPECT_EQ(Wave().pointCount, 5000 % Wave().capacity);
}

// The event loop on the fake clock: a sample every 5 ms, a serial-number request answered
// mid-stream, the port watched again when the pause a read asks for is over (plus the lateness
// a busy scheduler adds), the 50 ms timer.
TEST_F(KestrowDlgTest, SteadyStreamIsReadAtTheReadPaceInArrivalOrder) {
    struct Case {
        const char* name;
        std::vector<int> lateMs;  // added to successive pauses, in turn
    } cases[] = {{"on time", {0}}, {"late by up to 3 ms", {0, 2, 3, 1, 0, 3, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the contents of the same port object, so that sent and queued bytes of the
        // previous case do not count in this one.
        port = FakeCommPort();
        Make();
        prompts.savePath = dir.filePath("rec.txt").toStdString();
        OpenWithSerial(0x12);
        StartSampling();
        Click(IDC_RECORD);
        std::string expected;
        // Models the watch on the port: it is off after each read and comes back when the pause
        // and the added lateness are over.
        bool watched = true;
        // The type needs its full name here because the fixture's Tick method hides it.
        orv::Tick watchAgainAt = 0, oldestWaiting = 0, longestWait = 0;
        int reads = 0;
        constexpr int kRunMs = 4000;
        for (int ms = 1; ms <= kRunMs; ++ms) {
            clock.Advance(1);
            const orv::Tick now = clock.Now();
            const bool wasEmpty = port.incoming.empty();
            if (ms % 5 == 0) {
                // The values run from 40 to 189 and repeat after 150 samples, so a lost or swapped
                // sample shows in the recorded text.
                const auto v = static_cast<std::uint8_t>(40 + (ms / 5) % 150);  // never 0x20
                port.Queue({v});
                expected += std::to_string(v) + " \r\n";
            }
            // Not a multiple of 5, so the reply falls between two samples and its bytes must not
            // end up in the recording.
            if (ms == 2001) {
                Click(IDC_SERIAL_BTN);
                port.Queue({0x20, 0x31, 0x78, 0x56, 0x34, 0x11});
            }
            // Only the change from empty to waiting sets the time; bytes joining a queue do not
            // reset it, so the longest wait is that of the oldest byte.
            if (wasEmpty && !port.incoming.empty()) oldestWaiting = now;
            if (!watched && now >= watchAgainAt) watched = true;
            if (watched && !port.incoming.empty()) {
                longestWait = std::max<orv::Tick>(longestWait, now - oldestWaiting);
                const int pause = dlg->Core().OnCommEvent();
                ASSERT_GE(pause, 0);
                // Goes through the list by the number of reads, starting over at its end; the list
                // must not be empty.
                const int late = c.lateMs[static_cast<size_t>(reads) % c.lateMs.size()];
                ++reads;
                watched = false;
                watchAgainAt = now + static_cast<orv::Tick>(pause + late);
            }
            // Comes after the read in the same millisecond, in the order the test keeps for the
            // whole run.
            if (ms % 50 == 0) dlg->Core().OnTimer();
        }
        // One sample per 5 ms is 200 per second; one either way is allowed for rounding, with late
        // reads too.
        EXPECT_GE(Wave().sampleRate, 199u);
        EXPECT_LE(Wave().sampleRate, 201u);
        // 3 ms is the largest lateness in the cases, so the last pause is over in both, and one
        // more read takes what is left.
        clock.Advance(CKestrowCore::kReadPaceMs + 3);  // the last pause ends
        dlg->Core().OnCommEvent();
        EXPECT_EQ(Recorded(), expected) << "every sample, in arrival order";
        // At most one read per pace interval, plus the one at the start: waiting bytes are
        // gathered, not read one by one.
        EXPECT_LE(reads, kRunMs / CKestrowCore::kReadPaceMs + 1);
        EXPECT_LE(longestWait, static_cast<orv::Tick>(CKestrowCore::kReadPaceMs + 3));
        EXPECT_EQ(Text(IDC_SERIAL), "11345678");
        // One request from opening and one from the click at 2001 ms.
        EXPECT_EQ(std::count(port.sent.begin(), port.sent.end(), Bytes{0x20, 0x31}), 2)
            << "the reply came in time: no request repeated";
        EXPECT_FALSE(dlg->Core().TimerNeeded());
        dlg.reset();
    }
}

TEST_F(KestrowDlgTest, TimerHasWorkOnlyWhileAReplyOrTheHintLineWaits) {
    Make();
    EXPECT_FALSE(dlg->Core().TimerNeeded());
    Click(IDC_OPEN);
    EXPECT_TRUE(dlg->Core().TimerNeeded()) << "the serial-number request waits for its reply";
    Receive({0x20, 0x31, 0x78, 0x56, 0x34, 0x12});
    EXPECT_FALSE(dlg->Core().TimerNeeded());
    StartSampling();
    Receive(Bytes(100, 100));
    EXPECT_TRUE(dlg->Core().TimerNeeded()) << "the start hint blinks";
    // 36 ticks are 1.8 s, after which the blinking start hint has given way to the steady one and
    // the timer has nothing left to do.
    Tick(5 + 31);
    EXPECT_EQ(Text(IDC_HINT), kMonitoringHint);
    EXPECT_FALSE(dlg->Core().TimerNeeded()) << "sampling alone needs no timer";
}

TEST_F(KestrowDlgTest, ClosingWhileRunningSendsStopFirst) {
    Make();
    prompts.savePath = dir.filePath("rec.txt").toStdString();
    OpenWithSerial(0x12);
    StartSampling();
    Click(IDC_RECORD);
    // Counts the commands before closing, so that exactly one more, the stop, can be asserted.
    const size_t before = port.sent.size();
    dlg->close();
    ASSERT_EQ(port.sent.size(), before + 1);
    EXPECT_EQ(port.sent.back(), (Bytes{0x20, 0x33}));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(port.open);
    EXPECT_FALSE(dlg->Core().recordFile().IsOpen());
}

TEST_F(KestrowDlgTest, FrameHasACloseBoxButNeitherMinimiseNorMaximise) {
    Make();
    const Qt::WindowFlags flags = dlg->windowFlags();
    // The mask cuts the window type out of the flags; the hint bits checked below would otherwise
    // spoil the comparison.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    for (auto hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint})
        EXPECT_TRUE(flags.testFlag(hint)) << hint;
    for (auto hint : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                      Qt::WindowContextHelpButtonHint})
        EXPECT_FALSE(flags.testFlag(hint)) << hint;
}

TEST_F(KestrowDlgTest, EnterAndEscapeLeaveTheDialogOpen) {
    Make();
    for (auto key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        // A plain QDialog closes on Escape and lets Enter press its default button, so both must
        // be caught for a measurement not to end by a stray key.
        QTest::keyClick(dlg.get(), key);
        EXPECT_TRUE(dlg->isVisible()) << key;
    }
    Click(IDC_EXIT);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(KestrowDlgTest, RecordFileThatCannotBeCreatedIsReportedAndUnchecked) {
    Make();
    // The folders do not exist, so creating the file fails although the user did choose a path.
    prompts.savePath = dir.filePath("no/such/folder/rec.txt").toStdString();
    OpenWithSerial(0x12);
    StartSampling();
    Click(IDC_RECORD);
    EXPECT_EQ(prompts.boxes, std::vector<std::string>{kMsgRecordCreateFailed});
    EXPECT_FALSE(prompts.details[0].empty());
    EXPECT_FALSE(W<QCheckBox>(IDC_RECORD)->isChecked());
    EXPECT_FALSE(dlg->Core().recording());
}

TEST_F(KestrowDlgTest, CancelledSaveDialogLeavesTheBoxCheckedAndWritesNothing) {
    // savePath is left unset, which is the fake's way of cancelling.
    Make();
    OpenWithSerial(0x12);
    StartSampling();
    Click(IDC_RECORD);
    EXPECT_TRUE(W<QCheckBox>(IDC_RECORD)->isChecked());
    EXPECT_FALSE(dlg->Core().recordFile().IsOpen());
    // The second click only unchecks the box; the save dialog is asked for on checking, so the
    // count stays at 1.
    Click(IDC_RECORD);
    EXPECT_EQ(prompts.saveAsked, 1);
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(KestrowDlgTest, WriteFailureIsReportedOnceAndDecodingGoesOn) {
    Make();
    // This Linux device can be opened, but each write to it fails as on a full disk, so the
    // failure comes after the recording has started.
    prompts.savePath = "/dev/full";
    OpenWithSerial(0x12);
    StartSampling();
    Click(IDC_RECORD);
    ASSERT_TRUE(dlg->Core().recordFile().IsOpen());
    Receive({10, 20, 30});
    // The writer thread meets the full disk; the next sample hears of it.
    ASSERT_TRUE(dlg->Core().recordFile().Finish(5000));
    Receive({40});
    EXPECT_FALSE(W<QCheckBox>(IDC_RECORD)->isChecked());
    EXPECT_EQ(Wave().pointCount, 4);
    EXPECT_TRUE(prompts.boxes.empty()) << "no message box in the middle of decoding";
    // The box is put up by the timer, outside the decoding. The second tick shows that it is not
    // repeated.
    Tick();
    Tick();
    EXPECT_EQ(prompts.boxes, std::vector<std::string>{kMsgRecordWriteFailed});
}

// A recording into a FIFO: a reader that never comes is told at once, one that stops reading
// never holds up the dialog, one that leaves ends the recording with a word, never the program.
TEST_F(KestrowDlgTest, RecordingIntoAPipeNeverHoldsUpTheDialog) {
    // By default, writing to a pipe that has lost its reader ends the process. Ignored, the signal
    // gives way to a failed write that can be reported.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);  // as the program's start does
    // Holds only the pipe and hides the fixture's folder of the same name; Make still uses the
    // fixture's one for the settings.
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("r.fifo").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Make();
    prompts.savePath = fifo;
    OpenWithSerial(0x12);
    StartSampling();

    Click(IDC_RECORD);  // nobody reads the pipe yet
    EXPECT_FALSE(W<QCheckBox>(IDC_RECORD)->isChecked());
    ASSERT_EQ(prompts.boxes, std::vector<std::string>{kMsgRecordCreateFailed});
    EXPECT_NE(prompts.details[0].find("nobody reads this pipe"), std::string::npos)
        << prompts.details[0];

    // Opened without blocking, so the call returns although no writer has the pipe open yet.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    Click(IDC_RECORD);
    ASSERT_TRUE(W<QCheckBox>(IDC_RECORD)->isChecked());
    // The reader reads nothing: far more samples than the pipe holds still reach the wave.
    for (int chunk = 0; chunk < 40; ++chunk) Receive(Bytes(1000, 100));
    // 40000 samples of "100 \r\n", 6 bytes each, make 240000 bytes, more than the 64 KiB a Linux
    // pipe holds by default. Coming this far shows that the writer's wait does not reach the
    // dialog.
    EXPECT_TRUE(W<QCheckBox>(IDC_RECORD)->isChecked());

    ::close(reader);  // the reader leaves
    // Lets the writer thread run into the closed pipe first, so that the next sample surely finds
    // the failure noted.
    ASSERT_TRUE(dlg->Core().recordFile().Finish(5000));
    Receive({100});
    EXPECT_FALSE(W<QCheckBox>(IDC_RECORD)->isChecked());
    Tick(2);
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_EQ(prompts.boxes[1], kMsgRecordWriteFailed);
    EXPECT_NE(prompts.details[1].find("Broken pipe"), std::string::npos) << prompts.details[1];
    // The signal setting belongs to the whole process, so the old one is put back for the tests
    // that follow.
    std::signal(SIGPIPE, previous);
}

TEST_F(KestrowDlgTest, DeviceThatGoesAwayClosesThePort) {
    Make();
    OpenWithSerial(0x12);
    StartSampling();
    port.hungUp = true;
    // The loss is noticed on a receive event and the port is closed there; the message box waits
    // for the next tick.
    dlg->Core().OnCommEvent();
    EXPECT_FALSE(port.open);
    EXPECT_EQ(Text(IDC_OPEN), kTextOpen);
    EXPECT_FALSE(Enabled(IDC_STOP));
    Tick();
    EXPECT_EQ(prompts.boxes, std::vector<std::string>{kMsgPortGone});
}

// After a pull the hint line says what the stop button would have left there, never that a
// measurement is still running, also when the pull comes while the start text blinks.
TEST_F(KestrowDlgTest, PulledAdapterEndsTheMeasurementOnTheHintLine) {
    // The two flags say how far the measurement got before the pull: start clicked, and start
    // acknowledged by the sensor.
    struct Case {
        const char* name;
        bool started, answered;
        const char* hintAfter;
    };
    const Case cases[] = {
        {"while monitoring", true, true, kHintStopped},
        {"while the start text blinks", true, false, kHintStopped},
        {"before any start", false, false, ""},
    };
    for (const auto& c : cases) {
        Make();
        OpenWithSerial(0x12);
        if (c.started) Click(IDC_START);
        if (c.answered) Receive({0x20, 0x32});
        // 60 ticks, 3 s, bring the steady monitoring hint; 2 ticks, 100 ms, leave the start text
        // still blinking.
        Tick(c.answered ? 60 : 2);
        if (c.answered) {
            ASSERT_EQ(Text(IDC_HINT), kMonitoringHint) << c.name;
        }
        port.hungUp = true;
        dlg->Core().OnCommEvent();
        // The port object is shared by the cases, and the next one has to open it again.
        port.hungUp = false;
        EXPECT_EQ(Text(IDC_HINT), c.hintAfter) << c.name;
        // Another 5 s, so that a blink or a monitoring hint still pending would have time to
        // overwrite the line.
        Tick(100);
        EXPECT_EQ(Text(IDC_HINT), c.hintAfter) << c.name;
        // Checked apart from the text, because a hidden label still returns its text.
        EXPECT_TRUE(dlg->Item(IDC_HINT)->isVisible()) << c.name;
        dlg.reset();
    }
}

TEST_F(KestrowDlgTest, PulledAdapterEndsTheRecordingAsStopDoes) {
    Make();
    prompts.savePath = dir.filePath("rec.txt").toStdString();
    OpenWithSerial(0x12);
    StartSampling();
    Click(IDC_RECORD);
    Receive({10, 20});
    port.hungUp = true;
    dlg->Core().OnCommEvent();
    EXPECT_FALSE(dlg->Core().recordFile().IsOpen());
    EXPECT_FALSE(W<QCheckBox>(IDC_RECORD)->isChecked());
    // Samples received before the pull must be in the file; the loss of the port may not cut off
    // what was already handed to the writer.
    EXPECT_EQ(Recorded(), "10 \r\n20 \r\n");
    Tick();
    EXPECT_EQ(prompts.boxes, std::vector<std::string>{kMsgPortGone});
}

TEST(KestrowDialogParts, MessageBoxesAreCaptionedWithTheProgramFilesName) {
    // The caption comes from the name of the running program file, so this holds only while the
    // test binary keeps this name.
    EXPECT_EQ(MessageCaption(), "kestrow_dlg_test") << "a renamed copy says its own name";
}

TEST(KestrowDialogParts, AboutBoxShowsTheVersion) {
    // There is no fixture here, so the application has to be made before the dialog.
    App();
    CAboutDlg about(kKestrowAbout, QIcon());
    EXPECT_EQ(about.windowTitle().toStdString(), "关于 Kestrow");
    // Found by its object name; renaming the label in the dialog would make findChild return null
    // here.
    EXPECT_EQ(about.findChild<QLabel*>("version")->text().toStdString(), "Kestrow 2.0.0.2 版");
}

TEST(KestrowDialogParts, SaveDialogFilterListsEveryEntry) {
    // Each entry keeps its label and gets its patterns, separated by blanks, in a last pair of
    // parentheses, which is where Qt looks for them. "*.*" becomes "*", since in Qt the former
    // would leave out names without a dot.
    const QStringList expected{"Wave Data File (*.txt;*.csv) (*.txt *.hex *.csv)", "*.txt (*.txt)",
                               "*.hex (*.hex)", "*.csv (*.csv)", "All Files (*.*) (*)"};
    EXPECT_EQ(ToQtNameFilters(kRecordDialogFilter), expected);
}

}  // namespace
}  // namespace orv
