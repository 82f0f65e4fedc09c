/*
 * Shows the wave panel as a child window, keeping the data in feed_ and doing the GDI work here. A
 * change goes into feed_, whose answer tells AskFlush whether the screen must follow;
 * ScheduleFlush spaces the flushes with pace_ and one timer, and FlushPending invalidates the
 * damaged parts. WM_PAINT then has feed_ fill picture_ and draws only what touches the invalid
 * area. The feed works in design pixels and GDI in device pixels, with scale_ between them. Timer,
 * pace and painting belong to the thread that called Create.
 */
#include "ui/win32/wave_wnd_win32.h"

#include <algorithm>

namespace orv {
namespace {

constexpr wchar_t kClassName[] = L"OrvDrawWaveWnd";
constexpr UINT kFlushMessage = WM_APP + 1;  // a change on another thread wants a flush
constexpr UINT_PTR kFlushTimer = 1;
// A segment is drawn when it reaches this many columns either side of the repainted area, so
// the ends of a partial stretch fall outside what is shown.
constexpr int kSegmentMargin = 2;

COLORREF Ref(WaveColor c) { return RGB(c.r, c.g, c.b); }

}  // namespace

// Rounds outward, so a scaled rectangle never loses an edge pixel: at a scale of 1.5, left 3
// becomes 4 (from 4.5) and right 5 becomes 8 (from 7.5).
RECT CDrawWaveWndWin32::ToDevice(const WaveRect& r) const {
    return RECT{scale_.ToDeviceFloor(r.left), scale_.ToDeviceFloor(r.top),
                scale_.ToDeviceCeil(r.right), scale_.ToDeviceCeil(r.bottom)};
}

void CDrawWaveWndWin32::Register() {
    // The static initialiser runs once, so further panels do not register the class again.
    static const bool done = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &CDrawWaveWndWin32::WndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = kClassName;
        // No background brush: the paint fills the panel itself.
        return RegisterClassExW(&wc) != 0;
    }();
    (void)done;
}

CDrawWaveWndWin32::CDrawWaveWndWin32(WaveLayout layout) : feed_(layout) {
    // picture_ is refilled at each paint; reserving here spares the paints from growing the
    // vectors while the contents stay within these sizes.
    picture_.wave.reserve(WaveSweep::kMaxPoints * 2);
    picture_.texts.reserve(kWaveTextSlots);
    picture_.levels.reserve(4);
}

CDrawWaveWndWin32::~CDrawWaveWndWin32() {
    // The window goes first: its last messages still run through Handle and need the members, and
    // a paint needs the pens and the font deleted below.
    if (hwnd_) DestroyWindow(hwnd_);
    for (HPEN pen : pens_)
        if (pen) DeleteObject(pen);
    if (font_) DeleteObject(font_);
}

bool CDrawWaveWndWin32::Create(HWND parent, const RECT& r, int id) {
    Register();
    // Stored before the window exists, since AskFlush compares against it as soon as hwnd_ is set.
    guiThread_ = GetCurrentThreadId();
    const int line = scale_.Px(1);
    // The order is fixed by PenFor: 0 white, 1 red, 2 blue, 3 green.
    pens_ = {CreatePen(PS_SOLID, line, Ref(kWaveWhite)), CreatePen(PS_SOLID, line, Ref(kWaveRed)),
             CreatePen(PS_SOLID, line, Ref(kWaveBlue)), CreatePen(PS_SOLID, line, Ref(kWaveGreen))};
    // 16-pixel bold "宋体" with the GB2312 character set, at the dialog's scale.
    font_ = CreateFontW(-scale_.Px(16), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, GB2312_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, L"\u5b8b\u4f53");
    hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r.left,
                            r.top, r.right - r.left, r.bottom - r.top, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), this);
    // Above the placeholder frame and the group box it lies in, which come first in the template.
    if (hwnd_) SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return hwnd_ != nullptr;
}

