#pragma once
// The wireless demo's main dialog on Windows: dialog template 102 bound to CZintraCore. It
// carries out the core's requests on the controls (the list view strip with its image list, the
// port and baud combos, the detail fields) and the GDI wave view, and forwards buttons, the
// strip's clicks and keys, device arrival and removal, and the 33 ms tick. Dialog thread only.
#include <string>

#include "ui/win32/dialog_win32.h"
#include "ui/win32/wave_wnd_win32.h"
#include "ui/win32/win32.h"
// The image list's type; after <windows.h>.
#include <commctrl.h>

#include "zintra/zintra_core.h"

namespace orv {

class CZintraWin32Dlg : public CMainDialogWin32, private IZintraWindow, private IWaveSink {
  public:
    explicit CZintraWin32Dlg(ZintraEnvironment env);
    ~CZintraWin32Dlg() override;
    CZintraWin32Dlg(const CZintraWin32Dlg&) = delete;
    CZintraWin32Dlg& operator=(const CZintraWin32Dlg&) = delete;

    CZintraCore& Core() { return core_; }
    const CDrawWaveWndWin32& WaveView() const { return wave_; }
    // The strip's item count and the text of item row ("\n" between its lines).
    int StripCount() const;
    std::string StripText(int row) const;

  private:
    INT_PTR Handle(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnInitDialog();
    void OnCommand(int id, int code);
    // The strip's notifications: a click shows the sensor, a key shows the one it leads to.
    bool OnStripNotify(const NMHDR& hdr);
    void OnDeviceChange(WPARAM event, LPARAM data);
    void OnDestroy();
    // Sets or kills the tick as the core needs it.
    void SyncTick();
    HWND Strip() const;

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
    void AddSamples(const WaveSample* v, int n) override { wave_.AddSamples(v, n); }
    void Clear() override { wave_.Clear(); }
    void SetSamples(const WaveSample* samples, int n) override { wave_.SetSamples(samples, n); }

    HIMAGELIST images_ = nullptr;  // the strip's three sensor pictures
    bool watchDevices_ = true;
    bool ticking_ = false;  // the tick's timer is set
    CDrawWaveWndWin32 wave_{WaveLayout::Wireless};
    CZintraCore core_;
};

}  // namespace orv
