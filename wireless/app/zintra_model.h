#pragma once
// The wireless demo without its windows: frame handling, the sensor table, the icon strip's
// order and selection, the offline sweep and the two logs. The Qt dialog holds one by value,
// calls OnFrameReceived from its CCommMgr callback and forwards its handlers; widget work comes
// back through IZintraView and IWaveSink.
//
// Threads: OnFrameReceived runs on the manager thread, everything else on the dialog's thread.
// All state changes under one mutex; the view is called with it held (see zintra_view.h). The
// GUI thread takes Mutex() to read the wave sink's points when it paints.
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "filter/filter_binding.h"
#include "platform/clock.h"
#include "wave/sample_ring.h"
#include "wireless/app/device_list.h"
#include "wireless/app/device_table.h"
#include "wireless/app/log_file.h"
#include "wireless/app/zintra_view.h"

namespace orv {

class CZintraModel {
  public:
    CZintraModel(IZintraView& view, IWaveSink& waveView);
    CZintraModel(const CZintraModel&) = delete;
    CZintraModel& operator=(const CZintraModel&) = delete;

    // One complete frame of length bytes (manager thread). A frame whose checksum fails, or whose
    // length disagrees with its sample count, is dropped without a trace.
    void OnFrameReceived(const std::uint8_t* frame, int length);

    // Makes the sensor at addr the shown one; nothing when it is not in the table.
    void SelectDevice(int addr);
    // Click on the strip: itemAddr is the address bound to the selected icon, -1 for none.
    void OnListClick(int itemAddr);
    // Key on the strip, before the strip moves its selection; itemAddr as for OnListClick.
    void OnListKey(int vk, int itemAddr);

    // The dialog's 50 ms timer: the offline sweep when due, and silent icons redrawn as silent.
    void OnTimer();
    // Removes every sensor unheard for more than 30 s, with its icon.
    void ClearOfflineDevices();

    void SetAutoClear(bool on);
    void SetFilterOn(bool on);
    void SetWaveFilter(WaveFilterFn filter);

    // Click of a log's check box: closes the log when open, else asks prompt for a file (without
    // the lock held) and opens it. Returns whether the log is open afterwards. A file that cannot
    // be created is reported through the view's LogFailed, like a failed write.
    bool ToggleLog(int kind, IPrompts& prompt);
    void CloseLog(int kind);
    // Data log first, then protocol log: when the link closes and at shut-down.
    void CloseLogs();
    bool IsLogOpen(int kind) const;

    int SelectedAddr() const;
    // Addresses of the strip's icons, left to right.
    std::vector<int> ItemAddrs() const;
    // Runs f(const CDeviceTable&) under the lock and returns its result.
    template <class F>
    auto WithDevices(F&& f) const {
        std::lock_guard lock(mutex_);
        return f(static_cast<const CDeviceTable&>(devices));
    }
    std::mutex& Mutex() const { return mutex_; }

  private:
    struct ListItem {
        int addr;
        bool silent;
    };

    bool UpdateStatus(_Sensor_Dev& d, const std::uint8_t* frame, Tick now);
    bool StoreSamples(_Sensor_Dev& d, const std::uint8_t* bytes, int n, std::uint32_t* values);
    void InsertDeviceItem(const _Sensor_Dev& d, Tick now);
    void UpdateDeviceItem(const _Sensor_Dev& d, Tick now);
    void SelectDeviceLocked(const _Sensor_Dev& d);
    void ClearOfflineLocked(Tick now);
    void RefreshSilentItems(Tick now);
    ListItem* FindItem(int addr);
    CLogFile& Log(int kind) { return kind == kProtocolLog ? protocolLog : dataLog; }
    const CLogFile& Log(int kind) const { return kind == kProtocolLog ? protocolLog : dataLog; }
    void ReportIfFailed(bool written, int kind);

    mutable std::mutex mutex_;
    IZintraView& view_;
    IWaveSink& waveView;
    CDeviceTable devices;
    std::vector<ListItem> items_;  // the strip's icons, in arrival order
    int selectedAddr = 0;          // 0 also means none shown
    bool filterOn = false;
    WaveFilterFn pfnWaveFilter = nullptr;
    bool autoClear = false;
    Tick lastSweepTick = 0;
    CLogFile dataLog;
    CLogFile protocolLog;
    std::array<WaveSample, SampleRing::kCapacity> shownSamples_{};
};

}  // namespace orv
