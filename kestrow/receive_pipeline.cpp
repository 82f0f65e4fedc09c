/*
 * Decodes received bytes into replies and samples and acts on them in stream order. A sample is
 * filtered and recorded, passes the spike filter if it is 16 bits wide, and is then batched for
 * the view and stored in the ring, whose marks decide when the analysis runs. The batch is flushed
 * before replies and analysis and at the end of each receive call, so no view samples wait between
 * calls.
 */
#include "kestrow/receive_pipeline.h"

#include <cstdio>

#include "platform/trace.h"
#include "pulse/link/command_link.h"

namespace orv {

// The bytes 78 56 34 12 (hex) give "12345678".
std::string FormatSerialNo(const std::array<std::uint8_t, 4>& s) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", s[3], s[2], s[1], s[0]);
    return text;
}

void CReceivePipeline::ReceiveBytes(const std::uint8_t* data, int n) {
    if (!data) return;
    // The ring never overwrites unread bytes; after a drain at most a partial reply is left,
    // so every round takes some bytes.
    int done = 0;
    while (done < n) {
        done += parts_.decoder.PushBytes(data + done, n - done);
        Drain();
    }
    FlushView();
}

void CReceivePipeline::Drain() {
    for (SensorItem item = parts_.decoder.NextItem(); item.kind != SensorItem::Kind::None;
         item = parts_.decoder.NextItem())
        Act(item);
}

void CReceivePipeline::ShowSample(int s) {
    // A full batch goes out when the next sample comes, which keeps the index below 256.
    if (viewCount_ == kViewBatch) FlushView();
    viewBatch_[static_cast<size_t>(viewCount_++)] = static_cast<WaveSample>(s);
}

void CReceivePipeline::FlushView() {
    if (viewCount_ == 0) return;
    // The buffer is refilled after this call, so the receiver must copy what it wants to keep.
    parts_.output.OnSamples(viewBatch_.data(), viewCount_);
    viewCount_ = 0;
}

void CReceivePipeline::Act(const SensorItem& item) {
    if (item.kind == SensorItem::Kind::Reply) {
        FlushView();
        HandleReply(item.code);
        return;
    }
    if (item.kind != SensorItem::Kind::Sample) return;
    if (parts_.decoder.is16Bit)
        Sample16(item.sample);
    else
        Sample8(item.sample);
    StoreAndWindow();
}

void CReceivePipeline::HandleReply(std::uint8_t code) {
    switch (code) {
        case kCmdSerialNo:
            parts_.output.OnSerialNumber(FormatSerialNo(parts_.decoder.serialNo),
                                         parts_.decoder.is16Bit);
            break;
        case kCmdStart:
            SetRunningAndSay(true);
            sampleRing_.Reset();
            RestartEstimate();
            break;
        case kCmdStop:
            SetRunningAndSay(false);
            break;
        case kCmdRate:
            sampleRing_.Reset();
            RestartEstimate();
            break;
        case kCmdGain:
        case kCmdBaseline:
            // The estimate scales with the wave, so a gain step needs no new start.
            sampleRing_.Reset();
            break;
        default:
            break;
    }
}

void CReceivePipeline::SetRunningAndSay(bool running) {
    running_ = running;
    parts_.output.OnRunning(running);
}

void CReceivePipeline::RestartEstimate() {
    // The rate is the one last given to SetSampleRate; the reply itself brings none.
    robust_.Reset(rateHz_);
    parts_.output.OnRobustRate(robust_.Figure());
    hrv_.Restart(rateHz_, TopSample());
    if (hrv_.On()) parts_.output.OnHrv(hrv_.Text());
}

void CReceivePipeline::UseHrv(bool on) {
    // Switched on, it starts at the rate and sample width of this measurement.
    if (on && !hrv_.On()) hrv_.Restart(rateHz_, TopSample());
    hrv_.SetOn(on);
    parts_.output.OnHrv(hrv_.Text());
}

