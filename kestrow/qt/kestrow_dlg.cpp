/*
 * Carries events from Qt widgets to the core's handlers, and the core's view calls back to the
 * widgets, which are looked up by resource id. Events that may open or close the port or change
 * the need for ticks are followed by bringing the socket notifier and the timer in line with the
 * core. Construction builds the controls and the wave view and connects the signals before the
 * core's start-up runs, since that may already push state into them.
 */
#include "kestrow/qt/kestrow_dlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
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

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The core gets this dialog as both its control view and its wave view. items_ and wave_ are
// declared before core_, so they are already initialised, though still empty, when it is
// constructed.
CKestrowDlg::CKestrowDlg(ICommPort& port, IPrompts& prompts, KestrowPaths paths, QWidget* parent)
    : CMainDialog(kKestrowAbout, parent),
      port_(port),
      core_(KestrowParts{*this, *this, port, prompts, std::move(paths)}),
      robustRate_(Q(CKestrowCore::RobustRateItemText())),
      hrv_(Q(CKestrowCore::HrvItemText())) {
    // The pulse demo's frame has a title, a system menu and a close box, but neither a minimise
    // nor a maximise box (the wireless demo's has a minimise box).
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    // The font must be set before BuildControls, which measures the dialog units from it.
    setFont(SongFont(kDialogFontPixels));
    setWindowIcon(KestrowIcon());
    BuildControls();
    // The wave view covers the placeholder frame; a size change once shown insets it by 2 pixels.
    wave_ = new CDrawWaveWnd(WaveLayout::Pulse, this);
    wave_->setObjectName(QString::number(IDC_WAVE_VIEW));
    PlaceWaveView(0);
    wave_->show();
    Connect();
    core_.OnInitDialog();
    timer_.setInterval(CKestrowCore::kTickMs);
    SyncTimer();
}

CKestrowDlg::~CKestrowDlg() {
    // The core ends while the child widgets still exist, because Qt deletes them only in the base
    // class destructor. After EndDialog this is a second OnDestroy call.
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
        // nullptr leaves the control to the builder. Among the Custom entries only the banner has
        // id 0; one with an id becomes a spin.
        if (c.kind != ControlKind::Custom) return nullptr;
        if (c.id != 0) return new CUpDown(parent);
        banner = new QLabel(parent);
        banner->setPixmap(QPixmap::fromImage(BannerPicture()));
        return banner;
    };
    items_ = CDialogItems(BuildDialogControls(this, KestrowControls(), base, make));
    // The banner keeps its 330 x 50 pixels at the lower left, whatever the font's size.
    const int margin = banner->x();
    // The banner's left offset also serves as its bottom margin: in a dialog 500 pixels high, a
    // margin of 10 puts its top at 500 - 50 - 10 = 440.
    banner->setGeometry(
        QRect(QPoint(margin, height() - kBannerSize.height() - margin), kBannerSize));
    static_cast<QLabel*>(Item(IDC_INSTRUCTIONS))->setWordWrap(true);
    items_.SetTextColours(kKestrowTextColours);
}

void CKestrowDlg::Connect() {
    // Anything the user does may open or close the port or give the timer work.
    const auto after = [this] {
        SyncNotifier();
        SyncTimer();
    };
    // The tables pair control ids with core member functions. The casts are unchecked, so each id
    // must name a control of the matching kind in the layout. Qt emits clicked for the user's
    // action but not for setChecked, so a state pushed by CheckDlgButton does not come back as an
    // event.
    for (const KestrowButton& b : kKestrowButtons) {
        connect(static_cast<QAbstractButton*>(Item(b.id)), &QAbstractButton::clicked, this,
                [this, b, after] {
                    (core_.*b.handler)();
                    after();
                });
    }
    for (const KestrowCheckBox& b : kKestrowCheckBoxes) {
        connect(static_cast<QAbstractButton*>(Item(b.id)), &QAbstractButton::clicked, this,
                [this, b, after](bool checked) {
                    (core_.*b.handler)(checked);
                    after();
                });
    }
    connect(static_cast<QPushButton*>(Item(IDC_EXIT)), &QPushButton::clicked, this,
            [this] { EndDialog(); });
    for (int id : kKestrowLists) {
        // activated reports only the user's choice, so SetCurSel does not call the core back
        // through it.
        connect(static_cast<QComboBox*>(Item(id)), &QComboBox::activated, this,
                [this, id, after](int index) {
                    core_.OnSelChange(id, index);
                    after();
                });
    }
    // Unlike activated, this signal also fires when the program changes the edit text, so the core
    // may hear its own change here.
    connect(static_cast<QComboBox*>(Item(IDC_BAUD)), &QComboBox::editTextChanged, this,
            [this](const QString& text) { core_.OnBaudText(text.toStdString()); });
    for (const KestrowSpin& s : kKestrowSpins) {
        static_cast<CUpDown*>(Item(s.id))->onDelta = [this, s, after](int d) {
            (core_.*s.handler)(d);
            after();
        };
    }
    robustRate_.setCheckable(true);
    connect(&robustRate_, &QAction::triggered, this, [this](bool on) { core_.OnRobustRate(on); });
    hrv_.setCheckable(true);
    connect(&hrv_, &QAction::triggered, this, [this](bool on) { core_.OnHrv(on); });
    connect(&timer_, &QTimer::timeout, this, [this] {
        core_.OnTimer();
        // The tick may read, and so find the port gone and close it.
        SyncNotifier();
        SyncTimer();
    });
    readPace_.setSingleShot(true);
    readPace_.setTimerType(Qt::PreciseTimer);
    connect(&readPace_, &QTimer::timeout, this, [this] {
        // The port may have closed during the pause, leaving no notifier to switch on.
        if (notifier_) notifier_->setEnabled(true);
    });
}

