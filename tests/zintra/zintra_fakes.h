#pragma once
// Recording stand-ins for the zintra dialog's windows and save prompt, and a frame builder.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "wireless/engine/frame_assembly.h"
#include "zintra/log_file.h"
#include "zintra/zintra_view.h"

namespace orv::test {

// A whole frame: F0 C0 addr gain battery 00 n samples checksum.
inline std::vector<std::uint8_t> MakeFrame(int addr, int gain, int battery,
                                           const std::vector<std::uint8_t>& samples) {
    std::vector<std::uint8_t> f = {0xF0,
                                   0xC0,
                                   static_cast<std::uint8_t>(addr),
                                   static_cast<std::uint8_t>(gain),
                                   static_cast<std::uint8_t>(battery),
                                   0,
                                   static_cast<std::uint8_t>(samples.size())};
    f.reserve(f.size() + samples.size() + 1);
    f.insert(f.end(), samples.begin(), samples.end());
    f.push_back(CheckSum(f.data(), static_cast<int>(f.size())));
    return f;
}

// One call made on the view, flattened.
struct ViewCall {
    std::string what;  // Insert, Update, Delete, Show, Details, Wave, LogFailed
    int addr = -1;
    std::string text;  // item text, caption, or the details joined by '|'
    int image = -1;
    bool operator==(const ViewCall&) const = default;
};

class RecordingView : public IZintraView {
  public:
    void InsertDeviceItem(const DeviceItem& item) override {
        Record({"Insert", item.addr, item.text, item.image});
    }
    void UpdateDeviceItem(const DeviceItem& item) override {
        Record({"Update", item.addr, item.text, item.image});
    }
    void DeleteDeviceItem(int addr) override { Record({"Delete", addr, "", -1}); }
    void ShowDevice(int addr, const char* caption) override { Record({"Show", addr, caption, -1}); }
    void ShowDetails(const DeviceDetails& f) override {
        Record({"Details", -1,
                std::string(f.addr) + "|" + f.interval + "|" + f.rateText + "|" + f.gain + "|" +
                    f.battery,
                -1});
    }
    void LogFailed(int kind, const Status& why) override {
        Record({"LogFailed", kind, why.message(), why.error()});
    }

    std::vector<ViewCall> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<ViewCall> Calls(const std::string& what) const {
        std::vector<ViewCall> out;
        for (const ViewCall& c : Calls())
            if (c.what == what) out.push_back(c);
        return out;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

  private:
    void Record(ViewCall c) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(c));
    }
    mutable std::mutex mutex_;
    std::vector<ViewCall> calls_;
};

// Keeps the points the way the wave view would: cleared, replaced, appended.
class RecordingWave : public IWaveSink {
  public:
    void AddSamples(const WaveSample* v, int n) override { points.insert(points.end(), v, v + n); }
    void Clear() override {
        points.clear();
        ++clears;
    }
    void SetSamples(const WaveSample* s, int n) override { points.assign(s, s + n); }

    std::vector<WaveSample> points;
    int clears = 0;
};

// Answers the save prompt with a fixed path, or cancels; remembers what it was asked.
class AnswerPrompt : public IPrompts {
  public:
    explicit AnswerPrompt(std::optional<std::string> answer) : answer_(std::move(answer)) {}
    void MessageBox(const std::string& text) override { messages.push_back(text); }
    std::optional<std::string> AskSavePath(const SaveFileRequest& request) override {
        asked.push_back(request.defaultName);
        lastTitle = request.title;
        lastFilter = request.filter;
        return answer_;
    }
    std::vector<std::string> messages;
    std::vector<std::string> asked;
    std::string lastTitle;
    std::string lastFilter;

  private:
    std::optional<std::string> answer_;
};

// A fresh folder under the test temp dir, removed with the object.
class TempFolder {
  public:
    TempFolder() {
        // A random name made only if nobody has it: tests of several programs run at once.
        // The clock joins the random device, which some C++ libraries seed alike in every
        // process.
        std::mt19937_64 random(std::random_device{}() ^
                               static_cast<std::uint64_t>(
                                   std::chrono::steady_clock::now().time_since_epoch().count()));
        std::error_code ec;
        const auto base = std::filesystem::temp_directory_path(ec);
        for (int attempt = 0; attempt < 100 && !ec; ++attempt) {
            const auto candidate = base / ("zintra_test_" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate, ec)) {
                path_ = candidate;
                return;
            }
        }
    }
    ~TempFolder() {
        if (path_.empty()) return;
        // Windows deletes no file still open, and a log's writer thread may be closing it yet.
        std::error_code ec;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::filesystem::remove_all(path_, ec);
            if (!ec) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    bool Made() const { return !path_.empty(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace orv::test
