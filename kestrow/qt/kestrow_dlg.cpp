#include "kestrow/qt/kestrow_dlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSocketNotifier>

#include "kestrow/control_ids.h"
#include "kestrow/kestrow_layout.h"
#include "kestrow/qt/kestrow_pictures.h"
#include "kestrow/qt/updown.h"
#include "platform/texts.h"
#include "ui/qt/dialog_font.h"
#include "ui/qt/dialog_template.h"
#include "ui/qt/draw_wave_wnd.h"

namespace orv {
namespace {

// Every text reaches the dialog here, so every one is shown in the user's language.
QString Q(std::string_view text) {
    text = Tr(text);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CKestrowDlg::CKestrowDlg(ICommPort& port, IPrompts& prompts, KestrowPaths paths, QWidget* parent)
    : CMainDialog(kKestrowAbout, parent),
      port_(port),
      core_(KestrowParts{*this, *this, port, prompts, std::move(paths)}),
      robustRate_(Q(kMenuRobustRate)) {
    // The pulse demo's frame has a title, a system menu and a close box, but neither a minimise
    // nor a maximise box (the wireless demo's has a minimise box).
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setFont(SongFont(kDialogFontPixels));
    setWindowTitle(Q(kTemplateCaption));
    setWindowIcon(KestrowIcon());
    BuildControls();
    // The wave view covers the placeholder frame; a size change once shown insets it by 2 pixels.
    wave_ = new CDrawWaveWnd(WaveLayout::Pulse, this);
    wave_->setObjectName(QString::number(IDC_WAVE_VIEW));
    PlaceWaveView(0);
    wave_->show();
    Connect();
    core_.OnInitDialog();
    timer_.setInterval(50);
    SyncTimer();
}

CKestrowDlg::~CKestrowDlg() {
    core_.OnDestroy();
    timer_.stop();
    readPace_.stop();
    notifier_.reset();
}

void CKestrowDlg::BuildControls() {
    const DialogBaseUnits base = MeasureDialogBaseUnits(font());
    setFixedSize(DialogRectToPixels({0, 0, kDialogWidthDu, kDialogHeightDu}, base).size());
    QLabel* banner = nullptr;
    // Pictures, the banner and the spins are ours; everything else is a standard control.
    auto make = [&banner](const ControlEntry& c, QWidget* parent, QSize px) -> QWidget* {
        if (c.kind == ControlKind::Picture) {
            auto* pic = new QLabel(parent);
            pic->setAlignment(Qt::AlignCenter);
            pic->setPixmap(QPixmap::fromImage(c.id == IDC_WRIST_PIC ? WristPicture(px)
                                                                    : FingerClipPicture(px)));
            return pic;
        }
        if (c.kind != ControlKind::Custom) return nullptr;
        if (c.id != 0) return new CUpDown(parent);
        banner = new QLabel(parent);
        banner->setPixmap(QPixmap::fromImage(BannerPicture()));
        return banner;
    };
    items_ = BuildDialogControls(this, KestrowControls(), base, make);
    // The banner keeps its 330 x 50 pixels at the lower left, whatever the font's size.
    const int margin = banner->x();
    banner->setGeometry(
        QRect(QPoint(margin, height() - kBannerSize.height() - margin), kBannerSize));
    static_cast<QLabel*>(items_[IDC_INSTRUCTIONS])->setWordWrap(true);
    SetTextColor(items_[IDC_HINT], QColor(0, 0, 255));
    SetTextColor(items_[IDC_INSTRUCTIONS], QColor(255, 0, 0));
}

void CKestrowDlg::Connect() {
    auto button = [this](int id, void (CKestrowCore::*handler)()) {
        connect(static_cast<QAbstractButton*>(items_[id]), &QAbstractButton::clicked, this,
                [this, handler] {
                    (core_.*handler)();
                    SyncNotifier();
                    SyncTimer();
                });
    };
    button(IDC_OPEN, &CKestrowCore::OnOpenClose);
    button(IDC_SERIAL_BTN, &CKestrowCore::OnSerialNo);
    button(IDC_START, &CKestrowCore::OnStart);
    button(IDC_STOP, &CKestrowCore::OnStop);
    button(IDC_RECORD, &CKestrowCore::OnRecord);
    connect(static_cast<QPushButton*>(items_[IDC_EXIT]), &QPushButton::clicked, this,
            [this] { EndDialog(); });
    for (int id : {IDC_BAUD, IDC_PORT, IDC_DEVICE, IDC_RATE}) {
        connect(static_cast<QComboBox*>(items_[id]), &QComboBox::activated, this, [this, id] {
            core_.OnSelChange(id);
            SyncTimer();
        });
    }
    static_cast<CUpDown*>(items_[IDC_GAIN_SPIN])->onDelta = [this](int d) {
        core_.OnGainSpin(d);
        SyncTimer();
    };
    static_cast<CUpDown*>(items_[IDC_BASELINE_SPIN])->onDelta = [this](int d) {
        core_.OnBaselineSpin(d);
        SyncTimer();
    };
    robustRate_.setCheckable(true);
    connect(&robustRate_, &QAction::triggered, this, [this](bool on) { core_.OnRobustRate(on); });
    connect(&timer_, &QTimer::timeout, this, [this] {
        core_.OnTimer();
        // The tick may read, and so find the port gone and close it.
        SyncNotifier();
        SyncTimer();
    });
    readPace_.setSingleShot(true);
    readPace_.setTimerType(Qt::PreciseTimer);
    connect(&readPace_, &QTimer::timeout, this, [this] {
        if (notifier_) notifier_->setEnabled(true);
    });
}

void CKestrowDlg::SyncNotifier() {
    const int fd = port_.Notify().Fd();
    if (notifier_ && notifier_->socket() == fd) return;
    notifier_.reset();
    if (fd < 0) return;
    readPace_.stop();
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnPortReadable(); });
}

void CKestrowDlg::OnPortReadable() {
    const int pauseMs = core_.OnCommEvent();
    SyncNotifier();
    SyncTimer();
    if (!notifier_ || pauseMs < 0) return;
    notifier_->setEnabled(false);
    readPace_.start(pauseMs);
}

void CKestrowDlg::SyncTimer() {
    if (manualTicks_) return;
    if (!core_.TimerNeeded())
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start();
}

void CKestrowDlg::EndDialog() {
    core_.OnDestroy();
    manualTicks_ = true;  // nothing ticks once the dialog ends
    timer_.stop();
    readPace_.stop();
    SyncNotifier();
    QDialog::done(0);
}

void CKestrowDlg::closeEvent(QCloseEvent* event) {
    EndDialog();
    event->accept();
}

void CKestrowDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Qt sends the first resize while showing the dialog; the view keeps covering the whole
    // placeholder then and is inset only by a later size change.
    if (isVisible()) PlaceWaveView(2);
}

