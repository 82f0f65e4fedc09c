#pragma once
// Finds the systolic peaks of a pulse wave as it streams in, after Elgendi's method for
// photoplethysmograms: a 3-sample median drops single-sample spikes, a 0.5-8 Hz band-pass removes
// the baseline and the noise, the positive part is squared, and a beat is the highest point of
// each stretch where a short (111 ms) moving average stands above a long (667 ms) one by a small
// fraction of the squared wave's running mean. No beat follows another within 240 ms (250 bpm),
// nor a much smaller one early in the usual interval (a dicrotic wave), nor one under a third of
// the usual height before a beat is overdue (a filter ripple in the long rest of a slow heart).
// Every threshold scales with the wave itself, so 8-bit and 16-bit samples of any amplitude need
// no tuning.
// Fixed memory, nothing allocated per sample; one thread.
#include <array>
#include <cstdint>

namespace orv {

class CBiquad {
  public:
    // Second-order Butterworth sections by the bilinear transform.
    static CBiquad LowPass(double cutoffHz, double rateHz);
    static CBiquad HighPass(double cutoffHz, double rateHz);

    // Starts from rest at input x (no step seen at the first sample).
    void Settle(double x);
    double Step(double x);

  private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

class CBeatDetector {
  public:
    // rateHz: the sensor's sample rate, 50..760 (the sensor offers 200, 250, 400 and 500).
    explicit CBeatDetector(int rateHz = 200);

    // Takes the next sample; returns true when it completes a beat, whose position is then
    // LastBeat(). Beats come out about 0.4 s after their peak, in order.
    bool Add(int sample);

    // Index of the last beat's peak on the band-passed wave, counted in samples from the first
    // sample given (0-based).
    std::int64_t LastBeat() const { return lastBeat_; }
    std::int64_t Samples() const { return count_; }
    int RateHz() const { return rateHz_; }
    // Waves taken for a beat's reflected wave so far, and where the last one peaked: steady
    // behind every beat on some wrists, but now and then a premature beat.
    std::int64_t Echoes() const { return echoes_; }
    std::int64_t LastEcho() const { return lastEcho_; }

  private:
    static constexpr int kRing = 512;  // holds the long average's span up to 760 samples/s
    static int Wrap(std::int64_t i) { return static_cast<int>(i & (kRing - 1)); }
    int Median3(int sample);
    void Resum(std::int64_t centre);
    bool Plausible(std::int64_t top, double value, double rise) const;
    bool EchoLike(std::int64_t top, double rise) const;
    double UsualRise() const;

    int rateHz_;
    int peakSpan_;    // samples of the short average (111 ms)
    int beatSpan_;    // samples of the long average (667 ms)
    int minBlock_;    // a stretch shorter than the short average is noise
    int refractory_;  // no second beat within 240 ms (250 bpm)
    double meanWeight_;

    CBiquad highPass_;
    CBiquad lowPass_;
    int held_[2] = {0, 0};
    std::array<double, kRing> band_{};     // band-passed wave
    std::array<double, kRing> squared_{};  // its positive part, squared
    double sumPeak_ = 0, sumBeat_ = 0, meanSquared_ = 0;
    std::int64_t count_ = 0;

    bool inBlock_ = false;
    std::int64_t blockStart_ = 0, blockTop_ = 0;
    double blockTopValue_ = 0;
    // The lowest band-passed point since the last stretch ended: a candidate's height is its
    // rise from there, so a second wave or a small peak riding on the fall of a beat measures
    // what it adds, not where it stands.
    double trough_ = 0;
    std::int64_t lastBeat_ = -1;
    double lastBeatRise_ = 0;
    std::int64_t echoes_ = 0;
    std::int64_t lastEcho_ = -1;
    bool lastSmall_ = false;  // the last beat was taken only as overdue
    // The last few beats' intervals (samples) and heights (band-passed): their medians are the
    // usual beat, untouched by one artefact.
    struct Recent {
        static constexpr int kRecent = 5;
        std::array<double, kRecent> values{};
        int count = 0, next = 0;
        void Add(double v);
        double Median() const;  // 0 when empty
    };
    Recent intervals_;
    Recent heights_;
    Recent rises_;  // the last few beats' rises from their trough
};

}  // namespace orv
