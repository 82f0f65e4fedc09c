#pragma once
// CDrawWaveWndWin32 for Windows: the live wave panel as a Win32 child window painted with GDI, over
// the same WaveSweep rules as the Qt view.
//
// Threads: the window lives on the dialog's thread, which alone paints, resizes and destroys
// it. AddSamples may run on any thread (zintra's manager thread); every other operation too.
// The feed's mutex guards the sweep; a paint copies what it draws under it and draws outside it.
// A change on another thread only posts a wake-up to the window.
//
// Scale: the sweep lays out, measures and damages in the design's pixels (96 dots per inch,
// where its lines, texts and samples were placed); the window converts to its own pixels when it
// invalidates and paints, so at 200 % everything is twice as large and sits where it sat.
//
// Cost: damage is gathered (a column range and a few text rectangles, nothing allocated) and
// handed to the window system at most every 33 ms, so a burst of samples costs one paint; GDI
// clips each paint to what was invalidated, and segments far from it are not drawn at all.
#include <array>

#include "ui/dialog_scale.h"
#include "ui/win32/win32.h"
#include "wave/refresh_pace.h"
#include "wave/wave_feed.h"

namespace orv {

class CDrawWaveWndWin32 {
  public:
    explicit CDrawWaveWndWin32(WaveLayout layout);
    ~CDrawWaveWndWin32();
    CDrawWaveWndWin32(const CDrawWaveWndWin32&) = delete;
    CDrawWaveWndWin32& operator=(const CDrawWaveWndWin32&) = delete;

    // Device pixels for one of the design; before Create.
    void SetPixelScale(const UiScale& scale) { scale_ = scale; }
    // Creates the visible child window id on rect (client coordinates of parent).
    bool Create(HWND parent, const RECT& rect, int id);
    HWND Hwnd() const { return hwnd_; }

    void AddSample(WaveSample v) { AddSamples(&v, 1); }
    void AddSamples(const WaveSample* v, int count);
    void SetSamples(const WaveSample* samples, int count);
    void Clear();
    void SetScale(float x, float y);
    void SetFrozen(bool on);
    void SetPulseRate(int value);
    void SetAmplitude(int value);
    void SetHrv(const HrvText& text);

    // A copy of the current state (figures, held samples, text rectangles).
    WaveSweep Snapshot() const;

  private:
    // The window class, registered once per process.
    static void Register();
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    // After a change: asks for a flush when the feed says so (from another thread, by a posted
    // message).
    void AskFlush(bool ask);
    // Hands the gathered damage over now, or arms the timer for when the pace allows. GUI thread.
    void ScheduleFlush();
    void FlushPending();
    void OnPaint();
    void DrawWave(HDC dc, const RECT& paint);
    void DrawText(HDC dc, const WaveText& text);
    HPEN PenFor(WaveColor color);
    RECT ToDevice(const WaveRect& r) const;

    HWND hwnd_ = nullptr;
    DWORD guiThread_ = 0;
    UiScale scale_;
    CWaveFeed feed_;           // any thread
    bool timerArmed_ = false;  // GUI thread only, like everything below
    RefreshPace pace_;
    WavePicture picture_;
    std::array<POINT, WaveSweep::kMaxPoints * 2> run_{};
    std::array<wchar_t, 64> textBuf_{};
    HFONT font_ = nullptr;
    std::array<HPEN, 4> pens_{};  // white, red, blue, green
};

}  // namespace orv