LRESULT CALLBACK CDrawWaveWndWin32::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self =
            static_cast<CDrawWaveWndWin32*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // Set before CreateWindowExW returns, because WM_CREATE and WM_SIZE arrive during that
        // call and Handle uses hwnd_.
        self->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<CDrawWaveWndWin32*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->Handle(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CDrawWaveWndWin32::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            feed_.OnCreate();
            return 0;
        case WM_SIZE:
            // The feed gets the panel's size in design pixels, so the sweep does not depend on the
            // screen's resolution.
            feed_.OnSize(scale_.ToDesign(LOWORD(lp)), scale_.ToDesign(HIWORD(lp)));
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint fills the whole panel
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_TIMER:
            if (wp == kFlushTimer) {
                // A Windows timer repeats until it is killed; this one is meant to fire once for
                // each ScheduleFlush.
                KillTimer(hwnd_, kFlushTimer);
                timerArmed_ = false;
                FlushPending();
            }
            return 0;
        case kFlushMessage:
            ScheduleFlush();
            return 0;
        case WM_DESTROY:
            feed_.OnDestroy();
            break;
        case WM_NCDESTROY:
            SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            hwnd_ = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

// On another thread the request is only posted, so that timerArmed_, pace_ and the timer are
// touched by the window's own thread alone.
void CDrawWaveWndWin32::AskFlush(bool ask) {
    if (!ask || !hwnd_) return;
    if (GetCurrentThreadId() == guiThread_)
        ScheduleFlush();
    else
        PostMessageW(hwnd_, kFlushMessage, 0, 0);
}

void CDrawWaveWndWin32::ScheduleFlush() {
    // The flush already on its way will take all damage gathered until then, so many quick changes
    // cost one repaint.
    if (timerArmed_) return;
    const int wait = pace_.WaitMs(RefreshPace::Clock::now());
    if (wait == 0) {
        FlushPending();
        return;
    }
    timerArmed_ = SetTimer(hwnd_, kFlushTimer, static_cast<UINT>(wait), nullptr) != 0;
    // If no timer could be set, flushing at once keeps the change from waiting for a later one.
    if (!timerArmed_) FlushPending();
}

void CDrawWaveWndWin32::FlushPending() {
    const GatheredDamage now = feed_.TakeDamage();
    pace_.Flushed(RefreshPace::Clock::now());
    // Total damage makes the strip and the areas irrelevant. FALSE skips the background erase, as
    // the paint fills its area itself.
    if (now.all) {
        InvalidateRect(hwnd_, nullptr, FALSE);
        return;
    }
    RECT device{};
    GetClientRect(hwnd_, &device);
    // Rounded up so that a partly covered last column still counts: 301 device pixels at a scale
    // of 1.5 are 200.67, taken as 201.
    const WaveRect client{0, 0, scale_.ToDesignCeil(device.right),
                          scale_.ToDesignCeil(device.bottom)};
    if (now.stripRight > now.stripLeft) {
        // The wave's rectangle, whose right edge may lie far past the client area (a new sweep).
        const WaveRect strip{
            std::max(client.left, now.stripLeft), std::max(client.top, now.stripTop),
            std::min(client.right, now.stripRight), std::min(client.bottom, now.stripBottom)};
        if (!strip.IsEmpty()) {
            const RECT r = ToDevice(strip);
            InvalidateRect(hwnd_, &r, FALSE);
        }
    }
    for (int i = 0; i < now.areaCount; ++i) {
        const RECT area = ToDevice(now.areas[static_cast<size_t>(i)]);
        InvalidateRect(hwnd_, &area, FALSE);
    }
}

// As in the setters below, the feed stores the change and its result says whether the panel needs
// a flush.
void CDrawWaveWndWin32::AddSamples(const WaveSample* v, int count) {
    AskFlush(feed_.AddSamples(v, count));
}

void CDrawWaveWndWin32::SetSamples(const WaveSample* samples, int count) {
    AskFlush(feed_.SetSamples(samples, count));
}

void CDrawWaveWndWin32::Clear() { feed_.Clear(); }
void CDrawWaveWndWin32::SetScale(float x, float y) { AskFlush(feed_.SetScale(x, y)); }
void CDrawWaveWndWin32::SetFrozen(bool on) { AskFlush(feed_.SetFrozen(on)); }
void CDrawWaveWndWin32::SetPulseRate(int value) { AskFlush(feed_.SetPulseRate(value)); }
void CDrawWaveWndWin32::SetAmplitude(int value) { AskFlush(feed_.SetAmplitude(value)); }
void CDrawWaveWndWin32::SetHrv(const HrvText& text) { AskFlush(feed_.SetHrv(text)); }
WaveSweep CDrawWaveWndWin32::Snapshot() const { return feed_.Snapshot(); }

HPEN CDrawWaveWndWin32::PenFor(WaveColor color) {
    if (color == kWaveRed) return pens_[1];
    if (color == kWaveBlue) return pens_[2];
    if (color == kWaveGreen) return pens_[3];
    // Any colour other than red, blue or green is drawn in white.
    return pens_[0];
}

// GDI clips the drawing to the invalid region; lines and segments are only sent for the
// columns of its bounding box, so a strip paint costs a few segments, not the whole wave.
void CDrawWaveWndWin32::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client{};
    GetClientRect(hwnd_, &client);
    // Fills the reused picture_ with all there is to draw, so the code below works from one
    // finished description of the panel.
    feed_.Paint(WaveRect{0, 0, scale_.ToDesign(client.right), scale_.ToDesign(client.bottom)},
                picture_);
    const RECT& area = ps.rcPaint;
    SetROP2(dc, R2_COPYPEN);
    SetBkColor(dc, Ref(kWaveBlack));
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HGDIOBJ oldPen = SelectObject(dc, pens_[0]);
    // Level lines end at the repainted area or at the picture's right edge, whichever comes first.
    const int right = std::min<int>(area.right, scale_.ToDevice(picture_.client.right));
    const auto drawLevel = [&](const WaveLevelLine& line) {
        SelectObject(dc, PenFor(line.color));
        MoveToEx(dc, area.left, scale_.ToDevice(line.y), nullptr);
        LineTo(dc, right, scale_.ToDevice(line.y));
    };
    // Drawing order decides what lies on top: level lines, then the wave, then the lowest line,
    // and the texts last.
    for (const WaveLevelLine& line : picture_.levels) drawLevel(line);
    SelectObject(dc, pens_[0]);
    DrawWave(dc, area);
    if (picture_.showLowest) drawLevel(picture_.lowest);
    HGDIOBJ oldFont = SelectObject(dc, font_);
    const COLORREF oldColor = SetTextColor(dc, Ref(kWaveWhite));
    SetBkMode(dc, OPAQUE);
    for (const WaveText& text : picture_.texts) {
        RECT r = ToDevice(text.rect), meet{};
        if (IntersectRect(&meet, &r, &area)) DrawText(dc, text);
    }
    // The DC gets its earlier objects back before EndPaint, so that our pens and font are no
    // longer selected and can be deleted later.
    SetTextColor(dc, oldColor);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    EndPaint(hwnd_, &ps);
}

