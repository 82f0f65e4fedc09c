/*
 * Turns each intact frame into table, ring and log updates and tells the view and wave sink what
 * to show, while front-end commands work on the same state. A frame is logged, its sensor found or
 * added, its figures and samples stored, and then its icon is inserted or refreshed. The sensor
 * table holds the measurements, and items_ holds the icon order and how each icon was last drawn;
 * both change under one mutex. The private helpers take no lock themselves, so their callers must
 * hold it. Locking again inside one would deadlock, because the mutex is not recursive.
 */
#include "zintra/zintra_model.h"

#include <algorithm>
#include <cstdio>

#include "wireless/engine/frame_assembly.h"

namespace orv {
namespace {

// The window closes at the first frame later than this, so it usually runs somewhat longer.
constexpr Tick kRateWindowMs = 5000;

}  // namespace

CZintraModel::CZintraModel(IZintraView& view, IWaveSink& wave) : view_(view), waveView(wave) {
    items_.reserve(CDeviceTable::kMaxDevices);
}

void CZintraModel::OnFrameReceived(const std::uint8_t* frame, int length) {
    OnFrameReceived(frame, length, timeGetTime());
}

// Tick now must come from the timeGetTime clock, because OnTimer measures a sensor's age against
// that clock.
void CZintraModel::OnFrameReceived(const std::uint8_t* frame, int length, Tick now) {
    if (!IsIntact(frame, length)) return;
    std::lock_guard lock(mutex_);
    // Logged before the table lookup, so a frame from a sensor that gets no table entry is still
    // in the protocol log.
    ReportIfFailed(protocolLog.WriteFrame(frame, length), kProtocolLog);

    const int addr = frame[kFrameAddrByte];
    // StoreSamples writes n values into fixed arrays without a bounds check of its own, so n must
    // not exceed kMaxSampleBytes.
    const int n = frame[kFrameCountByte];
    bool isNew = false;
    SensorDev* d = devices.FindDevice(addr);
    if (d == nullptr) {
        d = devices.AddDevice(addr);
        if (d == nullptr) return;
        isNew = true;
    }
    if (!d->samples) return;

    // Comes before the icon is inserted or updated, so that the icon and details are composed from
    // this frame's figures.
    const bool changed = UpdateStatus(*d, frame, now);
    // A fixed array: the at most 80 values of a frame need no allocation that could fail.
    std::uint32_t values[kMaxSampleBytes + 1];
    if (StoreSamples(*d, frame + kFrameFirstSample, n, values))
        ReportIfFailed(dataLog.WriteSamples(values, n), kDataLog);

    if (isNew) {
        InsertDeviceItem(*d, now);
        // Only while nothing has been selected yet is a newcomer shown by itself. Its first
        // samples are already in the ring and reach the wave through the ring copy.
        if (selectedAddr == 0) SelectDeviceLocked(*d);
        TakeUpDataLog(*d);
        return;
    }
    // Also covers a sensor that was known before the log began to wait for it. Coming after
    // StoreSamples, it leaves this frame out of the log.
    TakeUpDataLog(*d);
    // A sensor drawn silent is redrawn live by its next frame, whatever changed.
    const ListItem* item = FindItem(addr);
    if (changed || (item != nullptr && item->silent)) UpdateDeviceItem(*d, now);
}

// Battery, gain, frame interval and the 5-second rate window; true when a shown figure changed.
bool CZintraModel::UpdateStatus(SensorDev& d, const std::uint8_t* frame, Tick now) {
    if (d.frames++ == 0) d.firstFrameTime = now;
    bool changed = frame[kFrameGainByte] != d.gain || frame[kFrameBatteryByte] != d.battery;
    d.gain = frame[kFrameGainByte];
    d.battery = frame[kFrameBatteryByte];

    // Zero means no frame so far, so the first interval is known at the second frame.
    if (d.lastFrameTime != 0) {
        const int interval = static_cast<int>(now - d.lastFrameTime);
        changed = changed || interval != d.lastInterval;
        d.lastInterval = interval;
    }
    d.lastFrameTime = now;

    if (d.rateWindowStart == 0) {
        d.rateWindowStart = now;  // the window's first frame is not counted
        return changed;
    }
    // Counts the intervals since the window opened; being at least 1 here, it can divide below.
    ++d.rateWindowFrames;
    const Tick elapsed = now - d.rateWindowStart;
    if (elapsed > kRateWindowMs) {
        const int mean = static_cast<int>(elapsed / static_cast<Tick>(d.rateWindowFrames));
        changed = changed || mean != d.meanInterval;
        d.meanInterval = mean;
        // The opening frame is added for the rate. With a frame every 500 ms the window closes at
        // 5500 ms with 11 counted: mean 5500 / 11 = 500, rate 12 * 1000 / 5500 = 2.18, text
        // "500(2.2f/s)". The closing frame then opens the next window.
        const double rate = (d.rateWindowFrames + 1) * 1000.0 / elapsed;
        std::snprintf(d.rateText, sizeof d.rateText, "%d(%.1ff/s)", mean, rate);
        d.rateWindowFrames = 0;
        d.rateWindowStart = now;
    }
    return changed;
}

// Stores the n samples in the ring and feeds the shown sensor's wave; fills values with what
// the data log should get and returns whether it should get a line.
bool CZintraModel::StoreSamples(SensorDev& d, const std::uint8_t* bytes, int n,
                                std::uint32_t* values) {
    const bool shown = d.addr == selectedAddr;
    // The shown sensor's samples go to the wave view as one batch: one lock and one clock
    // reading a frame instead of one a sample.
    WaveSample wave[kMaxSampleBytes + 1];
    // Filtered values are what the ring keeps, so switching the filter later does not alter stored
    // samples. On this path a frame of any sensor yields a data log line; without the filter only
    // the shown sensor's does.
    if (filterOn && pfnWaveFilter != nullptr) {
        for (int i = 0; i < n; ++i) {
            const auto v = static_cast<WaveSample>(pfnWaveFilter(bytes[i]));
            values[i] = v;
            wave[i] = v;
            d.samples->Append(v);
        }
    } else {
        d.samples->AppendBytes(bytes, n);
        if (!shown) return false;
        for (int i = 0; i < n; ++i) {
            values[i] = bytes[i];
            wave[i] = bytes[i];
        }
    }
    if (n <= 0) return false;
    if (shown) waveView.AddSamples(wave, n);
    return true;
}

void CZintraModel::InsertDeviceItem(const SensorDev& d, Tick now) {
    const DeviceItem item = DeviceItemText(d, now);
    items_.push_back({d.addr, item.silent});
    view_.InsertDeviceItem(item);
}

void CZintraModel::UpdateDeviceItem(const SensorDev& d, Tick now) {
    if (ListItem* listed = FindItem(d.addr)) {
        const DeviceItem item = DeviceItemText(d, now);
        listed->silent = item.silent;
        view_.UpdateDeviceItem(item);
    }
    if (d.addr == selectedAddr) view_.ShowDetails(DetailTexts(d));
}

void CZintraModel::SelectDevice(int addr) {
    std::lock_guard lock(mutex_);
    if (const SensorDev* d = devices.FindDevice(addr)) SelectDeviceLocked(*d);
}

// Selection and ring copy happen under one lock, so no frame can slip between them: later samples
// follow the copied ones without gap or repeat.
void CZintraModel::SelectDeviceLocked(const SensorDev& d) {
    selectedAddr = d.addr;
    waveView.Clear();
    char caption[64];
    WaveCaption(d.addr, caption);
    // Scratch space for one full ring, guarded by mutex_; only the first held values are passed
    // on.
    shownSamples_.fill(0);
    int held = 0;
    if (d.samples) {
        held = d.samples->Count();
        d.samples->CopyOut(shownSamples_.data(), held);
    }
    waveView.SetSamples(shownSamples_.data(), held);
    view_.ShowDevice(d.addr, caption);
    view_.ShowDetails(DetailTexts(d));
}

void CZintraModel::OnListClick(int itemAddr) {
    if (itemAddr >= 0) SelectDevice(itemAddr);
}

void CZintraModel::OnListKey(int vk, int itemAddr) {
    std::lock_guard lock(mutex_);
    int index = -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].addr == itemAddr) index = static_cast<int>(i);
    // An address without an icon leaves index at -1; a negative target means the key selects
    // nothing.
    const int target = KeyNavigationIndex(vk, index, static_cast<int>(items_.size()));
    if (target < 0) return;
    if (const SensorDev* d = devices.FindDevice(items_[static_cast<size_t>(target)].addr))
        SelectDeviceLocked(*d);
}

