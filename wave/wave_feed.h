#pragma once
// The wave view's state as both windowed views share it: the sweep and the damage gathered since
// the last flush, under one mutex, so that any thread may feed the view while its GUI thread
// paints. Each change says whether the GUI thread must now be asked for a flush (the first
// damage since the last one was taken); a view asks once and takes all that gathered meanwhile.
//
// Threads: every operation is safe on any thread. Painting copies what it draws under the lock
// (Paint) and draws outside it.
#include <mutex>

#include "wave/wave_sweep.h"

namespace orv {

class CWaveFeed {
  public:
    explicit CWaveFeed(WaveLayout layout) : sweep_(layout) {}

    // The sweep's operations; each returns true when a flush must be asked for.
    bool AddSamples(const WaveSample* v, int count) {
        return Modify([&](WaveSweep& s, WaveDamage& d) { s.AddSamples(v, count, d); });
    }
    bool SetSamples(const WaveSample* samples, int count) {
        return Modify([&](WaveSweep& s, WaveDamage& d) { s.SetSamples(samples, count, d); });
    }
    bool SetScale(float x, float y) {
        return Modify([&](WaveSweep& s, WaveDamage& d) { s.SetScale(x, y, d); });
    }
    bool SetFrozen(bool on) {
        return Modify([&](WaveSweep& s, WaveDamage& d) { s.SetFrozen(on, d); });
    }
    bool SetPulseRate(int value) {
        return Modify([&](WaveSweep& s, WaveDamage& d) { s.SetPulseRate(value, d); });
    }
    bool SetAmplitude(int value) {
        return Modify([&](WaveSweep& s, WaveDamage& d) { s.SetAmplitude(value, d); });
    }
    bool SetHrv(const HrvText& text) {
        return Modify([&](WaveSweep& s, WaveDamage& d) { s.SetHrv(text, d); });
    }
    // Empties the sweep; asks for no repaint.
    void Clear();

    // The window's life and size.
    void OnCreate();
    void OnDestroy();
    void OnSize(int clientWidth, int clientHeight = 0);

    // The damage gathered so far, which is then forgotten; the next change asks again.
    GatheredDamage TakeDamage();
    // Fills picture with what the panel shows in client.
    void Paint(const WaveRect& client, WavePicture& picture);
    // A copy of the current state (figures, held samples, text rectangles).
    WaveSweep Snapshot() const;

  private:
    template <class Change>
    bool Modify(Change&& change) {
        std::lock_guard lock(mutex_);
        change(sweep_, pending_);
        if (flushAsked_ || pending_.Empty()) return false;
        flushAsked_ = true;
        return true;
    }

    mutable std::mutex mutex_;
    WaveSweep sweep_;
    GatheredDamage pending_;
    bool flushAsked_ = false;
};

}  // namespace orv