void CReceivePipeline::Record(int s) {
    parts_.output.OnRecordSample(s);
    if (robust_.Add(s)) parts_.output.OnRobustRate(robust_.Figure());
    if (hrv_.Add(s)) parts_.output.OnHrv(hrv_.Text());
}

int CReceivePipeline::Filtered(int s) const {
    // The cast keeps the result in 0..65535, so it cannot be taken for the -1 that marks an empty
    // slot in Sample16.
    if (filterWanted_ && pfnWaveFilter_) return static_cast<std::uint16_t>(pfnWaveFilter_(s));
    return s;
}

void CReceivePipeline::Sample8(int s) {
    s = Filtered(s);
    ShowSample(s);
    Record(s);
    sampleRing_.Append(static_cast<WaveSample>(s));
}

void CReceivePipeline::Sample16(int s) {
    s = Filtered(s);
    // Every decoded sample is recorded, also those the spike filter holds back or drops.
    Record(s);
    // The first two samples only fill the slots; judging the middle one needs a neighbour on each
    // side.
    if (middlePoint_ < 0 || olderPoint_ < 0) {
        olderPoint_ = middlePoint_;
        middlePoint_ = s;
        return;
    }
    const int d1 = s - middlePoint_;
    const int d2 = olderPoint_ - middlePoint_;
    // With 100, 140, 102 both differences are below -25, so 140 is dropped and 102 takes its place
    // beside 100. A difference of exactly 25 is kept.
    if ((d1 > kSpikeStep && d2 > kSpikeStep) || (d1 < -kSpikeStep && d2 < -kSpikeStep)) {
        TraceF("Abnormal point: %d**************************\n", middlePoint_);
        middlePoint_ = s;
        return;
    }
    // Only the oldest of the three is released; the newer two stay held for the next comparison.
    ShowSample(olderPoint_);
    sampleRing_.Append(static_cast<WaveSample>(olderPoint_));
    olderPoint_ = middlePoint_;
    middlePoint_ = s;
}

void CReceivePipeline::StoreAndWindow() {
    SampleRing& ring = sampleRing_;
    if (SampleRing::Distance(ring.gainMark, ring.write) == kGainBlock) {
        FlushView();
        const int r = parts_.analysis.AutoAdjustGain(ring, parts_.decoder.is16Bit);
        const int w = ring.write;
        if (r != 0) {
            // A nonzero result from the gain step starts the window afresh, empty, at the write
            // position.
            ring.windowStart = w;
        } else if ((w > ring.windowStart && ring.windowEnd < ring.windowStart) ||
                   w == ring.windowStart ||
                   SampleRing::Advance(ring.windowEnd, 1) == ring.windowStart) {
            // The write position has reached or passed the window's start, or the window already
            // spans the ring. With start 100, end 50 and w 150, the start moves to 151.
            ring.windowStart = SampleRing::Advance(w, 1);
        }
        ring.windowEnd = w;
        // Moving the mark keeps a following sample that stores nothing from triggering the same
        // block again.
        ring.gainMark = w;
    }
    // windowEnd advances only at gain blocks, so the verdict comes at the first block end with
    // 1500 or more samples in the window.
    if (SampleRing::Distance(ring.windowStart, ring.windowEnd) >= kQualityWindow && running_ &&
        autoStop_) {
        FlushView();
        if (CheckWaveQuality()) {
            parts_.sender.SendCommand(kCmdStop);
            // Sampling counts as stopped at once, without waiting for the sensor's reply.
            SetRunningAndSay(false);
        } else {
            // Emptying the window makes the next verdict wait for another full one.
            ring.windowStart = ring.windowEnd = ring.write;
            parts_.output.OnWindowRejected();
        }
    }
}

bool CReceivePipeline::CheckWaveQuality() {
    return parts_.analysis.CheckWaveQuality(sampleRing_, parts_.decoder.is16Bit);
}

}  // namespace orv
