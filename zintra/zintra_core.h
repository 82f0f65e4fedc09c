#pragma once
// Everything of the wireless demo's dialog but its widgets: the link owner, the settings file,
// the open/close rules and the controls they change, the port list and its device events, the
// tick that takes the link's latest state and carries it out on the strip, the wave, the
// caption and the detail fields, and the messages that wait for the tick. The Qt and the Win32
// dialogs forward their events here and implement IZintraWindow over their widgets.
//
// Threads: constructed, used and destroyed on the GUI thread; the link's manager thread only
// records state in the link (see zintra_link.h). The link is held behind a pointer, so that a
// front end including this header does not see the engine's headers.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filter/filter_binding.h"
#include "platform/clock.h"
#include "platform/port_map.h"
#include "platform/prompts.h"
#include "zintra/log_file.h"
#include "zintra/zintra_layout.h"
#include "zintra/zintra_pending.h"
#include "zintra/zintra_view.h"

namespace orv {

class CZintraLink;
class CZintraModel;

// The dialog's widgets as its logic sees them, by control id (zintra_layout.h). Texts are UTF-8
// and already in the user's language. GUI thread only.
class IZintraWindow {
  public:
    virtual ~IZintraWindow() = default;
    // Buttons, labels, edit fields, the group box's caption; for the baud box, its edit text;
    // for the port list, the chosen name.
    virtual void SetDlgItemText(int id, std::string_view text) = 0;
    virtual std::string GetDlgItemText(int id) const = 0;
    virtual void EnableDlgItem(int id, bool enable) = 0;
    virtual void CheckDlgButton(int id, bool checked) = 0;
    // The port list: refilled with names, nothing chosen; the chosen index, -1 for none; an
    // index the list does not have chooses none.
    virtual void SetPortNames(const std::vector<std::string>& names) = 0;
    virtual int GetPortSel() const = 0;
    virtual void SetPortSel(int index) = 0;
    // The strip of sensor icons, by row. Insert puts a new icon (text, image, bound to
    // item.addr) at row; Delete closes up the gap.
    virtual void InsertStripItem(int row, const DeviceItem& item) = 0;
    virtual void DeleteStripItem(int row) = 0;
    virtual void SetStripText(int row, std::string_view text) = 0;
    virtual void SetStripImage(int row, int image) = 0;
    // Makes row the strip's selected and current icon.
    virtual void SelectStripItem(int row) = 0;
    // The selected row, -1 for none.
    virtual int SelectedStripRow() const = 0;
    // Arranges for CZintraCore::ShowReports to run soon from the event loop, outside the call.
    virtual void PostReports() = 0;
};

// What the dialog takes from its surroundings; tests give their own.
struct ZintraEnvironment {
    IPrompts* prompts = nullptr;
    std::string settingsPath;  // the [Main] CommPort/CommBaud file
    std::string filterDir;     // where the filter library may be; empty: none
    std::function<std::vector<ComPort>()> listPorts = [] { return ListComPorts(); };
    // The other serial ports, offered after those (none unless given; the running program's
    // environment gives the system's).
    std::function<std::vector<ComPort>()> listOtherPorts;
    bool watchDevices = true;  // follow device arrival and removal
};

// The running program's environment: settings file iniName in its settings folder, the filter
// from its own folder, the system's port list, device events followed.
ZintraEnvironment ZintraEnvironmentFor(IPrompts& prompts, const std::string& iniName);

class CZintraCore {
  public:
    // The dialog's timer: the model's periodic work (the original 50 ms timer's) and the latest
    // state, at a pace the eye cannot tell from continuous (two screen refreshes).
    static constexpr int kTickMs = 33;
    // The detail fields are figures to read, not to watch: one changing more often than about
    // five times a second cannot be read, and each change costs a text layout and a repaint.
    // They follow the shown sensor at most this often; another sensor's show at once.
    static constexpr Tick kDetailsMs = 200;

    CZintraCore(IZintraWindow& window, IWaveSink& wave, ZintraEnvironment env);
    ~CZintraCore();
    CZintraCore(const CZintraCore&) = delete;
    CZintraCore& operator=(const CZintraCore&) = delete;

