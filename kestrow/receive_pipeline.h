#pragma once
// The receive handler of the pulse demo: received bytes go through the decoder, replies set the
// sampling state and go on to the output, samples run the sample path (filter, record, robust
// estimate and, when chosen, live heart-rate variability, 16-bit spike filter, sample ring) and on
// to the output for the wave view, and every kGainBlock stored samples drive the analysis' gain
// step and quality check. No Qt, no dialog, no I/O of its own. Held by the kestrow core and by
// kestrow-offline, on one thread.
#include <array>
#include <cstdint>
#include <string>

#include "filter/filter_binding.h"
#include "kestrow/live_hrv.h"
#include "pulse/analysis/pulse_analysis.h"
#include "pulse/estimate/live_rate.h"
#include "pulse/link/sensor_decoder.h"
#include "wave/sample_ring.h"

namespace orv {

// What the pipeline hands on, in the order the bytes brought it.
class IReceiveOutput {
  public:
    virtual ~IReceiveOutput() = default;
    // Samples for the wave view, a batch at a time; a batch is handed on before any reply, gain
    // step or quality check that follows it in the stream.
    virtual void OnSamples(const WaveSample* v, int count) = 0;
    // Every decoded sample as it is recorded: filtered, before the 16-bit spike filter.
    virtual void OnRecordSample(int sample) = 0;
    // Reply '1': the serial number as 8 hex digits, and whether samples come in 16 bits.
    virtual void OnSerialNumber(const std::string& text, bool wide) = 0;
    // Sampling started or stopped: the sensor confirmed it, or the automatic stop ended it.
    virtual void OnRunning(bool running) = 0;
    // The automatic stop judged the analysis window not good enough; sampling goes on.
    virtual void OnWindowRejected() = 0;
    // The robust estimate was evaluated anew: at every beat, every quarter second of samples
    // and every start of sampling (then with nothing measured yet).
    virtual void OnRobustRate(const WindowRate& rate) = 0;
    // The heart-rate variability texts changed: switched on or off, a start of sampling, or new
    // figures of the last minute.
    virtual void OnHrv(const HrvText& text) = 0;
};

// The parts the receive handler talks to; each must outlive it.
struct ReceiveParts {
    CSensorDecoder& decoder;
    CPulseAnalysis& analysis;
    ICommandSender& sender;
    IReceiveOutput& output;
};

class CReceivePipeline {
  public:
    // Samples in the analysis window before the automatic stop judges it.
    static constexpr int kQualityWindow = 1500;
    // The 16-bit spike filter drops a sample this far above or below both its neighbours.
    static constexpr int kSpikeStep = 25;

    explicit CReceivePipeline(ReceiveParts parts) : parts_(parts) {}

    // Takes n received bytes, in pieces no larger than the decoder's free room, and acts on
    // every item they complete.
    void ReceiveBytes(const std::uint8_t* data, int n);
    // The software filter runs on every sample while it is wanted and bound (off at first).
    void UseFilter(bool on) { filterWanted_ = on; }
    // The automatic stop judges every full analysis window while sampling (off at first).
    void UseAutoStop(bool on) { autoStop_ = on; }
    // Sampling as the sensor confirmed it; the owner clears it when the port closes.
    bool Running() const { return running_; }
    void SetRunning(bool running) { running_ = running; }
    // Forgets the held spike-filter samples (every start of sampling).
    void ResetSpikeFilter() { olderPoint_ = middlePoint_ = -1; }
    // The filter entry point; null when the library is not bound.
    void SetWaveFilter(WaveFilterFn filter) { pfnWaveFilter_ = filter; }
    // The sample rate asked of the sensor; the robust estimate starts anew at it when the sensor
    // confirms the rate command and at every start of sampling.
    void SetSampleRate(int rateHz) { rateHz_ = rateHz; }

    // Live heart-rate variability over every recorded sample (off at first); on, it starts anew
    // at once and at every restart of the robust estimate.
    void UseHrv(bool on);
    const CLiveHrv& liveHrv() const { return hrv_; }

    const SampleRing& sampleRing() const { return sampleRing_; }
    // The robust estimate over every decoded sample of this measurement (what a recording holds).
    const CLiveRobustRate& robustRate() const { return robust_; }
    // The quality check of the analysis window as the stop button asks for it.
    bool CheckWaveQuality();

  private:
    static constexpr int kViewBatch = 256;

    void Drain();
    void Act(const SensorItem& item);
    void ShowSample(int s);
    // Hands the samples gathered for the wave view over before anything else reaches the host.
    void FlushView();
    void HandleReply(std::uint8_t code);
    void Sample8(int s);
    void Sample16(int s);
    int Filtered(int s) const;
    void SetRunningAndSay(bool running);
    // Every decoded sample, as recorded: to the host's record file, the robust estimate and the
    // live heart-rate variability.
    void Record(int s);
    void RestartEstimate();
    // Where the sensor's samples clip: 511 for 16-bit ones, 255 for 8-bit ones.
    int TopSample() const { return parts_.decoder.is16Bit ? 511 : 255; }
    void StoreAndWindow();

    ReceiveParts parts_;
    WaveFilterFn pfnWaveFilter_ = nullptr;
    int olderPoint_ = -1;
    int middlePoint_ = -1;
    SampleRing sampleRing_;
    int rateHz_ = CLiveRobustRate::kDefaultRateHz;
    CLiveRobustRate robust_;
    CLiveHrv hrv_;
    bool filterWanted_ = false;
    bool autoStop_ = false;
    bool running_ = false;
    int viewCount_ = 0;
    std::array<WaveSample, kViewBatch> viewBatch_{};
};

// "%02X%02X%02X%02X" of s3, s2, s1, s0: the serial number read as a little-endian number.
std::string FormatSerialNo(const std::array<std::uint8_t, 4>& serialNo);

}  // namespace orv
