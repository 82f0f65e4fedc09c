#pragma once
// Beat-to-beat intervals with a chosen mean, SDNN and RMSSD. The series is a sum, beat by beat,
// of the mean, a sine at the breathing rate (respiratory sinus arrhythmia), sines at 0.1 Hz (the
// blood-pressure waves) and at 0.02 Hz (slow drift), and white noise. Each sine advances by its
// frequency times the mean interval per beat, so over a long run its share of the variance is
// A^2/2 and of the mean squared successive difference A^2 (1 - cos step); the noise's are s^2
// and 2 s^2. SolveRrModel fixes the split between the parts and solves their sizes from the two
// asked figures.
// Plain logic, no I/O; one thread.
#include <cstdint>
#include <random>
#include <string>

namespace orv {

struct RrModelParts {
    double meanMs = 0;                            // 0: no model, the intervals follow the rate
    double rsaMs = 0;                             // amplitude of the sine at the breathing rate
    double lfMs = 0;                              // amplitude of the 0.1 Hz sine
    double vlfMs = 0;                             // amplitude of the 0.02 Hz sine
    double noiseMs = 0;                           // standard deviation of the white noise
    double rsaStep = 0, lfStep = 0, vlfStep = 0;  // phase advance per beat, radians

    bool Active() const { return meanMs > 0; }
    // What a long run of these parts gives.
    double Sdnn() const;
    double Rmssd() const;
};

// The parts for a mean rate, SDNN and RMSSD (ms) and a breathing rate (breaths per minute).
// The fast part (a quarter of its variance noise, the rest the breathing sine) and the slow part
// (the 0.1 Hz and 0.02 Hz sines in equal shares) take what the two figures need. False, with
// the range of RMSSD this SDNN can have at this rate and breathing, when they cannot be met;
// SDNN is at most a fifth of the mean interval, so an interval never comes near zero; the rate is
// 20 bpm or more and the breathing under half the rate.
bool SolveRrModel(double bpm, double sdnnMs, double rmssdMs, double breathsPerMinute,
                  RrModelParts& parts, std::string& error);

class CRrModel {
  public:
    CRrModel(const RrModelParts& parts, std::uint32_t seed);
    // The next interval in ms.
    double NextMs();

  private:
    RrModelParts parts_;
    std::mt19937 rng_;
    std::normal_distribution<double> noise_{0.0, 1.0};
    double rsaPhase_, lfPhase_, vlfPhase_;
};

}  // namespace orv
