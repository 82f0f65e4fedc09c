#pragma once
// Beat times to a fraction of a sample, and what the signal did between two beats. The robust
// estimate's detector finds each beat on its band-passed wave, where the filter has moved and
// smoothed the peak; the time kept here is the peak of the wave itself: the highest point of the
// 3-sample median near the detected peak (found on a 5-point average, so noise does not pick a
// neighbour), refined by a least-squares parabola through the samples within 20 ms of it.
// Beside that it watches for stretches that make an interval meaningless: samples at 0 (no
// signal), at the top of the range (clipped) or standing at one value (flat).
// Fixed memory, nothing allocated per sample; one thread.
#include <array>
#include <cstdint>

#include "pulse/estimate/beat_detector.h"
#include "pulse/hrv/beat_flag.h"

namespace orv {

class CBeatTimer {
  public:
    // rateHz: samples a second, 50..760; topSample: the highest value the sensor sends (255 for
    // 8-bit samples, 511 for 16-bit ones), where the wave clips.
    CBeatTimer(int rateHz, int topSample);

    // Takes the next sample; true when it completed a beat, then LastPeak() and LastSignal().
    bool Add(int sample);

    // The last beat's peak in samples from the first one (0-based), with its fraction.
    double LastPeak() const { return lastPeak_; }
    // The worst stretch between the last two beats (or around them): Dropout, Flat, Clipped, or
    // Normal when the signal was whole.
    BeatFlag LastSignal() const { return lastSignal_; }
    std::int64_t Samples() const { return detector_.Samples(); }
    int RateHz() const { return detector_.RateHz(); }

  private:
    static constexpr int kRing = 2048;  // 2.7 s at 760 samples/s: more than a beat comes late
    static constexpr int kStretches = 16;
    struct Stretch {
        std::int64_t first = 0, last = -1;
        BeatFlag flag = BeatFlag::Normal;
    };
    double Wave(std::int64_t i) const { return wave_[static_cast<size_t>(i & (kRing - 1))]; }
    double Smoothed(std::int64_t i) const;
    double Refine(std::int64_t top) const;
    double Vertex(std::int64_t centre) const;
    // The stretch a run of length samples at value makes: Clipped, Dropout, Flat or Normal.
    BeatFlag RunFlag(int value, std::int64_t length) const;
    void TrackRun(int sample);
    BeatFlag SignalBetween(double from, double to) const;

    CBeatDetector detector_;
    int top_;
    int before_, after_;  // the wave's peak is sought this many samples around the detected one
    int smooth_, fit_;    // half-widths of the locating average and of the parabola
    int dropoutRun_;      // samples at 0 that make a dropout (0.25 s)
    int flatRun_;         // samples at one other value that make a flat stretch (1 s)
    int margin_;          // a stretch this close to either beat spoils the interval (0.1 s)
    std::array<double, kRing> wave_{};  // the 3-sample median, aligned with the detector's index
    int held_[2] = {0, 0};
    std::int64_t count_ = 0;
    int runValue_ = -1;
    std::int64_t runFirst_ = 0;
    std::array<Stretch, kStretches> stretches_{};
    int stretchCount_ = 0;  // stored so far; the ring keeps the newest kStretches
    double lastPeak_ = -1;
    BeatFlag lastSignal_ = BeatFlag::Normal;
};

}  // namespace orv
