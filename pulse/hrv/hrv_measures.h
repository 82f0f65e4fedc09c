#pragma once
// Heart-rate variability from the normal-to-normal (NN) intervals of a stretch of beats: mean NN
// and mean rate, SDNN, RMSSD, pNN50, the Poincare plot's SD1 and SD2, and over two minutes or
// more the LF (0.04-0.15 Hz) and HF (0.15-0.4 Hz) power of the Lomb-Scargle periodogram of the
// uneven NN series, which needs no resampling. Flagged intervals are left out, never replaced:
// successive differences are taken only between two normal intervals that follow each other.
// A stretch is trusted, and its figures shown, only when at most a fifth of its intervals are
// flagged and its normal intervals cover at least four fifths of its time.
// Plain functions and fixed buffers; one thread.
#include <cstdint>
#include <vector>

#include "pulse/hrv/beat_flag.h"

namespace orv {

inline constexpr double kHrvDefaultWindowS = 60;
inline constexpr double kHrvStandardWindowS = 300;
inline constexpr double kHrvSpectralMinS = 120;  // LF and HF need two minutes
inline constexpr double kHrvMinTrusted = 0.8;
inline constexpr int kHrvMinNn = 10;

struct HrvFigures {
    double startS = 0, endS = 0;  // the stretch [startS, endS)
    int intervals = 0;            // intervals ending in it, whatever their flag
    int nn = 0;                   // of them, normal
    int successive = 0;           // pairs of successive normal intervals
    double flaggedShare = 0;      // (intervals - nn) / intervals; 1 with none
    double coveredShare = 0;      // the normal intervals' time over the stretch's, at most 1
    bool trusted = false;
    double meanNnMs = 0, meanHrBpm = 0, sdnnMs = 0, rmssdMs = 0, pnn50Pct = 0;
    double sd1Ms = 0, sd2Ms = 0;
    bool spectral = false;    // trusted and long enough for LF and HF
    int spectralWindows = 0;  // stretches the band powers are the mean of (1 for one stretch)
    double lfMs2 = 0, hfMs2 = 0, lfHf = 0;
};

// The figures of the beats of [startS, endS) among n beats in time order (others are ignored).
HrvFigures HrvOf(const HrvBeat* beats, int n, double startS, double endS);

// The LF and HF power (ms^2) of NN intervals values[i] at times[i] (seconds), by the
// Lomb-Scargle periodogram, scaled so that its integral is the series' variance.
void BandPowers(const double* times, const double* values, int n, double& lf, double& hf);

// The beats of the last windowS seconds, for a stretch's figures at any time: live, or tile by
// tile over a recording. The buffer is sized once for the fastest heart.
class CHrvWindow {
  public:
    explicit CHrvWindow(double windowS = kHrvDefaultWindowS);
    void Add(const HrvBeat& beat);
    // The figures of [endS - windowS, endS).
    HrvFigures Figures(double endS) const;
    // Forgets the beats before startS.
    void DropBefore(double startS);
    double WindowS() const { return windowS_; }

  private:
    double windowS_;
    std::vector<HrvBeat> beats_;  // in time order; never grows past its first capacity
};

// Takes the figures of each window, in order.
class IHrvSink {
  public:
    virtual ~IHrvSink() = default;
    virtual void OnWindow(const HrvFigures& figures) = 0;
};

// A recording cut into windows [0, w), [w, 2w), ...: each window's figures are handed on once a
// beat after it arrives, the rest by Finish.
class CHrvTiles : public IBeatSink {
  public:
    CHrvTiles(double windowS, IHrvSink& sink) : window_(windowS), sink_(sink) {}
    void OnBeat(const HrvBeat& beat) override;
    // The recording ended at endS: every whole window up to there is handed on.
    void Finish(double endS);

  private:
    void CloseBefore(double timeS);

    CHrvWindow window_;
    IHrvSink& sink_;
    double end_ = window_.WindowS();  // end of the window being filled
};

// The figures of a whole recording of any length in fixed memory: the time-domain measures over
// every normal interval, LF and HF as the mean of its trusted five-minute windows.
class CHrvSummary : public IBeatSink, IHrvSink {
  public:
    CHrvSummary() : tiles_(kHrvStandardWindowS, *this) {}
    void OnBeat(const HrvBeat& beat) override;
    // The figures of [0, endS).
    HrvFigures Figures(double endS);

  private:
    void OnWindow(const HrvFigures& w) override;

    CHrvTiles tiles_;
    bool finished_ = false;
    int intervals_ = 0, nn_ = 0, successive_ = 0, over50_ = 0;
    double nnSum_ = 0, nnMean_ = 0, nnM2_ = 0;  // Welford's running mean and squared deviations
    double dMean_ = 0, dM2_ = 0, dSquares_ = 0;
    double previousNn_ = 0;  // 0: the interval before was not normal
    int spectralWindows_ = 0;
    double lfSum_ = 0, hfSum_ = 0;
};

}  // namespace orv
