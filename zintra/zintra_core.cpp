#include "zintra/zintra_core.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/app_dirs.h"
#include "platform/profile.h"
#include "platform/texts.h"
#include "zintra/zintra_layout.h"
#include "zintra/zintra_link.h"

namespace orv {
namespace {

constexpr const char* kSection = "Main";
constexpr const char* kKeyPort = "CommPort";
constexpr const char* kKeyBaud = "CommBaud";
constexpr int kDefaultPort = 1;  // COM1
constexpr int kDefaultBaud = 115200;
// A baud rate of this or less is refused before the port is touched.
constexpr int kMaxRefusedBaud = 1200;

// The text of a baud box as a signed decimal number, 0 when it is none.
int BaudFromText(const std::string& text) { return std::atoi(text.c_str()); }

// The overrun hint with its byte count in place of %1.
std::string OverrunText(std::uint64_t bytes) {
    std::string text = Tr(kZintraOverrun);
    const size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(bytes));
    return text;
}

}  // namespace

ZintraEnvironment ZintraEnvironmentFor(IPrompts& prompts, const std::string& iniName) {
    const AppDirs dirs = CurrentAppDirs();
    ZintraEnvironment env;
    env.prompts = &prompts;
    if (!dirs.configDir.empty()) env.settingsPath = dirs.configDir + "/" + iniName;
    env.filterDir = dirs.filterDir;
    env.listOtherPorts = [] { return ListOtherSerialPorts(); };
    return env;
}

CZintraCore::CZintraCore(IZintraWindow& window, IWaveSink& wave, ZintraEnvironment env)
    : window_(window), wave_(wave), env_(std::move(env)), link_(std::make_unique<CZintraLink>()) {}

CZintraCore::~CZintraCore() { ShutDown(); }

CZintraModel& CZintraCore::Model() { return link_->Model(); }

bool CZintraCore::IsOpen() const { return link_->IsOpen(); }

void CZintraCore::OnInitDialog() {
    window_.SetDlgItemText(IDC_Z_HINT, "");
    const int storedPort =
        GetPrivateProfileInt(kSection, kKeyPort, kDefaultPort, env_.settingsPath);
    const int baud = GetPrivateProfileInt(kSection, kKeyBaud, kDefaultBaud, env_.settingsPath);
    window_.SetDlgItemText(IDC_Z_BAUD, std::to_string(baud));
    FillPortList();
    // The port last opened is chosen again when it is there; otherwise nothing is chosen.
    const std::string stored = "COM" + std::to_string(storedPort);
    const auto it = std::find(ports_.begin(), ports_.end(), stored);
    window_.SetPortSel(it == ports_.end() ? -1 : static_cast<int>(it - ports_.begin()));
    if (!env_.filterDir.empty() && filter_.Bind(env_.filterDir))
        Model().SetWaveFilter(filter_.pfnWaveFilter);
    window_.EnableDlgItem(IDC_Z_SAVE_DATA, false);
    window_.EnableDlgItem(IDC_Z_SAVE_PROTOCOL, false);
}

// The receiver's kind of port first; then every other serial port, so that a receiver behind
// another driver can be opened too.
void CZintraCore::FillPortList() {
    ports_.clear();
    for (const ComPort& p : env_.listPorts()) ports_.push_back(p.name);
    if (env_.listOtherPorts)
        for (const ComPort& p : env_.listOtherPorts())
            if (std::find(ports_.begin(), ports_.end(), p.name) == ports_.end())
                ports_.push_back(p.name);
    window_.SetPortNames(ports_);
    window_.SetPortSel(-1);
}

// Removal rebuilds the list too: emptying it would hide ports that are present.
void CZintraCore::OnDeviceChange(bool arrival) {
    const std::string chosen = window_.GetPortSel() >= 0 ? window_.GetDlgItemText(IDC_Z_PORT) : "";
    FillPortList();
    if (arrival || chosen.empty()) return;
    const auto it = std::find(ports_.begin(), ports_.end(), chosen);
    if (it != ports_.end()) window_.SetPortSel(static_cast<int>(it - ports_.begin()));
}

