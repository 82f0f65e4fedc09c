#include "tools/zintra_capture/sensor_hrv.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv {
namespace {

constexpr double kWholeMsShare = 0.02;
constexpr double kFollowShare = 1.0 / 50;  // how fast the time line follows the arrivals
constexpr double kFillMarginS = 0.08;      // a fill this close to a beat may have moved it
constexpr int kTopSample = 255;            // wireless samples are single bytes

// The frame interval of arrivals a[0..n), n >= 2: their span over the frames they stand for.
double LearnedIntervalMs(const std::uint32_t* a, int n) {
    const double span = static_cast<double>(a[n - 1] - a[0]);
    const double mean = std::max(1.0, span / (n - 1));
    // A frame was sent no later than a mean interval before the next one arrived.
    std::array<double, 512> sent{};
    sent[static_cast<size_t>(n - 1)] = span;
    for (int i = n - 2; i >= 0; --i)
        sent[static_cast<size_t>(i)] =
            std::min(static_cast<double>(a[i] - a[0]), sent[static_cast<size_t>(i + 1)] - mean);
    // A gap stands for several frames only from 1.7 mean intervals on: jitter makes many gaps
    // of one and a half. The mean, not the median: frames handed on in pairs make half the gaps
    // nearly 0.
    double frames = 0;
    for (size_t i = 1; i < static_cast<size_t>(n); ++i)
        frames += std::max(1.0, std::floor((sent[i] - sent[i - 1]) / mean + 0.3));
    double ms = std::max(1.0, (sent[static_cast<size_t>(n - 1)] - sent[0]) / frames);
    if (std::abs(ms - std::round(ms)) <= kWholeMsShare * ms) ms = std::round(ms);
    return ms;
}

}  // namespace

void CSensorHrv::Add(const std::uint8_t* samples, int count, std::uint32_t arrivalMs) {
    if (!heard_) {
        heard_ = true;
        firstMs_ = arrivalMs;
        Restart(count, arrivalMs);
    } else if (count != count_) {
        Restart(count, arrivalMs);
    }
    if (learning_) {
        Learn(samples, count, arrivalMs);
        return;
    }
    if (rateHz_ <= 0) return;
    // The frame held back is placed no later than one interval before this one: a frame held up
    // on the way and one lost before it differ in whether the next frame is late too.
    if (havePending_ && !PlacePending(SinceFirstMs(arrivalMs) - intervalMs_)) {
        Learn(samples, count, arrivalMs);
        return;
    }
    Hold(samples, count, arrivalMs);
}

void CSensorHrv::Hold(const std::uint8_t* samples, int count, std::uint32_t arrivalMs) {
    std::copy(samples, samples + count, pending_.begin());
    pendingMs_ = arrivalMs;
    havePending_ = true;
}

bool CSensorHrv::PlacePending(double latestMs) {
    havePending_ = false;
    if (!FillGap(count_, std::min(SinceFirstMs(pendingMs_), latestMs))) {
        Restart(count_, pendingMs_);
        Learn(pending_.data(), count_, pendingMs_);
        return false;
    }
    Feed(pending_.data(), count_);
    return true;
}

void CSensorHrv::Restart(int count, std::uint32_t arrivalMs) {
    Finish();
    list_.reset();
    count_ = count;
    learning_ = true;
    arrivalCount_ = 0;
    heldCount_ = 0;
    rateHz_ = 0;
    lastBeatS_ = -1;
    baseS_ = SinceFirstMs(arrivalMs) / 1000.0;
}

void CSensorHrv::Learn(const std::uint8_t* samples, int count, std::uint32_t arrivalMs) {
    // Learning starts afresh after a long silence, so the held frames never lie far apart.
    if (arrivalCount_ > 0 &&
        SinceFirstMs(arrivalMs) - SinceFirstMs(arrivals_[static_cast<size_t>(arrivalCount_ - 1)]) >
            kMaxFillS * 1000)
        Restart(count, arrivalMs);
    const bool full = heldCount_ + count > kLearnSamples;
    if (!full) {
        arrivals_[static_cast<size_t>(arrivalCount_++)] = arrivalMs;
        std::copy(samples, samples + count, held_.begin() + heldCount_);
        heldCount_ += count;
    }
    const bool enough = arrivalCount_ > kLearnIntervals && arrivalMs - arrivals_[0] >= kLearnMs;
    if (enough || full || arrivalCount_ == static_cast<int>(arrivals_.size())) StartRun();
}