void CZintraModel::OnTimer() {
    std::lock_guard lock(mutex_);
    const Tick tick = GetTickCount();
    // The sweep period runs on GetTickCount and sensor ages on timeGetTime; the two readings must
    // not be mixed. Sweeping first spares a redraw of icons about to be removed.
    if (autoClear && tick - lastSweepTick > kSweepPeriodMs) {
        lastSweepTick = tick;
        ClearOfflineLocked(timeGetTime());
    }
    RefreshSilentItems(timeGetTime());
    for (int kind : {kDataLog, kProtocolLog}) ReportIfFailed(Log(kind).CheckWriters(), kind);
}

void CZintraModel::ClearOfflineDevices() {
    std::lock_guard lock(mutex_);
    ClearOfflineLocked(timeGetTime());
}

void CZintraModel::ClearOfflineLocked(Tick now) {
    // An erase moves the next icon into place i, so i advances only when nothing was removed: with
    // 5, 7, 9 and 7 erased at index 1, 9 is examined there next. selectedAddr is left alone, so a
    // removed sensor that returns is the shown one again.
    for (size_t i = 0; i < items_.size();) {
        const int addr = items_[i].addr;
        const SensorDev* d = devices.FindDevice(addr);
        if (d != nullptr && IsOffline(*d, now)) {
            devices.RemoveDevice(addr);
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
            view_.DeleteDeviceItem(addr);
        } else {
            ++i;
        }
    }
}

