// Nothing is allocated per sample on kestrow's receive path, the wave view included: every
// operator new of the program is counted while bytes arrive. Between two flushes of the
// view's damage (at most one a screen refresh) the path allocates nothing at all; the tests
// hold the flush back by not running the event loop, so the count is exact.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <vector>

#include "kestrow/control_ids.h"
#include "kestrow/qt/kestrow_dlg.h"
#include "tests/counting_new.h"
#include "tests/pulse/fake_comm_port.h"
#include "tests/ui/qt/qt_app.h"
#include "ui/qt/draw_wave_wnd.h"

namespace orv {
namespace {

using testing::FakeCommPort;
using Bytes = std::vector<std::uint8_t>;

// A line that has five bytes waiting at each receive event, as a sensor at 200 samples/s
// gives a few at a time.
struct TricklingPort : FakeCommPort {
    int InBufferCount() override { return std::min(5, FakeCommPort::InBufferCount()); }
};

struct NoPrompts : IPrompts {
    void MessageBox(const std::string&) override {}
    std::optional<std::string> AskSavePath(const SaveFileRequest&) override { return std::nullopt; }
};

TEST(ReceiveAllocations, TheWaveViewAllocatesNothingPerSample) {
    TestApp();
    for (WaveLayout layout : {WaveLayout::Pulse, WaveLayout::Wireless}) {
        CDrawWaveWnd view(layout);
        view.resize(800, 300);
        view.show();
        QCoreApplication::processEvents();
        view.SetPulseRate(72);
        view.AddSample(1);  // flushes at once, and the next one waits for the refresh timer
        view.AddSample(2);
        const long before = test::allocations.load();
        for (int i = 0; i < 3000; ++i) view.AddSample(static_cast<WaveSample>(i % 256));
        const WaveSample batch[20] = {};
        for (int i = 0; i < 100; ++i) view.AddSamples(batch, 20);
        EXPECT_EQ(test::allocations.load() - before, 0);
        QCoreApplication::processEvents();
    }
}

TEST(ReceiveAllocations, KestrowReceivingSamplesAllocatesNothingPerSample) {
    TestApp();
    QTemporaryDir dir;
    TricklingPort port;
    NoPrompts prompts;
    CKestrowDlg dlg(port, prompts, KestrowPaths::In(dir.path().toStdString()));
    dlg.StopTimer();
    dlg.show();
    const auto receive = [&](const Bytes& bytes) {
        port.Queue(bytes);
        while (!port.incoming.empty()) dlg.Core().OnCommEvent();
    };
    dlg.Core().OnOpenClose();
    receive({0x20, 0x31, 0x78, 0x56, 0x34, 0x12});
    dlg.Core().OnStart();
    receive({0x20, 0x32});
    QCoreApplication::processEvents();
    ASSERT_TRUE(dlg.Core().Running());

    // Five bytes per receive event, a pulse-like wave; the gain step runs every 430 samples.
    Bytes wave;
    for (int i = 0; i < 4000; ++i) wave.push_back(static_cast<std::uint8_t>(60 + (i * 7) % 120));
    // The first event flushes the view at once, the second starts its refresh timer.
    receive(Bytes(wave.begin(), wave.begin() + 5));
    receive(Bytes(wave.begin() + 5, wave.begin() + 10));
    port.incoming.assign(wave.begin(), wave.end());
    const long before = test::allocations.load();
    while (!port.incoming.empty()) dlg.Core().OnCommEvent();
    const long during = test::allocations.load() - before;
    EXPECT_EQ(during, 0) << "for " << wave.size() << " samples";
    EXPECT_GT(dlg.WaveView()->Snapshot().pointCount, 0);
    dlg.EndDialog();
}

}  // namespace
}  // namespace orv