void CZintraCore::OnOpenClose() {
    if (IsOpen()) {
        CloseLink();
        return;
    }
    if (window_.GetPortSel() < 0) {
        env_.prompts->MessageBox(kZintraNoPort);
        return;
    }
    const int baud = BaudFromText(window_.GetDlgItemText(IDC_Z_BAUD));
    if (baud <= kMaxRefusedBaud) {
        env_.prompts->MessageBox(kZintraBadBaud);
        return;
    }
    const int port = ParseComName(window_.GetDlgItemText(IDC_Z_PORT));
    if (!link_->Open(port, baud)) {
        env_.prompts->MessageBoxDetail(kZintraOpenFailed, link_->OpenError().message());
        return;
    }
    window_.SetDlgItemText(IDC_Z_OPEN, Tr(kZintraClose));
    window_.SetDlgItemText(IDC_Z_HINT, "");  // what the last link left there is its own
    window_.EnableDlgItem(IDC_Z_PORT, false);
    WriteSetting(kKeyPort, port);
    WriteSetting(kKeyBaud, baud);
    // A new link has no log yet: a tick kept from the last link must not claim one.
    for (const ZintraLogBox& box : kZintraLogBoxes) {
        window_.CheckDlgButton(box.id, false);
        window_.EnableDlgItem(box.id, true);
    }
}

void CZintraCore::CloseLink() {
    link_->Close();
    // The overrun hint belongs to the link that dropped the bytes.
    window_.SetDlgItemText(IDC_Z_HINT, "");
    shownOverrun_ = 0;
    window_.SetDlgItemText(IDC_Z_OPEN, Tr(kZintraOpen));
    window_.EnableDlgItem(IDC_Z_PORT, true);
    window_.EnableDlgItem(IDC_Z_SAVE_DATA, false);
    window_.EnableDlgItem(IDC_Z_SAVE_PROTOCOL, false);
}

// A cancelled save prompt leaves the log closed, and its box says so: a ticked box over no log
// would promise a record that is not being written.
void CZintraCore::OnLogBox(int kind) {
    const bool open = Model().ToggleLog(kind, *env_.prompts);
    window_.CheckDlgButton(kind == kProtocolLog ? IDC_Z_SAVE_PROTOCOL : IDC_Z_SAVE_DATA, open);
}

void CZintraCore::OnFilterBox(bool on) { Model().SetFilterOn(on); }

void CZintraCore::OnAutoClearBox(bool on) { Model().SetAutoClear(on); }

void CZintraCore::OnStripClick() {
    Model().OnListClick(SelectedAddr());
    Flush();
}

void CZintraCore::OnStripKey(int vk) { Model().OnListKey(vk, SelectedAddr()); }

int CZintraCore::SelectedAddr() const {
    const int row = window_.SelectedStripRow();
    return row >= 0 && row < static_cast<int>(strip_.size()) ? strip_[static_cast<size_t>(row)].addr
                                                             : -1;
}

void CZintraCore::OnTimer() {
    Model().OnTimer();
    Flush();
    // A box runs its own event loop, in which the tick must go on: the boxes come up from an
    // event of their own.
    if (!reports_.empty() && !reportsPosted_) {
        reportsPosted_ = true;
        window_.PostReports();
    }
    // Bytes the link had to drop because frame handling fell too far behind: rare, but the
    // user should know the logs have a gap.
    const std::uint64_t lost = link_->OverrunBytes();
    if (lost != 0 && lost != shownOverrun_ && link_->IsOpen()) {
        shownOverrun_ = lost;
        window_.SetDlgItemText(IDC_Z_HINT, OverrunText(lost));
    }
}

bool CZintraCore::TimerNeeded() const {
    return IsOpen() || !strip_.empty() || !reports_.empty() || reportsPosted_;
}

void CZintraCore::ShowReports() {
    reportsPosted_ = false;
    auto reports = std::exchange(reports_, {});
    for (const auto& [text, detail] : reports) env_.prompts->MessageBoxDetail(text, detail);
}

// Told on the next tick, as every message of the dialog is.
void CZintraCore::WriteSetting(const char* key, int value) {
    const Status st =
        WritePrivateProfileString(kSection, key, std::to_string(value), env_.settingsPath);
    if (st || settingsFailureTold_) return;
    settingsFailureTold_ = true;
    Report(kMsgSettingsNotSaved, st.message());
}

void CZintraCore::Report(std::string text, std::string detail) {
    reports_.emplace_back(std::move(text), std::move(detail));
}

