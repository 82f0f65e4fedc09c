#include "wireless/app/zintra_dlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/profile.h"
#include "ui/qt/dialog_font.h"
#include "ui/qt/dialog_template.h"
#include "ui/texts.h"
#include "wave/draw_wave_wnd.h"
#include "wireless/app/zintra_layout.h"
#include "wireless/app/zintra_pictures.h"

namespace orv {
namespace {

constexpr const char* kSection = "Main";
constexpr const char* kKeyPort = "CommPort";
constexpr const char* kKeyBaud = "CommBaud";
constexpr int kAddrRole = Qt::UserRole;
// Which insertion an icon came from: a sensor cleared and heard again gets a new icon.
constexpr int kSerialRole = Qt::UserRole + 1;

QString Q(const char* text) { return QString::fromUtf8(Tr(text)); }

// The strip's key as the list's virtual-key code, by what the key means: Qt's codes for
// characters (0x21 is "!") are not virtual-key codes (0x21 is Page Up). Keys that move no
// selection still show the selected item's device (item 0's when none is selected); 0 for the
// keys the dialog itself takes (focus moves, Enter, Escape), which a list inside a dialog never
// sees.
int VirtualKey(const QKeyEvent& e) {
    switch (e.key()) {
        case Qt::Key_PageUp:
            return kVkPageUp;
        case Qt::Key_PageDown:
            return kVkPageDown;
        case Qt::Key_End:
            return kVkEnd;
        case Qt::Key_Home:
            return kVkHome;
        case Qt::Key_Left:
            return kVkLeft;
        case Qt::Key_Up:
            return kVkUp;
        case Qt::Key_Right:
            return kVkRight;
        case Qt::Key_Down:
            return kVkDown;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return 0;
        default:
            return kVkOther;
    }
}

// The text of a baud box as a signed decimal number, 0 when it is none.
int BaudFromText(const QString& text) { return std::atoi(text.trimmed().toUtf8().constData()); }

}  // namespace

CZintraDlg::CZintraDlg(ZintraEnvironment env, QWidget* parent)
    : CDemoDialog(kZintraAbout, parent), env_(std::move(env)) {
    setFont(SongFont(kZintraFontPixels));
    setWindowTitle(Q(kZintraCaption));
    setWindowIcon(ZintraIcon());
    BuildControls();
    wave_ = new CDrawWaveWnd(WaveLayout::Wireless, this);
    wave_->setObjectName(QString::number(IDC_Z_WAVE_VIEW));
    PlaceWaveView(0);
    wave_->show();
    static_cast<QLabel*>(Item(IDC_Z_HINT))->clear();

    storedPort_ = GetPrivateProfileInt(kSection, kKeyPort, 1, env_.settingsPath);
    const int baud = GetPrivateProfileInt(kSection, kKeyBaud, 115200, env_.settingsPath);
    Combo(IDC_Z_BAUD)->setEditText(QString::number(baud));
    DeviceList().clear();
    FillPortList();
    // The port last opened is chosen again when it is there; otherwise nothing is chosen.
    const int stored = Combo(IDC_Z_PORT)->findText(QString("COM%1").arg(storedPort_));
    Combo(IDC_Z_PORT)->setCurrentIndex(stored);
    if (env_.watchDevices) StartDeviceWatch();
    Connect();
    timer_.start(kTickMs);
    if (!env_.filterDir.empty() && filter_.Bind(env_.filterDir))
        Model().SetWaveFilter(filter_.pfnWaveFilter);
    Item(IDC_Z_SAVE_DATA)->setEnabled(false);
    Item(IDC_Z_SAVE_PROTOCOL)->setEnabled(false);
}

CZintraDlg::~CZintraDlg() { ShutDown(); }

void CZintraDlg::BuildControls() {
    const DialogBaseUnits base = MeasureDialogBaseUnits(font());
    setFixedSize(DialogRectToPixels({0, 0, kZintraWidthDu, kZintraHeightDu}, base).size());
    items_ = BuildDialogControls(this, ZintraControls(), base,
                                 [](const ControlSpec& c, QWidget* parent, QSize px) -> QWidget* {
                                     if (c.kind != ControlKind::Picture) return nullptr;
                                     auto* logo = new QLabel(parent);
                                     logo->setPixmap(QPixmap::fromImage(ZintraLogo(px)));
                                     return logo;
                                 });
    SetTextColor(Item(IDC_Z_HINT), QColor(0, 0, 255));
    SetTextColor(Item(IDC_Z_INSTRUCTIONS), QColor(255, 0, 0));
    QListWidget& list = DeviceList();
    list.setIconSize(kSensorImageSize);
    // Drawn once: an item refreshed by a frame then gets the same icon, which the list takes as
    // no change.
    for (int i = 0; i < 3; ++i)
        icons_[static_cast<size_t>(i)] =
            QIcon(QPixmap::fromImage(SensorImage(static_cast<SensorPicture>(i))));
    list.setSpacing(2);
    list.installEventFilter(this);
}

void CZintraDlg::Connect() {
    auto clicked = [this](int id, auto handler) {
        connect(static_cast<QAbstractButton*>(Item(id)), &QAbstractButton::clicked, this, handler);
    };
    clicked(IDC_Z_OPEN, [this] { OnOpenClose(); });
    clicked(IDC_Z_EXIT, [this] { EndDialog(); });
    clicked(IDC_Z_FILTER, [this](bool on) { Model().SetFilterOn(on); });
    clicked(IDC_Z_AUTO_CLEAR, [this](bool on) { Model().SetAutoClear(on); });
    clicked(IDC_Z_SAVE_DATA, [this] { OnLogBox(kDataLog); });
    clicked(IDC_Z_SAVE_PROTOCOL, [this] { OnLogBox(kProtocolLog); });
    connect(&DeviceList(), &QListWidget::itemClicked, this, [this] {
        Model().OnListClick(SelectedItemAddr());
        FlushPending();  // the user's own action shows at once, not on the next tick
    });
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

void CZintraDlg::StartDeviceWatch() {
    if (!monitor_.Start()) return;
    monitorNotifier_ = std::make_unique<CWaitableNotifier>(monitor_.Events(), [this] {
        for (const DeviceEvent& e : monitor_.TakeEvents()) OnDeviceChange(e.kind);
    });
}

QWidget* CZintraDlg::Item(int id) const {
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

QListWidget& CZintraDlg::DeviceList() const {
    return *static_cast<QListWidget*>(Item(IDC_Z_DEVICE_LIST));
}

QComboBox* CZintraDlg::Combo(int id) const { return static_cast<QComboBox*>(Item(id)); }

void CZintraDlg::FillPortList() {
    QComboBox* ports = Combo(IDC_Z_PORT);
    ports->clear();
    for (const ComPort& p : env_.listPorts()) ports->addItem(QString::fromStdString(p.name));
    ports->setCurrentIndex(-1);
}

// Arrival refills the list with nothing chosen. Removal rebuilds it too, keeping the chosen
// port while it is still there: emptying it would hide ports that are present.
void CZintraDlg::OnDeviceChange(DeviceEvent::Kind kind) {
    if (kind == DeviceEvent::Kind::Arrival) {
        FillPortList();
        return;
    }
    QComboBox* ports = Combo(IDC_Z_PORT);
    const QString chosen = ports->currentIndex() >= 0 ? ports->currentText() : QString();
    FillPortList();
    if (!chosen.isEmpty()) ports->setCurrentIndex(ports->findText(chosen));
}

void CZintraDlg::OnOpenClose() {
    if (IsOpen()) {
        CloseLink();
        return;
    }
    QComboBox* ports = Combo(IDC_Z_PORT);
    if (ports->currentIndex() < 0) {
        env_.prompts->MessageBox(kZintraNoPort);
        return;
    }
    const int baud = BaudFromText(Combo(IDC_Z_BAUD)->currentText());
    if (baud <= 1200) {
        env_.prompts->MessageBox(kZintraBadBaud);
        return;
    }
    const int port = std::atoi(ports->currentText().mid(3).toUtf8().constData());
    if (!link_.Open(port, baud)) {
        env_.prompts->MessageBoxDetail(kZintraOpenFailed, link_.OpenError().message());
        return;
    }
    static_cast<QPushButton*>(Item(IDC_Z_OPEN))->setText(Q(kZintraClose));
    ports->setEnabled(false);
    storedPort_ = port;
    WritePrivateProfileString(kSection, kKeyPort, std::to_string(port), env_.settingsPath);
    WritePrivateProfileString(kSection, kKeyBaud, std::to_string(baud), env_.settingsPath);
    Item(IDC_Z_SAVE_DATA)->setEnabled(true);
    Item(IDC_Z_SAVE_PROTOCOL)->setEnabled(true);
}

void CZintraDlg::CloseLink() {
    link_.Close();
    // The overrun hint belongs to the link that dropped the bytes.
    static_cast<QLabel*>(Item(IDC_Z_HINT))->clear();
    static_cast<QPushButton*>(Item(IDC_Z_OPEN))->setText(Q(kZintraOpen));
    Combo(IDC_Z_PORT)->setEnabled(true);
    Item(IDC_Z_SAVE_DATA)->setEnabled(false);
    Item(IDC_Z_SAVE_PROTOCOL)->setEnabled(false);
}

void CZintraDlg::OnLogBox(int kind) { Model().ToggleLog(kind, *env_.prompts); }

// Everything the GUI thread does on its own happens here, at the screen's pace: the model's
// periodic work, the latest state taken from the link, then the boxes it asked for.
void CZintraDlg::OnTimer() {
    Model().OnTimer();
    FlushPending();
    // A box runs its own event loop, in which this timer must go on ticking: the boxes come
    // up from an event of their own, not inside this tick.
    if (!reports_.empty() && !reportsPosted_) {
        reportsPosted_ = true;
        QTimer::singleShot(0, this, [this] {
            reportsPosted_ = false;
            auto reports = std::exchange(reports_, {});
            for (const auto& [text, detail] : reports) env_.prompts->MessageBoxDetail(text, detail);
        });
    }
    // Bytes the link had to drop because frame handling fell too far behind: rare, but the
    // user should know the logs have a gap.
    const std::uint64_t lost = link_.OverrunBytes();
    if (lost != 0 && link_.IsOpen()) {
        static_cast<QLabel*>(Item(IDC_Z_HINT))->setText(Q(kZintraOverrun).arg(lost));
    }
}

void CZintraDlg::Report(std::string text, std::string detail) {
    reports_.emplace_back(std::move(text), std::move(detail));
}

int CZintraDlg::SelectedItemAddr() const {
    const QList<QListWidgetItem*> selected = DeviceList().selectedItems();
    return selected.isEmpty() ? -1 : selected.front()->data(kAddrRole).toInt();
}

QListWidgetItem* CZintraDlg::FindListItem(int addr) const {
    QListWidget& list = DeviceList();
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->data(kAddrRole).toInt() == addr) return list.item(i);
    return nullptr;
}

bool CZintraDlg::eventFilter(QObject* watched, QEvent* event) {
    // The strip's own key handling moves its selection after the model has chosen the device.
    if (watched == &DeviceList() && event->type() == QEvent::KeyPress) {
        if (const int vk = VirtualKey(*static_cast<QKeyEvent*>(event))) {
            Model().OnListKey(vk, SelectedItemAddr());
            // Shown at once too, once the strip has handled the key itself.
            QTimer::singleShot(0, this, [this] { FlushPending(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// No message box here: a box's event loop would run inside this work (see Report).
void CZintraDlg::FlushPending() {
    link_.Take(batch_);
    ApplyStrip();
    ApplyWave();
    if (batch_.show) {
        static_cast<QGroupBox*>(Item(IDC_Z_WAVE_GROUP))->setTitle(Q(batch_.caption));
        if (QListWidgetItem* li = FindListItem(batch_.showAddr)) DeviceList().setCurrentItem(li);
    }
    if (batch_.details) ApplyDetails();
    ApplyNotices();
}

// Brings the strip to the batch's order (icons only ever join at the end, so the survivors keep
// theirs), then sets only the texts and pictures that changed.
void CZintraDlg::ApplyStrip() {
    if (!batch_.stripChanged) return;
    QListWidget& list = DeviceList();
    const std::vector<PendingItem>& strip = batch_.strip;
    const auto serialOf = [](const QListWidgetItem* li) { return li->data(kSerialRole).toUInt(); };
    if (batch_.orderChanged) {
        for (int i = list.count() - 1; i >= 0; --i) {
            const std::uint32_t serial = serialOf(list.item(i));
            if (std::none_of(strip.begin(), strip.end(),
                             [serial](const PendingItem& p) { return p.serial == serial; }))
                delete list.item(i);
        }
    }
    for (size_t i = 0; i < strip.size(); ++i) {
        const PendingItem& p = strip[i];
        const int row = static_cast<int>(i);
        const QIcon& icon = icons_[static_cast<size_t>(std::clamp(p.item.image, 0, 2))];
        QListWidgetItem* li = list.item(row);
        if (li == nullptr || serialOf(li) != p.serial) {
            li = new QListWidgetItem(icon, Q(p.item.text));
            li->setData(kAddrRole, p.item.addr);
            li->setData(kSerialRole, p.serial);
            li->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
            list.insertItem(row, li);
            continue;
        }
        if (p.textChanged) li->setText(Q(p.item.text));
        if (p.imageChanged) li->setIcon(icon);
    }
}

// Each field is set only when its text changed: a set redraws the field.
void CZintraDlg::ApplyDetails() {
    const auto set = [this](int id, const char* text, auto& shown) {
        if (std::strcmp(text, shown) == 0) return;
        std::snprintf(shown, sizeof shown, "%s", text);
        static_cast<QLineEdit*>(Item(id))->setText(QString::fromUtf8(text));
    };
    const DeviceDetails& f = batch_.fields;
    set(IDC_Z_ADDR, f.addr, shownFields_.addr);
    set(IDC_Z_INTERVAL, f.interval, shownFields_.interval);
    set(IDC_Z_RATE, f.rateText, shownFields_.rateText);
    set(IDC_Z_GAIN, f.gain, shownFields_.gain);
    set(IDC_Z_BATTERY, f.battery, shownFields_.battery);
}

// Failed logs and a lost link: the controls change now, the user is told on the next tick.
void CZintraDlg::ApplyNotices() {
    for (int kind : {kDataLog, kProtocolLog}) {
        if (!batch_.logFailed[static_cast<size_t>(kind)]) continue;
        const bool protocol = kind == kProtocolLog;
        static_cast<QCheckBox*>(Item(protocol ? IDC_Z_SAVE_PROTOCOL : IDC_Z_SAVE_DATA))
            ->setChecked(false);
        Report(protocol ? kZintraProtocolLogFailed : kZintraDataLogFailed,
               batch_.logFailure[static_cast<size_t>(kind)].message());
    }
    // The link owner keeps only a loss of the link that is still open.
    if (batch_.lost) {
        CloseLink();
        Report(kZintraPortLost, batch_.lostReason.message());
    }
}

// The wave view schedules its own repaint for every change it is given.
void CZintraDlg::ApplyWave() {
    const int n = static_cast<int>(batch_.wave.size());
    if (batch_.waveReplaced) {
        wave_->Clear();
        wave_->SetSamples(batch_.wave.data(), n);
    } else if (n > 0) {
        wave_->AddSamples(batch_.wave.data(), n);
    }
}

void CZintraDlg::ShutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    link_.Close();
    timer_.stop();
    monitorNotifier_.reset();
    monitor_.Stop();
    Model().SetWaveFilter(nullptr);
    filter_.Release();
}

void CZintraDlg::EndDialog() {
    ShutDown();
    QDialog::done(0);
}

void CZintraDlg::closeEvent(QCloseEvent* event) {
    ShutDown();
    event->accept();
    QDialog::done(0);
}

void CZintraDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Qt sends the first resize while showing the dialog; the view keeps covering the whole
    // placeholder then and is inset only by a later size change.
    if (isVisible()) PlaceWaveView(2);
}

void CZintraDlg::PlaceWaveView(int inset) {
    const QWidget* frame = Item(IDC_Z_WAVE_FRAME);
    const QRect r = frame ? frame->geometry() : rect();
    wave_->setGeometry(r.adjusted(inset, inset, -inset, -inset));
    wave_->update();
}

}  // namespace orv