void CKestrowDlg::SyncNotifier() {
    const int fd = port_.Notify().Fd();
    // An unchanged descriptor keeps its notifier, and with it a running read pause.
    if (notifier_ && notifier_->socket() == fd) return;
    notifier_.reset();
    if (fd < 0) return;
    // A pause left from the former descriptor is dropped; the new notifier starts enabled.
    readPace_.stop();
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnPortReadable(); });
}

void CKestrowDlg::OnPortReadable() {
    // The notifier fires again as long as bytes wait, so switching it off for the pause lets them
    // gather instead of causing a read for every few. A negative pause leaves it on.
    const int pauseMs = core_.OnCommEvent();
    // The read may have closed the port, so the notifier is synchronised before it is tested and
    // used below.
    SyncNotifier();
    SyncTimer();
    if (!notifier_ || pauseMs < 0) return;
    notifier_->setEnabled(false);
    readPace_.start(pauseMs);
}

void CKestrowDlg::SyncTimer() {
    if (manualTicks_) return;
    // Starting an active QTimer restarts its interval, so frequent port events would keep putting
    // the tick off; hence only a stopped timer is started.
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
    // If OnDestroy closed the port, this drops the notifier on its descriptor.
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
    if (isVisible()) PlaceWaveView(kWaveViewInsetPx);
}

void CKestrowDlg::AddMenuItems(QMenu& menu) {
    // The core may have been told otherwise since the menu was last shown (kestrow-headless).
    robustRate_.setChecked(core_.RobustRateChosen());
    menu.addAction(&robustRate_);
    hrv_.setChecked(core_.HrvChosen());
    menu.addAction(&hrv_);
}

void CKestrowDlg::PlaceWaveView(int inset) {
    if (!wave_) return;
    const QWidget* frame = Item(IDC_WAVE_FRAME);
    // Frame and wave view share the dialog's coordinates. An inset of 2 turns a 200 x 100 frame
    // into a 196 x 96 view; without a frame the whole dialog area is used.
    const QRect r = frame ? frame->geometry() : rect();
    wave_->setGeometry(r.adjusted(inset, inset, -inset, -inset));
    wave_->update();
}

void CKestrowDlg::CheckDlgButton(int id, bool checked) {
    if (auto* box = qobject_cast<QAbstractButton*>(Item(id))) box->setChecked(checked);
}

void CKestrowDlg::ShowDlgItem(int id, bool show) {
    if (QWidget* w = Item(id)) w->setVisible(show);
}

void CKestrowDlg::EnableDlgItem(int id, bool enable) {
    if (QWidget* w = Item(id)) w->setEnabled(enable);
}

void CKestrowDlg::SetCurSel(int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(Item(id));
    if (!combo) return;
    // In a list of three entries, 0 to 2 select, while 3 or -1 clears the selection.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void CKestrowDlg::SetSpinRange(int id, int lower, int upper) {
    // CUpDown has no Q_OBJECT macro, so qobject_cast cannot be used for it.
    if (auto* spin = dynamic_cast<CUpDown*>(Item(id))) spin->SetRange(lower, upper);
}

void CKestrowDlg::SetWindowText(std::string_view caption) { setWindowTitle(Q(caption)); }

// These forwards use wave_ unchecked, so the core may push to the wave view only after the
// constructor has created it.
void CKestrowDlg::SetFrozen(bool frozen) { wave_->SetFrozen(frozen); }
void CKestrowDlg::SetSamples(const WaveSample* samples, int count) {
    wave_->SetSamples(samples, count);
}
void CKestrowDlg::SetPulseRate(int rate) { wave_->SetPulseRate(rate); }
void CKestrowDlg::SetAmplitude(int amplitude) { wave_->SetAmplitude(amplitude); }
void CKestrowDlg::AddSamples(const WaveSample* v, int count) { wave_->AddSamples(v, count); }
void CKestrowDlg::SetScale(float x, float y) { wave_->SetScale(x, y); }
void CKestrowDlg::SetHrv(const HrvText& text) { wave_->SetHrv(text); }

}  // namespace orv