void CZintraCore::Flush() {
    link_->Take(batch_);
    ApplyStrip();
    ApplyWave();
    if (batch_.show) {
        window_.SetDlgItemText(IDC_Z_WAVE_GROUP, Tr(batch_.caption));
        for (size_t row = 0; row < strip_.size(); ++row)
            if (strip_[row].addr == batch_.showAddr) window_.SelectStripItem(static_cast<int>(row));
    }
    detailsOwed_ = detailsOwed_ || batch_.details;
    const Tick now = GetTickCount();
    if (detailsOwed_ && (batch_.show || !detailsSetAt_ || now - *detailsSetAt_ >= kDetailsMs)) {
        ApplyDetails();
        detailsOwed_ = false;
        detailsSetAt_ = now;
    }
    ApplyNotices();
}

// Brings the strip to the batch's order (icons only ever join at the end, so the survivors keep
// theirs), then sets only the texts and pictures that changed.
void CZintraCore::ApplyStrip() {
    if (!batch_.stripChanged) return;
    const std::vector<PendingItem>& strip = batch_.strip;
    if (batch_.orderChanged) {
        for (int row = static_cast<int>(strip_.size()) - 1; row >= 0; --row) {
            const std::uint32_t serial = strip_[static_cast<size_t>(row)].serial;
            if (std::none_of(strip.begin(), strip.end(),
                             [serial](const PendingItem& p) { return p.serial == serial; })) {
                window_.DeleteStripItem(row);
                strip_.erase(strip_.begin() + row);
            }
        }
    }
    for (size_t i = 0; i < strip.size(); ++i) {
        const PendingItem& p = strip[i];
        const int row = static_cast<int>(i);
        if (i >= strip_.size() || strip_[i].serial != p.serial) {
            DeviceItem shown = p.item;
            std::snprintf(shown.text, sizeof shown.text, "%s", Tr(p.item.text));
            shown.image = std::clamp(p.item.image, 0, kDeviceImageCount - 1);
            window_.InsertStripItem(row, shown);
            strip_.insert(strip_.begin() + row, ShownItem{p.serial, p.item.addr});
            continue;
        }
        if (p.textChanged) window_.SetStripText(row, Tr(p.item.text));
        if (p.imageChanged)
            window_.SetStripImage(row, std::clamp(p.item.image, 0, kDeviceImageCount - 1));
    }
}

// Each field is set only when its text changed: a set redraws the field.
void CZintraCore::ApplyDetails() {
    const auto set = [this](int id, const char* text, auto& shown) {
        if (std::strcmp(text, shown) == 0) return;
        std::snprintf(shown, sizeof shown, "%s", text);
        window_.SetDlgItemText(id, text);
    };
    const DeviceDetails& f = batch_.fields;
    set(IDC_Z_ADDR, f.addr, shownFields_.addr);
    set(IDC_Z_INTERVAL, f.interval, shownFields_.interval);
    set(IDC_Z_RATE, f.rateText, shownFields_.rateText);
    set(IDC_Z_GAIN, f.gain, shownFields_.gain);
    set(IDC_Z_BATTERY, f.battery, shownFields_.battery);
}

// Failed logs and a lost link: the controls change now, the user is told on the next tick.
void CZintraCore::ApplyNotices() {
    for (int kind : {kDataLog, kProtocolLog}) {
        if (!batch_.logFailed[static_cast<size_t>(kind)]) continue;
        const bool protocol = kind == kProtocolLog;
        window_.CheckDlgButton(protocol ? IDC_Z_SAVE_PROTOCOL : IDC_Z_SAVE_DATA, false);
        Report(protocol ? kZintraProtocolLogFailed : kZintraDataLogFailed,
               batch_.logFailure[static_cast<size_t>(kind)].message());
    }
    // The link owner keeps only a loss of the link that is still open.
    if (batch_.lost) {
        const bool logging = Model().IsLogOpen(kDataLog) || Model().IsLogOpen(kProtocolLog);
        CloseLink();
        if (logging) window_.SetDlgItemText(IDC_Z_HINT, Tr(kZintraLogsStopped));
        Report(kZintraPortLost, batch_.lostReason.message());
    }
}

// The wave view schedules its own repaint for every change it is given.
void CZintraCore::ApplyWave() {
    const int n = static_cast<int>(batch_.wave.size());
    if (batch_.waveReplaced) {
        wave_.Clear();
        wave_.SetSamples(batch_.wave.data(), n);
    } else if (n > 0) {
        wave_.AddSamples(batch_.wave.data(), n);
    }
}

void CZintraCore::ShutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    link_->Close();
    Model().SetWaveFilter(nullptr);
    filter_.Release();
}

}  // namespace orv