// Icons are composed when their sensor is heard; this redraws those that fell silent since.
void CZintraModel::RefreshSilentItems(Tick now) {
    for (ListItem& listed : items_) {
        const SensorDev* d = devices.FindDevice(listed.addr);
        // Comparing with the state last drawn limits redraws to icons whose silence changed.
        if (d == nullptr || IsSilent(*d, now) == listed.silent) continue;
        const DeviceItem item = DeviceItemText(*d, now);
        listed.silent = item.silent;
        view_.UpdateDeviceItem(item);
    }
}

// The pointer holds only until items_ gains or loses an entry.
CZintraModel::ListItem* CZintraModel::FindItem(int addr) {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [addr](const ListItem& item) { return item.addr == addr; });
    return it == items_.end() ? nullptr : &*it;
}

void CZintraModel::SetAutoClear(bool on) {
    std::lock_guard lock(mutex_);
    autoClear = on;
}

void CZintraModel::SetFilterOn(bool on) {
    std::lock_guard lock(mutex_);
    filterOn = on;
}

// The filter runs once per sample on the manager thread with the lock held, so it must be quick
// and must not call back into the model. Null leaves samples unfiltered even with filterOn set.
void CZintraModel::SetWaveFilter(WaveFilterFn filter) {
    std::lock_guard lock(mutex_);
    pfnWaveFilter = filter;
}

bool CZintraModel::ToggleLog(int kind, IPrompts& prompt) {
    {
        std::lock_guard lock(mutex_);
        if (Log(kind).IsOpen()) {
            Log(kind).Close();
            return false;
        }
    }
    // The modal prompt and the file's opening run without the lock: frames keep flowing.
    const std::optional<std::string> path = CLogFile::AskPath(kind, prompt);
    if (!path) return false;
    COutFile file;
    // A log the user asked for but that cannot be created would record nothing: say so.
    if (Status st = file.Open(*path); !st) {
        view_.LogFailed(kind, st);
        return false;
    }
    std::lock_guard lock(mutex_);
    Log(kind).Attach(std::move(file), *path);
    return true;
}

// Replaces a log already waiting. Address 0 stands for none, so it cannot be followed.
void CZintraModel::FollowWithDataLog(int addr, COutFile file, std::string path) {
    std::lock_guard lock(mutex_);
    followAddr = addr;
    followFile = std::move(file);
    followPath = std::move(path);
}

void CZintraModel::TakeUpDataLog(const SensorDev& d) {
    if (followAddr == 0 || d.addr != followAddr) return;
    // Cleared first, so the file is handed over once. The sensor is selected before attaching
    // because unfiltered logging takes only the shown sensor's samples.
    followAddr = 0;
    SelectDeviceLocked(d);
    dataLog.Attach(std::move(followFile), std::move(followPath));
}

void CZintraModel::CloseLog(int kind) {
    std::lock_guard lock(mutex_);
    Log(kind).Close();
}

void CZintraModel::CloseLogs() {
    std::lock_guard lock(mutex_);
    dataLog.Close();
    protocolLog.Close();
}

bool CZintraModel::WaitForLogs(int timeoutMs) {
    std::lock_guard lock(mutex_);
    // Each log gets timeoutMs of its own, and the second is waited for even if the first timed
    // out. The lock stays held, so frames wait meanwhile.
    const bool data = dataLog.WaitForWrites(timeoutMs);
    const bool protocol = protocolLog.WaitForWrites(timeoutMs);
    for (int kind : {kDataLog, kProtocolLog}) ReportIfFailed(Log(kind).CheckWriters(), kind);
    return data && protocol;
}

bool CZintraModel::IsLogOpen(int kind) const {
    std::lock_guard lock(mutex_);
    return Log(kind).IsOpen();
}

void CZintraModel::ReportIfFailed(bool written, int kind) {
    if (!written) view_.LogFailed(kind, Log(kind).LastError());
}

int CZintraModel::SelectedAddr() const {
    std::lock_guard lock(mutex_);
    return selectedAddr;
}

std::vector<int> CZintraModel::ItemAddrs() const {
    std::lock_guard lock(mutex_);
    std::vector<int> addrs;
    for (const ListItem& item : items_) addrs.push_back(item.addr);
    return addrs;
}

}  // namespace orv
