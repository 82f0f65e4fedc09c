#include "zintra/qt/zintra_dlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "platform/texts.h"
#include "ui/qt/dialog_font.h"
#include "ui/qt/dialog_template.h"
#include "ui/qt/draw_wave_wnd.h"
#include "zintra/qt/zintra_pictures.h"
#include "zintra/zintra_layout.h"

namespace orv {
namespace {

constexpr int kAddrRole = Qt::UserRole;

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

}  // namespace

CZintraDlg::CZintraDlg(ZintraEnvironment env, QWidget* parent)
    : CMainDialog(kZintraAbout, parent),
      watchDevices_(env.watchDevices),
      core_(*this, *this, std::move(env)) {
    setFont(SongFont(kZintraFontPixels));
    setWindowTitle(Q(kZintraCaption));
    setWindowIcon(ZintraIcon());
    BuildControls();
    wave_ = new CDrawWaveWnd(WaveLayout::Wireless, this);
    wave_->setObjectName(QString::number(IDC_Z_WAVE_VIEW));
    PlaceWaveView(0);
    wave_->show();
    DeviceList().clear();
    core_.OnInitDialog();
    if (watchDevices_) StartDeviceWatch();
    Connect();
    timer_.start(CZintraCore::kTickMs);
}

CZintraDlg::~CZintraDlg() { ShutDown(); }

void CZintraDlg::BuildControls() {
    const DialogBaseUnits base = MeasureDialogBaseUnits(font());
    setFixedSize(DialogRectToPixels({0, 0, kZintraWidthDu, kZintraHeightDu}, base).size());
    items_ = CDialogItems(
        BuildDialogControls(this, ZintraControls(), base,
                            [](const ControlEntry& c, QWidget* parent, QSize px) -> QWidget* {
                                if (c.kind != ControlKind::Picture) return nullptr;
                                auto* logo = new QLabel(parent);
                                logo->setPixmap(QPixmap::fromImage(ZintraLogo(px)));
                                return logo;
                            }));
    items_.SetTextColours(kZintraTextColours);
    QListWidget& list = DeviceList();
    list.setIconSize(kSensorImageSize);
    // Drawn once: an item refreshed by a frame then gets the same icon, which the list takes as
    // no change.
    for (int i = 0; i < kDeviceImageCount; ++i)
        icons_[static_cast<size_t>(i)] =
            QIcon(QPixmap::fromImage(SensorImage(static_cast<SensorPicture>(i))));
    list.setSpacing(2);
    list.installEventFilter(this);
}

void CZintraDlg::Connect() {
    auto clicked = [this](int id, auto handler) {
        connect(static_cast<QAbstractButton*>(Item(id)), &QAbstractButton::clicked, this, handler);
    };
    for (const ZintraButton& b : kZintraButtons) clicked(b.id, [this, b] { (core_.*b.handler)(); });
    clicked(IDC_Z_EXIT, [this] { EndDialog(); });
    for (const ZintraCheckBox& b : kZintraCheckBoxes)
        clicked(b.id, [this, b](bool on) { (core_.*b.handler)(on); });
    for (const ZintraLogBox& b : kZintraLogBoxes)
        clicked(b.id, [this, b] { core_.OnLogBox(b.kind); });
    connect(&DeviceList(), &QListWidget::itemClicked, this, [this] { core_.OnStripClick(); });
    connect(&timer_, &QTimer::timeout, this, [this] { core_.OnTimer(); });
}

void CZintraDlg::StartDeviceWatch() {
    if (!monitor_.Start()) return;
    monitorNotifier_ = std::make_unique<CWaitableNotifier>(monitor_.Events(), [this] {
        for (const DeviceEvent& e : monitor_.TakeEvents()) OnDeviceChange(e.kind);
    });
}

QWidget* CZintraDlg::Item(int id) const { return items_.Item(id); }

QListWidget& CZintraDlg::DeviceList() const {
    return *static_cast<QListWidget*>(Item(IDC_Z_DEVICE_LIST));
}

QComboBox* CZintraDlg::Combo(int id) const { return static_cast<QComboBox*>(Item(id)); }

bool CZintraDlg::eventFilter(QObject* watched, QEvent* event) {
    // The strip's own key handling moves its selection after the model has chosen the device.
    if (watched == &DeviceList() && event->type() == QEvent::KeyPress) {
        if (const int vk = VirtualKey(*static_cast<QKeyEvent*>(event))) {
            core_.OnStripKey(vk);
            // Shown at once too, once the strip has handled the key itself.
            QTimer::singleShot(0, this, [this] { core_.Flush(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CZintraDlg::SetDlgItemText(int id, std::string_view text) { items_.SetText(id, text); }

std::string CZintraDlg::GetDlgItemText(int id) const { return items_.Text(id); }

void CZintraDlg::EnableDlgItem(int id, bool enable) {
    if (QWidget* w = Item(id)) w->setEnabled(enable);
}

void CZintraDlg::CheckDlgButton(int id, bool checked) {
    if (auto* box = qobject_cast<QCheckBox*>(Item(id))) box->setChecked(checked);
}

void CZintraDlg::SetPortNames(const std::vector<std::string>& names) {
    QComboBox* ports = Combo(IDC_Z_PORT);
    ports->clear();
    for (const std::string& name : names) ports->addItem(QString::fromStdString(name));
}

int CZintraDlg::GetPortSel() const { return Combo(IDC_Z_PORT)->currentIndex(); }

void CZintraDlg::SetPortSel(int index) {
    QComboBox* ports = Combo(IDC_Z_PORT);
    ports->setCurrentIndex(index >= 0 && index < ports->count() ? index : -1);
}

void CZintraDlg::InsertStripItem(int row, const DeviceItem& item) {
    auto* li =
        new QListWidgetItem(icons_[static_cast<size_t>(item.image)], QString::fromUtf8(item.text));
    li->setData(kAddrRole, item.addr);
    li->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    DeviceList().insertItem(row, li);
}

void CZintraDlg::DeleteStripItem(int row) { delete DeviceList().item(row); }

void CZintraDlg::SetStripText(int row, std::string_view text) {
    DeviceList().item(row)->setText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void CZintraDlg::SetStripImage(int row, int image) {
    DeviceList().item(row)->setIcon(icons_[static_cast<size_t>(image)]);
}

void CZintraDlg::SelectStripItem(int row) { DeviceList().setCurrentRow(row); }

int CZintraDlg::SelectedStripRow() const {
    const QList<QListWidgetItem*> selected = DeviceList().selectedItems();
    return selected.isEmpty() ? -1 : DeviceList().row(selected.front());
}

// A box runs its own event loop, in which the timer must go on ticking.
void CZintraDlg::PostReports() {
    QTimer::singleShot(0, this, [this] { core_.ShowReports(); });
}

void CZintraDlg::AddSamples(const WaveSample* v, int n) { wave_->AddSamples(v, n); }
void CZintraDlg::Clear() { wave_->Clear(); }
void CZintraDlg::SetSamples(const WaveSample* samples, int n) { wave_->SetSamples(samples, n); }

void CZintraDlg::ShutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    core_.ShutDown();
    timer_.stop();
    monitorNotifier_.reset();
    monitor_.Stop();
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
    if (isVisible()) PlaceWaveView(kWaveViewInsetPx);
}

void CZintraDlg::PlaceWaveView(int inset) {
    const QWidget* frame = Item(IDC_Z_WAVE_FRAME);
    const QRect r = frame ? frame->geometry() : rect();
    wave_->setGeometry(r.adjusted(inset, inset, -inset, -inset));
    wave_->update();
}

}  // namespace orv
