#pragma once
// The wireless demo's main dialog in Qt: the widgets over CZintraCore, which owns the link and
// decides what the widgets show. The dialog forwards its events (buttons, strip clicks and keys,
// device events, the 33 ms timer) to the core and carries out the core's requests on the
// widgets.
//
// Threads: constructed, used and destroyed on the GUI thread; nothing here runs elsewhere.
#include <QIcon>
#include <QTimer>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/device_monitor.h"
#include "ui/qt/dialog_items.h"
#include "ui/qt/main_dialog.h"
#include "ui/qt/waitable_notifier.h"
#include "zintra/zintra_core.h"
#include "zintra/zintra_link.h"

class QComboBox;
class QListWidget;

namespace orv {

class CDrawWaveWnd;

class CZintraDlg : public CMainDialog, private IZintraWindow, private IWaveSink {
  public:
    explicit CZintraDlg(ZintraEnvironment env, QWidget* parent = nullptr);
    ~CZintraDlg() override;

    // Handlers, public so that a driver without a user (tests, the headless driver) can work the
    // dialog through the same code paths as the widgets.
    void OnOpenClose() { core_.OnOpenClose(); }
    void FillPortList() { core_.FillPortList(); }
    void OnDeviceChange(DeviceEvent::Kind kind) {
        core_.OnDeviceChange(kind == DeviceEvent::Kind::Arrival);
    }
    void EndDialog();

    QWidget* Item(int id) const;
    CZintraLink& Link() { return core_.Link(); }
    CZintraModel& Model() { return core_.Model(); }
    bool IsOpen() const { return core_.IsOpen(); }
    bool TimerNeeded() const { return core_.TimerNeeded(); }
    std::uint64_t OverrunBytes() { return core_.Link().OverrunBytes(); }
    void SetPauseMs(unsigned ms) { core_.Link().SetPauseMs(ms); }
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
    QComboBox* Combo(int id) const;

    // IZintraWindow
    void SetDlgItemText(int id, std::string_view text) override;
    std::string GetDlgItemText(int id) const override;
    void EnableDlgItem(int id, bool enable) override;
    void CheckDlgButton(int id, bool checked) override;
    void SetPortNames(const std::vector<std::string>& names) override;
    int GetPortSel() const override;
    void SetPortSel(int index) override;
    void InsertStripItem(int row, const DeviceItem& item) override;
    void DeleteStripItem(int row) override;
    void SetStripText(int row, std::string_view text) override;
    void SetStripImage(int row, int image) override;
    void SelectStripItem(int row) override;
    int SelectedStripRow() const override;
    void PostReports() override;
    // IWaveSink: the core's wave requests, for the wave view
    void AddSamples(const WaveSample* v, int n) override;
    void Clear() override;
    void SetSamples(const WaveSample* samples, int n) override;

    CDialogItems items_;
    // The strip's sensor, faded sensor and other-sensor pictures.
    std::array<QIcon, kDeviceImageCount> icons_;
    CDrawWaveWnd* wave_ = nullptr;
    bool watchDevices_ = true;
    CZintraCore core_;
    QTimer timer_;
    CDeviceMonitor monitor_;
    std::unique_ptr<CWaitableNotifier> monitorNotifier_;
    bool shutDown_ = false;
};

}  // namespace orv
