#pragma once
// The receive handler of the pulse demo: received bytes go through the decoder, replies act on
// the dialog, samples run the sample path (filter, record, 16-bit spike filter, wave view,
// sample ring) and every 430 stored samples drive the gain step and the quality check.
// No Qt, no I/O of its own. Lives in the dialog and runs on its thread.
#include <array>
#include <cstdint>
#include <string>

#include "filter/filter_binding.h"
#include "pulse/link/sensor_decoder.h"
#include "wave/sample_ring.h"

namespace orv {

inline constexpr int kGainBlock = 430;
inline constexpr int kQualityWindow = 1500;
inline constexpr int kSpikeStep = 25;

// What the receive handler asks of the dialog it runs in.
class IReceiveHost {
  public:
    virtual ~IReceiveHost() = default;
    // Reply '1': the serial number as 8 hex digits for edit 1009.
    virtual void ShowSerialNumber(const std::string& text) = 0;
    // The wave view. Samples come in batches, in stream order: everything one receive
    // event decoded between two other calls to the host.
    virtual void SetScale(float x, float y) = 0;
    virtual void AddSamples(const WaveSample* v, int count) = 0;
    // The running flag; setting it refreshes the enabled state of the controls.
    virtual void SetRunning(int running) = 0;
    virtual int Running() const = 0;
    virtual void UpdateControls() = 0;
    // Check boxes, read at the moment of use: 1021 software filter, 1012 automatic stop.
    virtual bool FilterChecked() const = 0;
    virtual bool AutoStopChecked() const = 0;
    // Called for every decoded sample; the host writes it when recording.
    virtual void RecordSample(int sample) = 0;
    // The analysis over sampleRing: nonzero when the gain step judged the wave out of range,
    // nonzero when the quality check accepts the window.
    virtual int AutoAdjustGain() = 0;
    virtual int CheckWaveQuality() = 0;
    virtual void SendCommand(std::uint8_t code) = 0;
};

class CReceivePipeline {
  public:
    CReceivePipeline(CSensorDecoder& decoder, IReceiveHost& host)
        : decoder_(decoder), host_(host) {}

    // Takes n received bytes, in pieces no larger than the decoder's free room, and acts on
    // every item they complete. The software-filter box is read once per call.
    void ReceiveBytes(const std::uint8_t* data, int n);
    // Acts on one decoded item.
    void HandleItem(const SensorItem& item);
    // Forgets the held spike-filter samples (every start of sampling).
    void ResetSpikeFilter() { olderPoint = middlePoint = -1; }

    // Filter entry point, present when the library was bound.
    WaveFilterFn pfnWaveFilter = nullptr;
    int olderPoint = -1;
    int middlePoint = -1;
    SampleRing sampleRing;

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
    void StoreAndWindow();

    CSensorDecoder& decoder_;
    IReceiveHost& host_;
    bool filterOn_ = false;
    int viewCount_ = 0;
    std::array<WaveSample, kViewBatch> viewBatch_{};
};

// "%02X%02X%02X%02X" of s3, s2, s1, s0: the serial number read as a little-endian number.
std::string FormatSerialNo(const std::array<std::uint8_t, 4>& serialNo);

}  // namespace orv
