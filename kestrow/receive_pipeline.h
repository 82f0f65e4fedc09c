#pragma once
// The receive handler of the pulse demo: received bytes go through the decoder, replies act on
// the dialog, samples run the sample path (filter, record and robust estimate, 16-bit spike
// filter, wave view, sample ring) and every kGainBlock stored samples drive the analysis' gain
// step and quality check. No Qt, no I/O of its own. Held by the kestrow core (and the offline tool)
// and run on the dialog's thread.
#include <array>
#include <cstdint>
#include <string>

#include "filter/filter_binding.h"
#include "kestrow/kestrow_view.h"
#include "pulse/analysis/pulse_analysis.h"
#include "pulse/estimate/live_rate.h"
#include "pulse/link/sensor_decoder.h"
#include "wave/sample_ring.h"

namespace orv {

// What the receive handler needs the dialog to do.
class IReceiveHost {
  public:
    virtual ~IReceiveHost() = default;
    // Reply '1': shows the serial number as 8 hex digits.
    virtual void ShowSerialNumber(const std::string& text) = 0;
    // The sampling flag as the sensor confirmed it; setting it refreshes the controls.
    virtual void SetRunning(int running) = 0;
    virtual int Running() const = 0;
    // A quality check that did not stop sampling refreshes the controls.
    virtual void UpdateControls() = 0;
    // Check boxes, read at the moment of use: the software filter, the automatic stop.
    virtual bool FilterChecked() const = 0;
    virtual bool AutoStopChecked() const = 0;
    // Called for every decoded sample; the host writes it when recording.
    virtual void RecordSample(int sample) = 0;
    // The robust estimate was evaluated anew: at every beat, every quarter second of samples
    // and every start of sampling (then with nothing measured yet).
    virtual void ShowRobustRate(const WindowRate& rate) = 0;
};

// The parts the receive handler talks to; each must outlive it.
struct ReceiveParts {
    CSensorDecoder& decoder;
    CPulseAnalysis& analysis;
    IKestrowWave& wave;
    ICommandSender& sender;
    IReceiveHost& host;
};

class CReceivePipeline {
  public:
    // Samples in the analysis window before the automatic stop judges it.
    static constexpr int kQualityWindow = 1500;
    // The 16-bit spike filter drops a sample this far above or below both its neighbours.
    static constexpr int kSpikeStep = 25;

    explicit CReceivePipeline(ReceiveParts parts) : parts_(parts) {}

    // Takes n received bytes, in pieces no larger than the decoder's free room, and acts on
    // every item they complete. The software-filter box is read once per call.
    void ReceiveBytes(const std::uint8_t* data, int n);
    // Forgets the held spike-filter samples (every start of sampling).
    void ResetSpikeFilter() { olderPoint_ = middlePoint_ = -1; }
    // The filter entry point; null when the library is not bound.
    void SetWaveFilter(WaveFilterFn filter) { pfnWaveFilter_ = filter; }
    // The sample rate asked of the sensor; the robust estimate starts anew at it when the sensor
    // confirms the rate command and at every start of sampling.
    void SetSampleRate(int rateHz) { rateHz_ = rateHz; }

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
    // Every decoded sample, as recorded: to the host's record file and to the robust estimate.
    void Record(int s);
    void RestartEstimate();
    void StoreAndWindow();

    ReceiveParts parts_;
    WaveFilterFn pfnWaveFilter_ = nullptr;
    int olderPoint_ = -1;
    int middlePoint_ = -1;
    SampleRing sampleRing_;
    int rateHz_ = CLiveRobustRate::kDefaultRateHz;
    CLiveRobustRate robust_;
    bool filterOn_ = false;
    int viewCount_ = 0;
    std::array<WaveSample, kViewBatch> viewBatch_{};
};

// "%02X%02X%02X%02X" of s3, s2, s1, s0: the serial number read as a little-endian number.
std::string FormatSerialNo(const std::array<std::uint8_t, 4>& serialNo);

}  // namespace orv
