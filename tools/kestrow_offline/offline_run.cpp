#include "tools/kestrow_offline/offline_run.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>

#include "pulse/analysis/pulse_analysis.h"
#include "pulse/link/command_link.h"
#include "pulse/link/receive_pipeline.h"

namespace orv {
namespace {

// Stands in for the dialog: the view's figures, the check boxes, the sensor's replies.
class OfflineDialog : public IReceiveHost, public IPulseView, public ICommandSender, public IDialogItems,
                      public IHintLine {
public:
    OfflineDialog(const OfflineOptions& options, std::ostream& out)
        : options_(options), out_(out), analysis({*this, *this, *this, *this}, ""), pipeline(decoder, *this) {
        analysis.Gain = options.gain;
        analysis.MaxGain = options.maxGain;
    }

    void Run(const std::vector<int>& samples, int is16Bit) {
        Command(kCmdSerialNo, {0x20, 0x31, 0x01, 0x00, 0x00, static_cast<std::uint8_t>(is16Bit ? 0x20 : 0x12)});
        Command(kCmdStart, {0x20, 0x32});
        for (int s : samples) {
            std::uint8_t bytes[2] = {static_cast<std::uint8_t>(s & 0xFF), static_cast<std::uint8_t>((s >> 8) & 1)};
            pipeline.ReceiveBytes(bytes, is16Bit ? 2 : 1);
            ++decoded_;
            // The sensor answers a command before its next sample.
            if (reply_) {
                const std::uint8_t r[2] = {0x20, reply_};
                reply_ = 0;
                pipeline.ReceiveBytes(r, 2);
            }
        }
        out_ << "end: " << decoded_ << " samples, " << blocks_ << " blocks, pulse rate shown "
             << pulseRate_ << "\n";
    }
    int PulseRate() const { return pulseRate_; }

private:
    void Command(std::uint8_t code, std::initializer_list<std::uint8_t> reply) {
        decoder.pendingCmd = code;
        const std::vector<std::uint8_t> bytes(reply);
        pipeline.ReceiveBytes(bytes.data(), static_cast<int>(bytes.size()));
    }

    // IReceiveHost
    void ShowSerialNumber(const std::string&) override {}
    void SetScale(float, float) override {}
    void AddSamples(const WaveSample*, int) override {}
    void SetRunning(int r) override { running_ = r; }
    int Running() const override { return running_; }
    void UpdateControls() override {}
    bool FilterChecked() const override { return false; }
    bool AutoStopChecked() const override { return options_.autoStop; }
    void RecordSample(int) override {}
    int AutoAdjustGain() override {
        const int before = analysis.Gain;
        warning_.clear();
        const int r = analysis.AutoAdjustGain(pipeline.sampleRing, decoder.is16Bit);
        ++blocks_;
        out_ << "block " << blocks_ << " (to sample " << decoded_ + 1 << "): amplitude " << amplitude_
             << ", pulse rate " << pulseRate_ << ", gain " << before;
        if (analysis.Gain != before) out_ << " -> " << analysis.Gain;
        else if (r != 0) out_ << " (out of range)";
        if (!warning_.empty()) out_ << ", hint \"" << warning_ << "\"";
        out_ << "\n";
        return r;
    }
    int CheckWaveQuality() override {
        const int window = SampleRing::Distance(pipeline.sampleRing.windowStart, pipeline.sampleRing.windowEnd);
        const bool good = analysis.CheckWaveQuality(pipeline.sampleRing, decoder.is16Bit);
        out_ << "quality of " << window << " samples: " << (good ? "good" : "not good");
        if (good) out_ << ", pulse rate " << pulseRate_ << ", sampling stops";
        out_ << "\n";
        return good ? 1 : 0;
    }
    void SendCommand(std::uint8_t code) override {
        decoder.cmdCount += 1;
        decoder.pendingCmd = code;
        reply_ = code;
    }
    // IPulseView
    void SetFrozen(int) override {}
    void SetSamples(const WaveSample*, int) override {}
    void SetPulseRate(int rate) override { pulseRate_ = rate; }
    void SetAmplitude(int amplitude) override { amplitude_ = amplitude; }
    // IDialogItems
    bool IsDlgButtonChecked(int id) const override { return id == kIdAutoAdjustCheck && options_.autoGain; }
    void SetDlgItemText(int, std::string_view) override {}
    void ShowDlgItem(int, bool) override {}
    void EnableDlgItem(int, bool) override {}
    // IHintLine
    void ShowHint(std::string_view text, int, std::string_view) override { warning_ = text; }

    const OfflineOptions& options_;
    std::ostream& out_;
    CSensorDecoder decoder;
    CPulseAnalysis analysis;
    CReceivePipeline pipeline;
    int running_ = 0;
    std::uint8_t reply_ = 0;
    int pulseRate_ = 0;
    int amplitude_ = 0;
    long decoded_ = 0;
    int blocks_ = 0;
    std::string warning_;
};

}  // namespace

bool ReadSampleFile(const std::string& path, std::vector<int>& samples, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::istringstream fields(line);
        int v = 0;
        if (fields >> v) {
            samples.push_back(v);
        } else if (line.find_first_not_of(" \r\t") != std::string::npos) {
            error = path + ":" + std::to_string(n) + ": not a sample: " + line;
            return false;
        }
    }
    return true;
}

int RunOffline(const std::vector<int>& samples, const OfflineOptions& options, std::ostream& out) {
    int is16Bit = options.is16Bit;
    if (is16Bit < 0) is16Bit = std::any_of(samples.begin(), samples.end(), [](int s) { return s > 255; });
    out << (is16Bit ? "16-bit" : "8-bit") << " samples: " << samples.size() << "\n";
    OfflineDialog dialog(options, out);
    dialog.Run(samples, is16Bit);
    return dialog.PulseRate();
}

}  // namespace orv
