#pragma once
// The wireless demo's main dialog: the window over a link owner without widgets (CZintraLink),
// which runs the receiver's data path and keeps the latest state of what is shown. The dialog
// takes that state on its timer's tick, every 33 ms (two screen refreshes), and carries it out
// on the widgets; its controls become the link's commands. Message boxes are
// shown on the timer's next tick, never inside that work.
//
// Threads: constructed, used and destroyed on the GUI thread; nothing here runs elsewhere.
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
#include "wireless/app/zintra_link.h"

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

class CZintraDlg : public CDemoDialog {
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
    CZintraLink& Link() { return link_; }
    CZintraModel& Model() { return link_.Model(); }
    bool IsOpen() const { return link_.IsOpen(); }
    std::uint64_t OverrunBytes() const { return link_.OverrunBytes(); }
    void SetPauseMs(unsigned ms) { link_.SetPauseMs(ms); }
    CDrawWaveWnd& WaveView() { return *wave_; }
    QListWidget& DeviceList() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    // Carries out the widget work waiting so far (GUI thread).
    void FlushPending();
    void ApplyWave();

    ZintraEnvironment env_;
    CZintraLink link_;
    CFilterBinding filter_;
    std::map<int, QWidget*> items_;
    std::array<QIcon, 3> icons_;  // the strip's sensor, faded sensor and other-sensor pictures
    CDrawWaveWnd* wave_ = nullptr;
    QTimer timer_;
    CDeviceMonitor monitor_;
    std::unique_ptr<CWaitableNotifier> monitorNotifier_;
    // The dialog's timer: the model's periodic work (the original 50 ms timer's) and the
    // latest state, at a pace the eye cannot tell from continuous.
    static constexpr int kTickMs = 33;
    ViewBatch batch_;            // GUI thread: the work taken out of pending_
    DeviceDetails shownFields_;  // GUI thread: the detail texts on screen
    std::vector<std::pair<std::string, std::string>> reports_;  // GUI thread: text, detail
    bool reportsPosted_ = false;  // the boxes for reports_ are on their way
    int storedPort_ = 1;
    bool shutDown_ = false;
};

}  // namespace orv
