#pragma once
// The wireless demo without its windows: frame handling, the sensor table, the icon strip's
// order and selection, the offline sweep and the two logs. The link owner (CZintraLink) holds
// one, hands it each frame from the manager thread and forwards the front end's commands; what
// is to be shown goes out through IZintraView and IWaveSink as latest state.
//
// Threads: OnFrameReceived runs on the manager thread, everything else on the front end's
// thread. All state changes under one mutex; the view is called with it held (see
// zintra_view.h). No file is written under it: the logs hand their lines to writer threads.
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "filter/filter_binding.h"
#include "platform/clock.h"
#include "wave/sample_ring.h"
#include "zintra/device_list.h"
#include "zintra/device_table.h"
#include "zintra/log_file.h"
#include "zintra/zintra_view.h"

namespace orv {

class CZintraModel {
  public:
    CZintraModel(IZintraView& view, IWaveSink& waveView);
    CZintraModel(const CZintraModel&) = delete;
    CZintraModel& operator=(const CZintraModel&) = delete;

    // One complete frame of length bytes (manager thread) that arrived at tick now (the
    // multimedia clock; without it, the clock's reading now). A frame whose checksum fails, or
    // whose length disagrees with its sample count, is dropped without a trace.
    void OnFrameReceived(const std::uint8_t* frame, int length, Tick now);
    void OnFrameReceived(const std::uint8_t* frame, int length);

    // Makes the sensor at addr the shown one; nothing when it is not in the table.
    void SelectDevice(int addr);
    // Click on the strip: itemAddr is the address bound to the selected icon, -1 for none.
    void OnListClick(int itemAddr);
    // Key on the strip, before the strip moves its selection; itemAddr as for OnListClick.
    void OnListKey(int vk, int itemAddr);

    // The dialog's 50 ms timer: the offline sweep when due, silent icons redrawn as silent, and
    // a log whose writer failed meanwhile reported.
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
    // Lets the data log, already created as file at path, wait for the sensor at addr: once
    // a frame of it has made it known, it is shown and the data log follows it from its next
    // frame.
    void FollowWithDataLog(int addr, COutFile file, std::string path);
    void CloseLog(int kind);
    // Data log first, then protocol log: when the link closes and at shut-down.
    void CloseLogs();
    bool IsLogOpen(int kind) const;
    // Waits up to timeoutMs for the logs' writers to write what they were given, reporting a
    // failure as a write would; false when time ran out. Never on a GUI thread.
    bool WaitForLogs(int timeoutMs);

    int SelectedAddr() const;
    // Addresses of the strip's icons, left to right.
    std::vector<int> ItemAddrs() const;
    // Runs f(const CDeviceTable&) under the lock and returns its result.
    template <class F>
    auto WithDevices(F&& f) const {
        std::lock_guard lock(mutex_);
        return f(static_cast<const CDeviceTable&>(devices));
    }

  private:
    struct ListItem {
        int addr;
        bool silent;
    };

    bool UpdateStatus(SensorDev& d, const std::uint8_t* frame, Tick now);
    bool StoreSamples(SensorDev& d, const std::uint8_t* bytes, int n, std::uint32_t* values);
    void InsertDeviceItem(const SensorDev& d, Tick now);
    void UpdateDeviceItem(const SensorDev& d, Tick now);
    void SelectDeviceLocked(const SensorDev& d);
    // Starts the data log waiting for d's sensor, if one does.
    void TakeUpDataLog(const SensorDev& d);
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
    // The data log waiting for its sensor (FollowWithDataLog); followAddr 0: none.
    int followAddr = 0;
    COutFile followFile;
    std::string followPath;
    std::array<WaveSample, SampleRing::kCapacity> shownSamples_{};
};

}  // namespace orv