// Sends the visible stretches of the wave as polylines. Consecutive segments that meet the
// repainted columns are gathered in run_; a moveTo vertex or a segment outside ends the run.
void CDrawWaveWndWin32::DrawWave(HDC dc, const RECT& paint) {
    // The repainted columns in the sweep's pixels.
    const int left = scale_.ToDesignFloor(paint.left), right = scale_.ToDesignCeil(paint.right);
    const auto meets = [left, right](int from, int to) {
        // For columns 100 to 110 a segment counts if it ends at 98 or later and starts at 112 or
        // earlier.
        return to >= left - kSegmentMargin && from <= right + kSegmentMargin;
    };
    int n = 0;
    const auto device = [this](const WaveVertex& v) {
        return POINT{scale_.ToDevice(v.x), scale_.ToDevice(v.y)};
    };
    const auto drawRun = [&] {
        // A line needs two points, so an empty run draws nothing; n is reset in either case.
        if (n > 1) Polyline(dc, run_.data(), n);
        n = 0;
    };
    const WaveVertex* previous = nullptr;
    for (const WaveVertex& v : picture_.wave) {
        if (!v.moveTo && previous != nullptr &&
            meets(std::min(previous->x, v.x), std::max(previous->x, v.x))) {
            // A new run begins with the segment's starting point; later segments add only their
            // end.
            if (n == 0) run_[static_cast<size_t>(n++)] = device(*previous);
            run_[static_cast<size_t>(n++)] = device(v);
        } else {
            drawRun();
        }
        // Updated for skipped vertices too, so the next segment starts from its true neighbour.
        previous = &v;
    }
    drawRun();
}

// One line at the top left of its rectangle, clipped to it, on the opaque black background.
void CDrawWaveWndWin32::DrawText(HDC dc, const WaveText& text) {
    // The result is 0 for an empty text and for one that does not fit textBuf_, and no characters
    // are drawn then.
    const int len =
        MultiByteToWideChar(CP_UTF8, 0, text.text.data(), static_cast<int>(text.text.size()),
                            textBuf_.data(), static_cast<int>(textBuf_.size()));
    // The background mode is opaque, so the text's own cells are filled black.
    const RECT r = ToDevice(text.rect);
    ExtTextOutW(dc, r.left, r.top, ETO_CLIPPED, &r, textBuf_.data(),
                static_cast<UINT>(std::max(len, 0)), nullptr);
}

}  // namespace orv