void CSensorHrv::StartRun() {
    learning_ = false;
    if (arrivalCount_ < 2 || count_ <= 0) return;
    intervalMs_ = LearnedIntervalMs(arrivals_.data(), arrivalCount_);
    const double rate = count_ * 1000.0 / intervalMs_;
    if (rate < kMinRateHz || rate > kMaxRateHz) return;
    rateHz_ = rate;
    const int whole = static_cast<int>(std::lround(rate));
    scale_ = whole / rate;
    list_.emplace(whole, kTopSample, static_cast<IBeatSink&>(*this));
    anchorMs_ = SinceFirstMs(arrivals_[0]);
    slots_ = 0;
    last_ = held_[0];
    // The held frames take their slots as later ones do, the last held back like any other.
    for (int i = 0; i < arrivalCount_; ++i) {
        const std::uint32_t at = arrivals_[static_cast<size_t>(i)];
        if (havePending_) PlacePending(SinceFirstMs(at) - intervalMs_);
        Hold(held_.data() + static_cast<std::ptrdiff_t>(i) * count_, count_, at);
    }
}

bool CSensorHrv::FillGap(int count, double atMs) {
    double offset = atMs - (anchorMs_ + static_cast<double>(slots_) * intervalMs_);
    // A frame never arrives before it was sent: one that seems early shows the time line late.
    if (offset < 0) {
        anchorMs_ += offset;
        offset = 0;
    }
    const auto lost = static_cast<std::int64_t>(std::floor(offset / intervalMs_ + 0.3));
    if (static_cast<double>(lost) * intervalMs_ > kMaxFillS * 1000) return false;
    anchorMs_ += (offset - static_cast<double>(lost) * intervalMs_) * kFollowShare;
    slots_ += lost + 1;
    if (lost == 0) return true;
    const double from = NowS();
    for (std::int64_t i = 0; i < lost * count; ++i) list_->Add(last_);
    fills_[static_cast<size_t>(fillCount_++ % kFills)] = {from, NowS()};
    return true;
}

void CSensorHrv::Feed(const std::uint8_t* samples, int count) {
    for (int i = 0; i < count; ++i) {
        last_ = samples[i];
        list_->Add(last_);
    }
}

double CSensorHrv::NowS() const {
    return list_ ? baseS_ + static_cast<double>(list_->Samples()) / rateHz_ : baseS_;
}

void CSensorHrv::OnBeat(const HrvBeat& beat) {
    HrvBeat b = beat;
    b.timeS = baseS_ + beat.timeS * scale_;
    b.intervalMs = beat.intervalMs * scale_;
    if (b.IsNn() && (FillNear(lastBeatS_) || FillNear(b.timeS))) b.flag = BeatFlag::Dropout;
    lastBeatS_ = b.timeS;
    window_.Add(b);
    if (out_) out_->OnBeat(b);
}

bool CSensorHrv::FillNear(double t) const {
    for (int k = 0; k < std::min(fillCount_, kFills); ++k) {
        const auto& f = fills_[static_cast<size_t>(k)];
        if (f[1] >= t - kFillMarginS && f[0] <= t + kFillMarginS) return true;
    }
    return false;
}

void CSensorHrv::Finish() {
    if (havePending_ && list_) PlacePending(std::numeric_limits<double>::infinity());
    if (list_) list_->Finish();
}

SensorHrvFigures CSensorHrv::Figures() const {
    SensorHrvFigures s;
    if (learning_ || rateHz_ <= 0) return s;
    s.sampleRateHz = rateHz_;
    const HrvFigures f = window_.Figures(NowS());
    s.trusted = f.trusted && f.rmssdMs <= kMostIrregular * f.meanNnMs;
    s.rateBpm = f.meanHrBpm;
    s.rmssdMs = f.rmssdMs;
    s.sdnnMs = f.sdnnMs;
    return s;
}

}  // namespace orv
