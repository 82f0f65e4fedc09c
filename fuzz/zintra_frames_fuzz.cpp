// Arbitrary receiver bytes through frame assembly into the wireless demo's frame handler, mixed
// with what the dialog does meanwhile (choosing sensors, the sweep as time passes, auto-clear).
// The table, the rings and the list must stay consistent whatever arrives.
#include <cstdlib>

#include "platform/clock.h"
#include "wireless/engine/frame_assembly.h"
#include "zintra/zintra_model.h"

namespace {

// Drops what the model reports, so the harness judges it by ItemAddrs and WithDevices alone.
struct NullView : orv::IZintraView {
    void InsertDeviceItem(const orv::DeviceItem&) override {}
    void UpdateDeviceItem(const orv::DeviceItem&) override {}
    void DeleteDeviceItem(int) override {}
    void ShowDevice(int, const char*) override {}
    void ShowDetails(const orv::DeviceDetails&) override {}
    void LogFailed(int, const orv::Status&) override {}
};

struct NullWave : orv::IWaveSink {
    void AddSamples(const orv::WaveSample*, int) override {}
    void Clear() override {}
    // Null is accepted with a count of 0, but a positive count needs a pointer and must not exceed
    // kCapacity.
    void SetSamples(const orv::WaveSample* s, int n) override {
        if (n < 0 || n > orv::SampleRing::kCapacity || (n > 0 && !s)) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // Time moves only where the input says so, which lets a failing input replay the same way.
    orv::FakeClock clock(1);
    orv::ScopedClock useClock(clock);
    NullView view;
    NullWave wave;
    orv::CZintraModel model(view, wave);
    orv::ByteRing ring(2048);
    size_t pos = 0;
    while (pos < size) {
        const std::uint8_t control = data[pos++];
        // The top two bits pick the action and the low six are its argument: 0x45 selects 5, 0x83
        // advances the clock by 3000.
        switch (control >> 6) {
            case 0: {  // a chunk from the reader
                // Control is 0 to 63 here, so a chunk is 1 to 64 bytes, cut to what is left; a
                // control byte at the very end gives 0.
                const size_t n = std::min<size_t>(control + 1u, size - pos);
                ring.Append(data + pos, static_cast<int>(n));
                pos += n;
                orv::AssembleFrames(ring, [&](const std::uint8_t* f, int length) {
                    model.OnFrameReceived(f, length);
                });
                break;
            }
            case 1:
                model.SelectDevice(control & 0x3F);
                break;
            case 2:
                clock.Advance((control & 0x3F) * 1000u);
                model.OnTimer();
                break;
            default:
                model.SetAutoClear(control & 1);
                break;
        }
        // Checked after each action, so an abort points at the step that broke the state: the list
        // must hold as many items as the table has devices, at most 256.
        const std::vector<int> items = model.ItemAddrs();
        const int devices = model.WithDevices([](const orv::CDeviceTable& t) {
            for (int i = 0; i < t.Size(); ++i)
                if (t.At(i).samples && t.At(i).samples->Count() > 2047) std::abort();
            return t.Size();
        });
        if (static_cast<int>(items.size()) != devices || devices > 256) std::abort();
    }
    return 0;
}
