#pragma once
// kestrow's receive path without the dialog: decoder, receive pipeline, analysis, and the
// pulse-rate choice in front of a wave view that keeps only the figures it was last given.
// Nothing here allocates once built, so a test can count the path's own allocations.
#include <cstdint>

#include "kestrow/pulse_rate_choice.h"
#include "kestrow/receive_pipeline.h"
#include "pulse/link/command_link.h"

namespace orv::test {

struct LivePath : IReceiveOutput, IPulseView, ICommandSender, IAnalysisControls, IHintLine {
    // Sampling started, as the sensor confirms it; the automatic gain and stop are off.
    explicit LivePath(bool wide, int rateHz = 200) : is16Bit(wide) {
        decoder.is16Bit = wide;
        if (rateHz != 200) {
            pipe.SetSampleRate(rateHz);
            Reply(kCmdRate);
        }
        Reply(kCmdStart);
    }
    void Reply(std::uint8_t code) {
        decoder.pendingCmd = code;
        const std::uint8_t r[2] = {0x20, code};
        pipe.ReceiveBytes(r, 2);
    }
    // One sample as the sensor sends it: one byte, or the low byte and the ninth bit.
    void Sample(int s) {
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(s & 0xFF),
                                   static_cast<std::uint8_t>((s >> 8) & 1)};
        pipe.ReceiveBytes(b, is16Bit ? 2 : 1);
    }

    // IReceiveOutput
    void OnSamples(const WaveSample*, int) override {}
    void OnRecordSample(int) override { ++recorded; }
    void OnSerialNumber(const std::string&, bool) override {}
    void OnRunning(bool) override {}
    void OnWindowRejected() override {}
    void OnRobustRate(const WindowRate& rate) override {
        ++evaluations;
        choice.ShowRobustRate(rate);
    }
    void OnHrv(const HrvText& text) override {
        hrv = text;
        ++hrvChanges;
    }
    // IPulseView
    void SetFrozen(bool) override {}
    void SetSamples(const WaveSample*, int) override {}
    void SetPulseRate(int rate) override { prText = rate; }
    void SetAmplitude(int) override {}
    // ICommandSender, IAnalysisControls, IHintLine
    void SendCommand(std::uint8_t) override {}
    bool AutoAdjustChecked() const override { return false; }
    void ShowGain(int) override {}
    void ShowBaseline(int) override {}
    void ShowHint(std::string_view, int, std::string_view) override {}

    bool is16Bit;
    long recorded = 0;
    long evaluations = 0;
    int prText = 0;  // what the PR text shows: a rate, kPulseRateUnsure or 0
    HrvText hrv;     // the heart-rate variability texts last given
    long hrvChanges = 0;
    CSensorDecoder decoder;
    CPulseRateChoice choice{*this};
    CPulseAnalysis analysis{{choice, *this, *this, *this}, ""};
    CReceivePipeline pipe{{decoder, analysis, *this, *this}};
};

}  // namespace orv::test