void CKestrowDlg::AddMenuItems(QMenu& menu) {
    // The core may have been told otherwise since the menu was last shown (kestrow-headless).
    robustRate_.setChecked(core_.RobustRateChosen());
    menu.addAction(&robustRate_);
}

void CKestrowDlg::PlaceWaveView(int inset) {
    if (!wave_) return;
    const QWidget* frame = Item(IDC_WAVE_FRAME);
    const QRect r = frame ? frame->geometry() : rect();
    wave_->setGeometry(r.adjusted(inset, inset, -inset, -inset));
    wave_->update();
}

QWidget* CKestrowDlg::Item(int id) const {
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

bool CKestrowDlg::IsDlgButtonChecked(int id) const {
    const auto* box = qobject_cast<const QAbstractButton*>(Item(id));
    return box && box->isChecked();
}

void CKestrowDlg::CheckDlgButton(int id, bool checked) {
    if (auto* box = qobject_cast<QAbstractButton*>(Item(id))) box->setChecked(checked);
}

void CKestrowDlg::SetDlgItemText(int id, std::string_view text) {
    QWidget* w = Item(id);
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(Q(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(Q(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(Q(text));
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setEditText(Q(text));
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(Q(text));
}

std::string CKestrowDlg::GetDlgItemText(int id) const {
    const QWidget* w = Item(id);
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (auto* edit = qobject_cast<const QLineEdit*>(w))
        text = edit->text();
    else if (auto* combo = qobject_cast<const QComboBox*>(w))
        text = combo->currentText();
    else if (auto* group = qobject_cast<const QGroupBox*>(w))
        text = group->title();
    return text.toStdString();
}

void CKestrowDlg::ShowDlgItem(int id, bool show) {
    if (QWidget* w = Item(id)) w->setVisible(show);
}

bool CKestrowDlg::IsDlgItemVisible(int id) const {
    const QWidget* w = Item(id);
    return w && w->isVisible();
}

void CKestrowDlg::EnableDlgItem(int id, bool enable) {
    if (QWidget* w = Item(id)) w->setEnabled(enable);
}

int CKestrowDlg::GetCurSel(int id) const {
    const auto* combo = qobject_cast<const QComboBox*>(Item(id));
    return combo ? combo->currentIndex() : -1;
}

int CKestrowDlg::GetCount(int id) const {
    const auto* combo = qobject_cast<const QComboBox*>(Item(id));
    return combo ? combo->count() : 0;
}

void CKestrowDlg::SetCurSel(int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(Item(id));
    if (!combo) return;
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void CKestrowDlg::SetSpinRange(int id, int lower, int upper) {
    if (auto* spin = dynamic_cast<CUpDown*>(Item(id))) spin->SetRange(lower, upper);
}

void CKestrowDlg::SetWindowText(std::string_view caption) { setWindowTitle(Q(caption)); }

void CKestrowDlg::SetFrozen(int flag) { wave_->SetFrozen(flag); }
void CKestrowDlg::SetSamples(const WaveSample* samples, int count) {
    wave_->SetSamples(samples, count);
}
void CKestrowDlg::SetPulseRate(int rate) { wave_->SetPulseRate(rate); }
void CKestrowDlg::SetAmplitude(int amplitude) { wave_->SetAmplitude(amplitude); }
void CKestrowDlg::AddSamples(const WaveSample* v, int count) { wave_->AddSamples(v, count); }
void CKestrowDlg::SetScale(float x, float y) { wave_->SetScale(x, y); }

}  // namespace orv
