/*
 * Drives received bytes through the decoder and acts on each item in stream order. Replies change
 * the host's state or restart the sample ring; samples are filtered, recorded, batched for the
 * view and appended to the ring, and after each one StoreAndWindow checks whether a gain step or
 * quality check is due. The view batch is flushed before replies and analysis steps and at the end
 * of each receive call, so the view is up to date when the host acts.
 */
#include "pulse/link/receive_pipeline.h"

#include <cstdio>

#include "platform/trace.h"
#include "pulse/link/command_link.h"

namespace orv {

std::string FormatSerialNo(const std::array<std::uint8_t, 4>& s) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", s[3], s[2], s[1], s[0]);
    return text;
}

void CReceivePipeline::ReceiveBytes(const std::uint8_t* data, int n) {
    if (!data) return;
    // Nothing the user can do runs between two samples of one receive event.
    filterOn_ = pfnWaveFilter && host_.FilterChecked();
    // The ring never overwrites unread bytes; after a drain at most a partial reply is left,
    // so every round takes some bytes.
    int done = 0;
    while (done < n) {
        done += decoder_.PushBytes(data + done, n - done);
        Drain();
    }
    FlushView();
}

void CReceivePipeline::Drain() {
    for (SensorItem item = decoder_.NextItem(); item.kind != SensorItem::Kind::None;
         item = decoder_.NextItem())
        Act(item);
}

void CReceivePipeline::HandleItem(const SensorItem& item) {
    filterOn_ = pfnWaveFilter && host_.FilterChecked();
    Act(item);
    FlushView();
}

void CReceivePipeline::ShowSample(int s) {
    // Flushing before the write keeps the index below kViewBatch; a full batch waits for the next
    // sample or flush.
    if (viewCount_ == kViewBatch) FlushView();
    viewBatch_[static_cast<size_t>(viewCount_++)] = static_cast<WaveSample>(s);
}

void CReceivePipeline::FlushView() {
    if (viewCount_ == 0) return;
    host_.AddSamples(viewBatch_.data(), viewCount_);
    viewCount_ = 0;
}

void CReceivePipeline::Act(const SensorItem& item) {
    if (item.kind == SensorItem::Kind::Reply) {
        // Samples decoded ahead of the reply must reach the view before the reply changes its
        // scale or the running state.
        FlushView();
        HandleReply(item.code);
        return;
    }
    if (item.kind != SensorItem::Kind::Sample) return;
    if (decoder_.is16Bit)
        Sample16(item.sample);
    else
        Sample8(item.sample);
    StoreAndWindow();
}

void CReceivePipeline::HandleReply(std::uint8_t code) {
    switch (code) {
        case kCmdSerialNo:
            host_.ShowSerialNumber(FormatSerialNo(decoder_.serialNo));
            host_.SetScale(1.0f, decoder_.is16Bit ? 0.5f : 1.0f);
            break;
        case kCmdStart:
            host_.SetRunning(1);
            sampleRing.Reset();
            break;
        case kCmdStop:
            host_.SetRunning(0);
            break;
        case kCmdGain:
        case kCmdBaseline:
        case kCmdRate:
            // Without the restart, samples from before and after the change would share a gain
            // block or quality window.
            sampleRing.Reset();
            break;
        default:
            break;
    }
}

int CReceivePipeline::Filtered(int s) const {
    // The cast keeps the result within 0..65535, so a filtered sample cannot be mistaken for the
    // -1 that marks an empty spike-filter slot.
    if (filterOn_) return static_cast<std::uint16_t>(pfnWaveFilter(s));
    return s;
}

void CReceivePipeline::Sample8(int s) {
    s = Filtered(s);
    ShowSample(s);
    host_.RecordSample(s);
    sampleRing.Append(static_cast<WaveSample>(s));
}

void CReceivePipeline::Sample16(int s) {
    s = Filtered(s);
    // Every decoded sample is recorded, also those the spike filter holds back or drops.
    host_.RecordSample(s);
    // The first two samples only fill the slots, so the view and the ring run two samples behind
    // the recording.
    if (middlePoint < 0 || olderPoint < 0) {
        olderPoint = middlePoint;
        middlePoint = s;
        return;
    }
    const int d1 = s - middlePoint;
    const int d2 = olderPoint - middlePoint;
    // The middle point is dropped only when it stands more than kSpikeStep above or below both
    // neighbours: 100, 140, 102 gives differences of -38 and -40, so 140 goes. A step such as 100,
    // 140, 141 passes.
    if ((d1 > kSpikeStep && d2 > kSpikeStep) || (d1 < -kSpikeStep && d2 < -kSpikeStep)) {
        TraceF("Abnormal point: %d**************************\n", middlePoint);
        // olderPoint stays, so the next sample tests the new middle point against the last good
        // one.
        middlePoint = s;
        return;
    }
    ShowSample(olderPoint);
    sampleRing.Append(static_cast<WaveSample>(olderPoint));
    olderPoint = middlePoint;
    middlePoint = s;
}

void CReceivePipeline::StoreAndWindow() {
    SampleRing& ring = sampleRing;
    // Equality is enough because the check follows every sample and each adds at most one to the
    // ring.
    if (SampleRing::Distance(ring.gainMark, ring.write) == kGainBlock) {
        FlushView();
        const int r = host_.AutoAdjustGain();
        const int w = ring.write;
        if (r != 0) {
            // With windowEnd set to the same place below, the window is empty and none of the
            // out-of-range wave reaches the quality check.
            ring.windowStart = w;
        } else if ((w > ring.windowStart && ring.windowEnd < ring.windowStart) ||
                   w == ring.windowStart ||
                   SampleRing::Advance(ring.windowEnd, 1) == ring.windowStart) {
            // The window has grown round the ring to its own start, so the oldest samples give way
            // and the start moves just past the write position.
            ring.windowStart = SampleRing::Advance(w, 1);
        }
        ring.windowEnd = w;
        ring.gainMark = w;
    }
    // windowEnd moves in steps of 430, so after a gain step empties the window it measures 430,
    // 860 and 1290, and first qualifies at 1720.
    if (SampleRing::Distance(ring.windowStart, ring.windowEnd) >= kQualityWindow &&
        host_.Running() && host_.AutoStopChecked()) {
        FlushView();
        if (host_.CheckWaveQuality()) {
            host_.SendCommand(kCmdStop);
            host_.SetRunning(0);
        } else {
            // A rejected window is emptied; otherwise the same samples would be checked again at
            // the next sample.
            ring.windowStart = ring.windowEnd = ring.write;
            host_.UpdateControls();
        }
    }
}

}  // namespace orv
