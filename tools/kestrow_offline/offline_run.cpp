/*
 * Replays recorded samples through the same receive pipeline and pulse analysis that live data
 * would take, and reports what they did. RunOffline settles the sample width, then the runner
 * encodes each sample as sensor bytes and feeds them in. Callbacks made during that call only
 * leave notes in step_, check_, reply_ and stopSent_, which the loop in Run turns into log lines,
 * replies, and a stop or restart before the next sample. The robust rate and the beat list are
 * computed beside this from the raw values. The remaining functions load or scan sample files and
 * write the kept blocks as CSV.
 */
#include "tools/kestrow_offline/offline_run.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

#include "kestrow/receive_pipeline.h"
#include "platform/file_io.h"
#include "platform/texts.h"
#include "pulse/analysis/pulse_analysis.h"
#include "pulse/link/command_link.h"
#include "tools/kestrow_offline/sample_reader.h"

namespace orv {
namespace {

// Takes what the pipeline and the analysis hand on (the view's figures, the commands) and
// answers as the sensor would. The pipeline calls the analysis itself; what a gain step and a
// quality check did is read from what they showed and sent, and written out once the sample
// that caused them is through.
class OfflineRunner : public IReceiveOutput,
                      public IPulseView,
                      public ICommandSender,
                      public IAnalysisControls,
                      public IHintLine {
  public:
    OfflineRunner(const OfflineOptions& options, OfflineResult& result, std::ostream& out)
        : options_(options),
          result_(result),
          out_(out),
          analysis_({*this, *this, *this, *this}, ""),
          pipeline_(ReceiveParts{decoder_, analysis_, *this, *this}) {
        // The gains are set before the first byte arrives, so the first block is already judged
        // with the requested values.
        analysis_.Gain = options.gain;
        analysis_.MaxGain = options.maxGain;
        pipeline_.UseAutoStop(options.autoStop);
    }

    void Run(const SampleSource& next, std::int64_t total, bool is16Bit) {
        // The replies to the serial number and start commands come before any sample, as in a live
        // session. Only the last byte of the first reply depends on the sample width.
        Command(kCmdSerialNo,
                {0x20, 0x31, 0x01, 0x00, 0x00, static_cast<std::uint8_t>(is16Bit ? 0x20 : 0x12)});
        Command(kCmdStart, {0x20, 0x32});
        // The limit is the largest value the byte encoding below can carry: nine bits with two
        // bytes, eight with one.
        COfflineHrv hrv(options_.hrv, is16Bit ? 511 : 255);
        for (int s = 0; next(s);) {
            // Both estimates take the sample before the pipeline does, so the robust rate that
            // WriteBlock reads already includes the sample that ended the block.
            if (robust_.Add(s) && options_.keepBlocks) result_.beats.push_back(robust_.LastBeat());
            hrv.Add(s);
            // Low byte first, then bit 8 alone: sample 300 is sent as 0x2C, 0x01. In 8-bit mode
            // only the first byte goes out.
            std::uint8_t bytes[2] = {static_cast<std::uint8_t>(s & 0xFF),
                                     static_cast<std::uint8_t>((s >> 8) & 1)};
            pipeline_.ReceiveBytes(bytes, is16Bit ? 2 : 1);
            // Counted before the reports, which use decoded_ as the one-based number of the
            // current sample.
            ++decoded_;
            // The block goes first because WriteVerdict adds its result to the last kept block,
            // which may come from this same sample.
            if (step_) WriteBlock();
            if (check_) WriteVerdict();
            // The sensor answers a command before its next sample.
            if (reply_) {
                const std::uint8_t r[2] = {0x20, reply_};
                // Cleared before the bytes go in, so that a command sent while the reply is
                // handled leaves its own reply pending instead of being wiped.
                reply_ = 0;
                pipeline_.ReceiveBytes(r, 2);
            }
            if (!stopSent_) continue;
            stopSent_ = false;
            // A stop on the very last sample leaves nothing unused, so it does not count as
            // stopped and starts no new measurement: with a total of 1000, a stop at 1000 gives
            // more == false.
            const bool more = decoded_ < total;
            if (!options_.restart || !more) {
                result_.stopped = more;
                if (result_.stopped)
                    out_ << "sampling stopped after sample " << decoded_ << " of " << total
                         << "; the rest is not used (--restart measures on)\n";
                break;
            }
            Restart();
        }
        result_.samplesUsed = decoded_;
        result_.pulseRateShown = pulseRate_;
        out_ << "end: " << decoded_ << " samples, " << blocks_ << " blocks, pulse rate shown "
             << pulseRate_;
        if (options_.restart)
            out_ << ", " << result_.measurements
                 << (result_.measurements == 1 ? " measurement" : " measurements");
        out_ << "\n";
        // Finished after the loop, so the beat list covers just the samples that were used.
        result_.hrv = hrv.Finish();
        WriteHrvSummary(result_.hrv, out_);
    }

  private:
    // What one gain step showed and sent.
    struct Step {
        int gainBefore = 0;
        int pulseRate = 0;
        bool commandSent = false;
        std::string warning;
    };

    // Plays one exchange that the analysis did not start: marks the command as pending, then hands
    // its reply to the pipeline at once.
    void Command(std::uint8_t code, std::initializer_list<std::uint8_t> reply) {
        decoder_.pendingCmd = code;
        const std::vector<std::uint8_t> bytes(reply);
        pipeline_.ReceiveBytes(bytes.data(), static_cast<int>(bytes.size()));
    }

    // What 开始采样 does once sampling has stopped; the sensor answers before its next sample.
    void Restart() {
        ++result_.measurements;
        out_ << "measurement " << result_.measurements << " starts at sample " << decoded_ + 1
             << "\n";
        // Filter and pulse rate start afresh, but robust_ and the beat list are left alone and run
        // on across measurements.
        pipeline_.ResetSpikeFilter();
        analysis_.pulseRate.Reset();
        // SendCommand counts its own commands; Command does not, so the start is counted here.
        decoder_.cmdCount += 1;
        Command(kCmdStart, {0x20, 0x32});
    }

    // The gain step of the sample just decoded. The analysis sends a gain or baseline command
    // exactly when it judges the block out of range.
    void WriteBlock() {
        OfflineBlock b;
        // The number rises even when blocks are not kept, since the log and the closing summary
        // use it.
        b.block = ++blocks_;
        b.measurement = result_.measurements;
        b.endSample = decoded_;
        b.gainBefore = step_->gainBefore;
        // The old gain was noted when the step began and the new one is read now, so a change from
        // 5 to 6 is logged as "5 -> 6". If a command was sent but the gain is unchanged, the line
        // says "out of range" instead.
        b.gainAfter = analysis_.Gain;
        b.outOfRange = step_->commandSent;
        b.amplitude = amplitude_;
        b.pulseRate = step_->pulseRate;
        b.robust = robust_.Rate();
        out_ << "block " << b.block << " (to sample " << b.endSample << "): amplitude "
             << amplitude_ << ", pulse rate " << b.pulseRate << ", gain " << b.gainBefore;
        if (b.gainAfter != b.gainBefore)
            out_ << " -> " << b.gainAfter;
        else if (b.outOfRange)
            out_ << " (out of range)";
        if (!step_->warning.empty()) out_ << ", hint \"" << step_->warning << "\"";
        char robust[64];
        if (b.robust.bpm > 0)
            std::snprintf(robust, sizeof robust, "; robust rate %.1f%s\n", b.robust.bpm,
                          b.robust.confident ? "" : " (not trusted)");
        else
            std::snprintf(robust, sizeof robust, "; robust rate none\n");
        out_ << robust;
        if (options_.keepBlocks) result_.blocks.push_back(b);
        // Without the reset the next sample would report the same step again.
        step_.reset();
    }

    // The quality check of the sample just decoded: a good window stops sampling.
    void WriteVerdict() {
        // Run clears stopSent_ only after this call, so here it still tells whether the check just
        // made led to a stop.
        const bool good = stopSent_;
        out_ << "quality of " << *check_ << " samples: " << (good ? "good" : "not good");
        if (good) out_ << ", pulse rate " << pulseRate_ << ", sampling stops";
        out_ << "\n";
        // Empty when blocks are not kept or none has ended yet. Otherwise the check's rate
        // replaces the one the gain step recorded, as it is the later one shown.
        if (!result_.blocks.empty()) {
            result_.blocks.back().verdict = good ? 1 : 0;
            result_.blocks.back().pulseRate = pulseRate_;
        }
        check_.reset();
    }

    // IReceiveOutput: the tool has no wave to draw, no file to record and keeps an estimate
    // of its own over every sample of the file (robust_).
    void OnSamples(const WaveSample*, int) override {}
    void OnRecordSample(int) override {}
    void OnSerialNumber(const std::string&, bool) override {}
    void OnRunning(bool) override {}
    void OnWindowRejected() override {}
    void OnRobustRate(const WindowRate&) override {}
    // Live heart-rate variability stays off: the tool's beat list runs over the whole file.
    void OnHrv(const HrvText&) override {}
    // IPulseView: a gain step begins by showing the amplitude, a quality check by freezing
    // the view on its window.
    void SetFrozen(bool frozen) override {
        // Opens a check with a count of zero, which SetSamples then fills in. Unfreezing leaves
        // the note in place, because WriteVerdict reads it after the pipeline call has returned.
        if (frozen) check_ = 0;
    }
    void SetSamples(const WaveSample*, int count) override {
        if (check_) *check_ = count;
    }
    void SetPulseRate(int rate) override {
        pulseRate_ = rate;
        // A rate shown during a quality check belongs to the verdict, so it must not overwrite the
        // step's own.
        if (step_ && !check_) step_->pulseRate = rate;
    }
    void SetAmplitude(int amplitude) override {
        amplitude_ = amplitude;
        // Takes the gain before the analysis can change it. The rate starts as the last one shown,
        // so a step that shows no new rate still reports what was on view.
        step_ = Step{analysis_.Gain, pulseRate_, false, {}};
    }
    // ICommandSender: the analysis' gain commands and the automatic stop.
    void SendCommand(std::uint8_t code) override {
        decoder_.cmdCount += 1;
        decoder_.pendingCmd = code;
        // The reply is only noted here, since this runs inside the pipeline's own call; Run
        // delivers it afterwards. There is one slot, so a second command within the same sample
        // replaces the first.
        reply_ = code;
        if (code == kCmdStop) stopSent_ = true;
        // Commands sent during a quality check, such as the automatic stop, do not mark the block
        // as out of range.
        if (step_ && !check_) step_->commandSent = true;
    }
    // IAnalysisControls
    bool AutoAdjustChecked() const override { return options_.autoGain; }
    void ShowGain(int) override {}
    void ShowBaseline(int) override {}
    // IHintLine
    void ShowHint(std::string_view text, int, std::string_view) override {
        // Hints that arrive outside a gain step are dropped.
        if (step_) step_->warning = Tr(text);
    }

    const OfflineOptions& options_;
    OfflineResult& result_;
    std::ostream& out_;
    // Decoder and analysis must be declared before the pipeline, which is constructed from both.
    CSensorDecoder decoder_;
    CPulseAnalysis analysis_;
    CReceivePipeline pipeline_;
    CRobustPulseRate robust_{kOfflineRateHz};
    std::optional<Step> step_;  // a gain step ran for the sample being decoded
    std::optional<int> check_;  // a quality check ran, over this many samples
    // Code of the command still to be answered; 0 means none.
    std::uint8_t reply_ = 0;
    bool stopSent_ = false;
    int pulseRate_ = 0;
    int amplitude_ = 0;
    std::int64_t decoded_ = 0;
    int blocks_ = 0;
};

}  // namespace

// Appends to samples without clearing it, and on an error leaves in it what was read so far.
bool ReadSampleFile(const std::string& path, std::vector<int>& samples, std::string& error,
                    std::int64_t maxSamples) {
    std::ifstream in;
    if (!OpenSampleFile(path, in, error)) return false;
    CSampleReader reader(in, path);
    int s = 0;
    for (auto r = reader.Next(s); r != CSampleReader::Result::End; r = reader.Next(s)) {
        if (r == CSampleReader::Result::Error) {
            error = reader.Error();
            return false;
        }
        // Tested after the read: with maxSamples at 100, the 101st sample is read, dropped and
        // ends the loop, and the result is still true.
        if (static_cast<std::int64_t>(samples.size()) >= maxSamples) break;
        samples.push_back(s);
    }
    return true;
}

// Gives the same facts as ScanSampleFile for samples already in memory. Without a value above 255
// the two fields keep their defaults.
SampleFacts FactsOf(const std::vector<int>& samples) {
    SampleFacts facts;
    facts.count = static_cast<std::int64_t>(samples.size());
    const auto above = std::find_if(samples.begin(), samples.end(), [](int s) { return s > 255; });
    if (above != samples.end()) {
        facts.firstAbove255 = above - samples.begin();
        facts.valueAbove255 = *above;
    }
    return facts;
}

// Needs one pass and stores no samples, so the file's length does not affect memory use.
bool ScanSampleFile(const std::string& path, SampleFacts& facts, std::string& error) {
    std::ifstream in;
    if (!OpenSampleFile(path, in, error)) return false;
    CSampleReader reader(in, path);
    facts = {};
    int s = 0;
    for (auto r = reader.Next(s); r != CSampleReader::Result::End; r = reader.Next(s)) {
        if (r == CSampleReader::Result::Error) {
            error = reader.Error();
            return false;
        }
        // Only the first such value is kept, under its zero-based index: 10, 300, 400 gives index
        // 1, value 300 and count 3.
        if (s > 255 && facts.firstAbove255 < 0) {
            facts.firstAbove255 = facts.count;
            facts.valueAbove255 = s;
        }
        ++facts.count;
    }
    return true;
}

// A negative asked means decide from the data, 0 forces 8-bit and a positive value forces 16-bit.
// One value above 255 is enough to assume 16-bit, as it cannot fit in a byte.
bool ChooseSampleWidth(const SampleFacts& facts, int asked, std::string& line) {
    if (asked >= 0) {
        line = asked ? "16-bit, as asked (--16bit)" : "8-bit, as asked (--8bit)";
        return asked != 0;
    }
    if (facts.firstAbove255 < 0) {
        line = "8-bit assumed: no sample above 255; pass --16bit for a 16-bit sensor";
        return false;
    }
    // The stored index is zero-based; the message counts from one.
    line = "16-bit assumed: sample " + std::to_string(facts.firstAbove255 + 1) + " is " +
           std::to_string(facts.valueAbove255) + ", above 255";
    return true;
}

// facts must describe the same samples that next delivers: the width depends on them, and their
// count decides whether a stop leaves samples over.
OfflineResult RunOffline(const SampleSource& next, const SampleFacts& facts,
                         const OfflineOptions& options, std::ostream& out) {
    OfflineResult result;
    result.is16Bit = ChooseSampleWidth(facts, options.is16Bit, result.modeLine);
    out << result.modeLine << "\n" << facts.count << " samples\n";
    OfflineRunner runner(options, result, out);
    runner.Run(next, facts.count, result.is16Bit);
    return result;
}

OfflineResult RunOffline(const std::vector<int>& samples, const OfflineOptions& options,
                         std::ostream& out) {
    std::size_t i = 0;
    // The lambda advances i by reference, so the source can be read through only once.
    const SampleSource next = [&](int& s) {
        if (i == samples.size()) return false;
        s = samples[i++];
        return true;
    };
    return RunOffline(next, FactsOf(samples), options, out);
}

// Writes one row per kept block, so a run without keepBlocks yields the header alone.
void WriteCsv(const OfflineResult& result, std::ostream& out) {
    out << "block,end_sample,time_s,amplitude,pulse_rate_shown,gain_step,verdict,robust_rate,"
           "confident\n";
    char line[160];
    for (const OfflineBlock& b : result.blocks) {
        char gain[24], robust[24];
        if (b.gainAfter != b.gainBefore)
            std::snprintf(gain, sizeof gain, "%d->%d", b.gainBefore, b.gainAfter);
        else
            std::snprintf(gain, sizeof gain, "%d", b.gainBefore);
        if (b.robust.bpm > 0)
            std::snprintf(robust, sizeof robust, "%.1f", b.robust.bpm);
        else
            robust[0] = '\0';
        // A negative verdict means that no quality check was recorded for the block, and gives an
        // empty field.
        const char* verdict = b.verdict < 0 ? "" : (b.verdict ? "good" : "not good");
        std::snprintf(line, sizeof line, "%d,%lld,%.3f,%d,%d,%s,%s,%s,%d\n", b.block,
                      static_cast<long long>(b.endSample), b.Seconds(), b.amplitude, b.pulseRate,
                      gain, verdict, robust, b.robust.confident ? 1 : 0);
        out << line;
    }
}

}  // namespace orv