    // Start-up once the controls and the wave view exist: settings, port list, filter, states.
    void OnInitDialog();
    void OnOpenClose();
    // Closes the link as the 关闭 button does: logs closed, controls as before opening.
    void CloseLink();
    void FillPortList();
    // Arrival refills the port list with nothing chosen; removal rebuilds it keeping the chosen
    // port while it is still listed.
    void OnDeviceChange(bool arrival);
    // Click of a log's check box (kDataLog, kProtocolLog): the box then shows whether it logs.
    void OnLogBox(int kind);
    void OnFilterBox(bool on);
    void OnAutoClearBox(bool on);
    // A click on the strip; the choice shows at once.
    void OnStripClick();
    // A key on the strip (a virtual-key code, kVkOther for any other), before the strip moves
    // its selection; the front end calls Flush once the strip has handled the key.
    void OnStripKey(int vk);
    // The dialog's tick: the model's periodic work, the latest state, the overrun hint; the
    // messages it leaves are posted (PostReports), never shown inside it.
    void OnTimer();
    // Whether the tick has work once it has run: a link open, sensors on the strip (they fall
    // silent and may be swept), or messages waiting. Without any, nothing changes until the
    // next open, so a front end may stop its timer and start it again after its next event.
    bool TimerNeeded() const;
    // Carries out the widget work waiting so far. No message box inside.
    void Flush();
    // Shows the messages waiting, each captioned by the prompts.
    void ShowReports();
    // Closes the link, releases the filter. Runs once; the destructor runs it too.
    void ShutDown();

    CZintraLink& Link() { return *link_; }
    CZintraModel& Model();
    bool IsOpen() const;
    // The address bound to the strip's selected icon, -1 for none.
    int SelectedAddr() const;

  private:
    void ApplyStrip();
    void ApplyDetails();
    void ApplyNotices();
    void ApplyWave();
    void Report(std::string text, std::string detail);
    // Writes one setting; the first failure is reported, with its reason.
    void WriteSetting(const char* key, int value);

    IZintraWindow& window_;
    IWaveSink& wave_;
    ZintraEnvironment env_;
    std::unique_ptr<CZintraLink> link_;
    CFilterBinding filter_;
    std::vector<std::string> ports_;  // the port list's names as last filled
    // The strip as on screen: which insertion each row shows and its sensor.
    struct ShownItem {
        std::uint32_t serial;
        int addr;
    };
    std::vector<ShownItem> strip_;
    ViewBatch batch_;                   // the work taken out of the link
    DeviceDetails shownFields_;         // the detail texts on screen
    bool detailsOwed_ = false;          // the link's detail texts changed since they were last set
    std::optional<Tick> detailsSetAt_;  // when they were last set
    std::vector<std::pair<std::string, std::string>> reports_;  // text, detail
    bool reportsPosted_ = false;
    bool settingsFailureTold_ = false;
    std::uint64_t shownOverrun_ = 0;  // the overrun figure in the hint line
    bool shutDown_ = false;
};

// Which button or check box calls which handler, for both front ends. The exit button is the
// front end's.
struct ZintraButton {
    int id;
    void (CZintraCore::*handler)();
};
struct ZintraCheckBox {
    int id;
    void (CZintraCore::*handler)(bool checked);
};
struct ZintraLogBox {
    int id;
    LogKind kind;
};
inline constexpr ZintraButton kZintraButtons[] = {{IDC_Z_OPEN, &CZintraCore::OnOpenClose}};
inline constexpr ZintraCheckBox kZintraCheckBoxes[] = {
    {IDC_Z_FILTER, &CZintraCore::OnFilterBox},
    {IDC_Z_AUTO_CLEAR, &CZintraCore::OnAutoClearBox},
};
inline constexpr ZintraLogBox kZintraLogBoxes[] = {{IDC_Z_SAVE_DATA, kDataLog},
                                                   {IDC_Z_SAVE_PROTOCOL, kProtocolLog}};

}  // namespace orv
