#include "tools/sensor_sim/rr_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace orv {
namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;
constexpr double kLfHz = 0.1;
constexpr double kVlfHz = 0.02;
constexpr double kFastNoiseShare = 0.25;  // of the fast part's variance
constexpr double kMaxSdnnShare = 0.2;     // of the mean interval
constexpr double kMinBpm = 20.0;          // the 0.1 Hz sine stays under half a turn a beat

double Step(double hz, double meanMs) { return kTurn * hz * meanMs / 1000.0; }

// Mean squared successive difference per unit of variance: 2 (1 - cos step) for a sine, 2 for
// white noise.
double DiffPerVariance(double step) { return 2.0 * (1.0 - std::cos(step)); }

template <class... Args>
std::string Format(const char* format, Args... args) {
    char text[240];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

double RrModelParts::Sdnn() const {
    return std::sqrt((rsaMs * rsaMs + lfMs * lfMs + vlfMs * vlfMs) / 2.0 + noiseMs * noiseMs);
}

double RrModelParts::Rmssd() const {
    return std::sqrt(rsaMs * rsaMs * DiffPerVariance(rsaStep) / 2.0 +
                     lfMs * lfMs * DiffPerVariance(lfStep) / 2.0 +
                     vlfMs * vlfMs * DiffPerVariance(vlfStep) / 2.0 + 2.0 * noiseMs * noiseMs);
}

bool SolveRrModel(double bpm, double sdnnMs, double rmssdMs, double breathsPerMinute,
                  RrModelParts& parts, std::string& error) {
    parts = RrModelParts{};
    parts.meanMs = 60000.0 / bpm;
    parts.rsaStep = Step(breathsPerMinute / 60.0, parts.meanMs);
    parts.lfStep = Step(kLfHz, parts.meanMs);
    parts.vlfStep = Step(kVlfHz, parts.meanMs);
    // A sine that advances by half a turn or more per beat no longer has the variance above.
    if (bpm < kMinBpm || breathsPerMinute >= bpm / 2.0) {
        error = Format(
            "--hrv-sdnn and --hrv-rmssd need a rate of %g bpm or more and breathing "
            "under half the rate (%g bpm, %g breaths a minute)",
            kMinBpm, bpm, breathsPerMinute);
        return false;
    }
    if (sdnnMs > kMaxSdnnShare * parts.meanMs) {
        error =
            Format("--hrv-sdnn %g is more than a fifth of the mean interval (%.0f ms at %g bpm)",
                   sdnnMs, parts.meanMs, bpm);
        return false;
    }
    const double fast =
        kFastNoiseShare * 2.0 + (1.0 - kFastNoiseShare) * DiffPerVariance(parts.rsaStep);
    const double slow = (DiffPerVariance(parts.lfStep) + DiffPerVariance(parts.vlfStep)) / 2.0;
    const double variance = sdnnMs * sdnnMs, diff = rmssdMs * rmssdMs;
    // variance = fastVar + slowVar; diff = fast * fastVar + slow * slowVar.
    const double fastVar = fast > slow ? (diff - slow * variance) / (fast - slow) : -1.0;
    const double slowVar = variance - fastVar;
    if (fastVar < -1e-9 || slowVar < -1e-9) {
        error = Format(
            "--hrv-rmssd %g cannot go with --hrv-sdnn %g at %g bpm and %g breaths a minute: RMSSD "
            "%.1f to %.1f ms can",
            rmssdMs, sdnnMs, bpm, breathsPerMinute, sdnnMs * std::sqrt(slow),
            sdnnMs * std::sqrt(std::max(fast, slow)));
        return false;
    }
    parts.noiseMs = std::sqrt(std::max(0.0, kFastNoiseShare * fastVar));
    parts.rsaMs = std::sqrt(std::max(0.0, 2.0 * (1.0 - kFastNoiseShare) * fastVar));
    parts.lfMs = parts.vlfMs = std::sqrt(std::max(0.0, slowVar));
    return true;
}

CRrModel::CRrModel(const RrModelParts& parts, std::uint32_t seed) : parts_(parts), rng_(seed) {
    // The slow sines start a quarter turn from the breathing one: when the breathing is as slow
    // as one of them, the two stay orthogonal and their variances still add.
    std::uniform_real_distribution<double> phase(0.0, kTurn);
    rsaPhase_ = phase(rng_);
    lfPhase_ = vlfPhase_ = std::fmod(rsaPhase_ + std::numbers::pi / 2.0, kTurn);
}

double CRrModel::NextMs() {
    const double ms = parts_.meanMs + parts_.rsaMs * std::sin(rsaPhase_) +
                      parts_.lfMs * std::sin(lfPhase_) + parts_.vlfMs * std::sin(vlfPhase_) +
                      parts_.noiseMs * noise_(rng_);
    rsaPhase_ = std::fmod(rsaPhase_ + parts_.rsaStep, kTurn);
    lfPhase_ = std::fmod(lfPhase_ + parts_.lfStep, kTurn);
    vlfPhase_ = std::fmod(vlfPhase_ + parts_.vlfStep, kTurn);
    // A guard only: with SDNN at most a fifth of the mean this is about five deviations away.
    return std::max(ms, 0.3 * parts_.meanMs);
}

}  // namespace orv
