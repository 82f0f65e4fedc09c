#pragma once
// The wireless demo's main dialog: the window, and the owner of the wireless link (it is the
// communication manager). Frames reach OnFrameReceived on the manager thread and go straight to
// the model, which changes everything under its one lock and asks for widget work through
// IZintraView; this class keeps that work as the latest state of each thing shown
// (CPendingView), wakes the GUI thread once per batch and never waits for it from the manager
// thread. Message boxes are shown on the timer's next tick, never inside that work.
//
// Threads: constructed, used and destroyed on the GUI thread; OnFrameReceived on the manager
// thread only.
#include <QIcon>
#include <QTimer>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "filter/filter_binding.h"
#include "platform/device_monitor.h"
#include "platform/port_map.h"
#include "platform/prompts.h"
#include "ui/qt/demo_dialog.h"
#include "ui/qt/waitable_notifier.h"
#include "wireless/app/zintra_model.h"
#include "wireless/app/zintra_pending.h"
#include "wireless/engine/comm_event.h"
#include "wireless/engine/comm_mgr.h"

class QComboBox;
class QListWidget;
class QListWidgetItem;

namespace orv {

class CDrawWaveWnd;

// What the dialog takes from its surroundings; tests give their own.
struct ZintraEnvironment {
    IPrompts* prompts = nullptr;
    std::string settingsPath;  // the [Main] CommPort/CommBaud file
    std::string filterDir;     // where libOrvFilter.so may be; empty: none
    std::function<std::vector<ComPort>()> listPorts = [] { return ListComPorts(); };
    bool watchDevices = true;  // follow device arrival and removal
};

class CZintraDlg : public CDemoDialog, public CCommMgr, private IZintraView, private IWaveSink {
  public:
    explicit CZintraDlg(ZintraEnvironment env, QWidget* parent = nullptr);
    ~CZintraDlg() override;

    // Handlers, public so that a driver without a user (tests, the headless demo) can work the
    // dialog through the same code paths as the widgets.
    void OnOpenClose();
    void FillPortList();
    void OnDeviceChange(DeviceEvent::Kind kind);
    void EndDialog();

    QWidget* Item(int id) const;
    CZintraModel& Model() { return model_; }
    CDrawWaveWnd& WaveView() { return *wave_; }
    QListWidget& DeviceList() const;

  protected:
    void OnFrameReceived(const std::uint8_t* frame, std::int32_t length) override;
    // The link died on its own (manager thread): closed and reported on the GUI thread.
    void OnCommLost(const Status& reason) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The wake-up when the wake event could not be made: carries out the work waiting.
    void customEvent(QEvent* event) override;

  private:
    void BuildControls();
    void Connect();
    void StartDeviceWatch();
    void PlaceWaveView(int inset);
    void ShutDown();
    void OnTimer();
    void OnLogBox(int kind);
    // Closes the link as the 关闭 button does: logs closed, controls as before opening.
    void CloseLink();
    void ApplyStrip();
    void ApplyDetails();
    void ApplyNotices();
    // Messages wait for the timer's next tick, so none runs its event loop inside other work.
    void Report(std::string text, std::string detail);
    int SelectedItemAddr() const;
    QListWidgetItem* FindListItem(int addr) const;
    QComboBox* Combo(int id) const;
    // Wakes the GUI thread for the work waiting when woken is true; never waits for it.
    void Wake(bool woken);
    // Carries out the widget work waiting so far (GUI thread).
    void FlushPending();
    void OnWake();

    // IZintraView: called under the model lock, on any thread; each posts its widget work.
    void InsertDeviceItem(const DeviceItem& item) override;
    void UpdateDeviceItem(const DeviceItem& item) override;
    void DeleteDeviceItem(int addr) override;
    void ShowDevice(int addr, const char* caption) override;
    void ShowDetails(const DeviceDetails& fields) override;
    void WaveChanged() override;
    void LogFailed(int kind, const Status& why) override;
    // IWaveSink: the wave view is safe to feed from the manager thread.
    void AddSamples(const WaveSample* v, int n) override;
    void Clear() override;
    void SetSamples(const WaveSample* samples, int n) override;

    ZintraEnvironment env_;
    CZintraModel model_;
    CFilterBinding filter_;
    std::map<int, QWidget*> items_;
    std::array<QIcon, 3> icons_;  // the strip's sensor, faded sensor and other-sensor pictures
    CDrawWaveWnd* wave_ = nullptr;
    QTimer timer_;
    CDeviceMonitor monitor_;
    std::unique_ptr<CWaitableNotifier> monitorNotifier_;
    CPendingView pending_;
    // Set by Wake, watched by the GUI thread: a wake-up that allocates nothing, once per batch.
    CEvent wake_{true};
    std::unique_ptr<CWaitableNotifier> wakeNotifier_;
    static constexpr std::chrono::milliseconds kPendingInterval{33};
    QTimer pendingTimer_;  // a wake-up that came too soon after the last flush waits for it
    std::chrono::steady_clock::time_point lastFlush_;
    ViewBatch batch_;            // GUI thread: the work taken out of pending_
    DeviceDetails shownFields_;  // GUI thread: the detail texts on screen
    std::vector<std::pair<std::string, std::string>> reports_;  // GUI thread: text, detail
    // Counts the links opened, so a loss reported late is not taken for a later link's.
    std::atomic<int> linkGeneration_{0};
    int storedPort_ = 1;
    bool shutDown_ = false;
};

}  // namespace orv
