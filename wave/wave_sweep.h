#pragma once
// The state and rules of the wave view, without any window: the held samples, the sweep,
// the sample-rate measurement, the figures shown and what each change asks to repaint.
// Not thread-safe: CWaveFeed, which both wave views hold, guards it with its mutex.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "wave/hrv_text.h"
#include "wave/pulse_rate_text.h"
#include "wave/sample_ring.h"

namespace orv {

// The two faces of the view, chosen when it is built.
enum class WaveLayout { Pulse, Wireless };

// Left, top, right, bottom in client coordinates; right and bottom are exclusive.
struct WaveRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const WaveRect&) const = default;
};

// Receives the areas a change needs repainted.
class WaveDamage {
  public:
    virtual ~WaveDamage() = default;
    virtual void Invalidate(const WaveRect& area) = 0;
    // The columns [left, right) between the rows [top, bottom): the wave's new stretch.
    virtual void InvalidateStrip(int left, int right, int top, int bottom) = 0;
    virtual void InvalidateAll() = 0;
};

struct WaveColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const WaveColor&) const = default;
};

inline constexpr WaveColor kWaveBlack{0, 0, 0};
inline constexpr WaveColor kWaveWhite{255, 255, 255};
inline constexpr WaveColor kWaveRed{255, 0, 0};
inline constexpr WaveColor kWaveBlue{0, 0, 255};
inline constexpr WaveColor kWaveGreen{0, 128, 0};

// A horizontal line across the panel.
struct WaveLevelLine {
    int y = 0;
    WaveColor color;
};

// A vertex of the white wave; moveTo starts a new run instead of drawing a line to it.
struct WaveVertex {
    int x = 0;
    int y = 0;
    bool moveTo = false;
};

// The places a figure can be written; each keeps its laid-out text between paints.
enum class WaveTextSlot { PulseRate, Amplitude, RateOrValue, Rmssd, Sdnn };
inline constexpr int kWaveTextSlots = 5;

struct WaveText {
    std::string text;  // UTF-8
    WaveRect rect;
    WaveTextSlot slot = WaveTextSlot::PulseRate;
};

// Everything one paint draws, in drawing order: black fill, reference lines, wave, the
// lowest-level line, texts.
// Built under the view's lock; drawn outside it. Reused between paints so nothing is
// allocated once it has grown.
struct WavePicture {
    WaveRect client;
    std::vector<WaveLevelLine> levels;
    std::vector<WaveVertex> wave;
    bool showLowest = false;  // frozen: a green line at the lowest sample shown
    WaveLevelLine lowest;
    std::vector<WaveText> texts;
};

// Damage gathered between paints without allocating: one rectangle of wave (the bounds of every
// strip asked for), a few small rectangles (the texts), or everything.
class GatheredDamage : public WaveDamage {
  public:
    static constexpr int kMaxAreas = 4;

    void Invalidate(const WaveRect& area) override;
    void InvalidateStrip(int left, int right, int top, int bottom) override;
    void InvalidateAll() override;

    bool Empty() const { return !all && stripLeft >= stripRight && areaCount == 0; }
    void Reset() { *this = GatheredDamage{}; }

    bool all = false;
    int stripLeft = 0;  // columns [stripLeft, stripRight); empty when stripRight <= stripLeft
    int stripRight = 0;
    int stripTop = 0;  // rows [stripTop, stripBottom)
    int stripBottom = 0;
    int areaCount = 0;
    std::array<WaveRect, kMaxAreas> areas{};
};

class WaveSweep {
  public:
    static constexpr int kMaxPoints = 1024;

    explicit WaveSweep(WaveLayout layout) : layout_(layout) {}

    WaveLayout Layout() const { return layout_; }
    bool WindowExists() const { return windowExists_; }

    // Window life: OnCreate empties the sweep; between OnDestroy and OnCreate the view
    // drops samples and repaints nothing.
    void OnCreate();
    void OnDestroy() { windowExists_ = false; }
    // capacity = client width / xScale, truncated, at most 1024. The height bounds a new
    // sample's damage to the rows its stretch of wave covers; 0 (unknown): the full height.
    void OnSize(int clientWidth, int clientHeight = 0);

    void AddSample(WaveSample v, WaveDamage& damage) { AddSamples(&v, 1, damage); }
    // The same as AddSample for each in turn; the clock is read once for the whole batch.
    void AddSamples(const WaveSample* v, int count, WaveDamage& damage);
    void SetSamples(const WaveSample* samples, int count, WaveDamage& damage);
    void Clear();
    void SetScale(float x, float y, WaveDamage& damage);
    void SetFrozen(bool on, WaveDamage& damage);
    // value 0 shows no PR text; kPulseRateUnsure shows "PR: --" in the pulse layout.
    void SetPulseRate(int value, WaveDamage& damage);
    void SetAmplitude(int value, WaveDamage& damage);
    // The pulse layout's RMSSD and SDNN texts below the amplitude; only a text that changed is
    // repainted.
    void SetHrv(const HrvText& text, WaveDamage& damage);

    // Recomputes the text rectangles from the client rectangle and fills picture with what
    // the panel shows.
    void Paint(const WaveRect& client, WavePicture& picture);

    float xScale = 1.0f;
    float yScale = 1.0f;
    int pointCount = 0;
    int capacity = kMaxPoints;
    std::array<WaveSample, kMaxPoints> points{};
    int pulseRate = 0;  // kPulseRateUnsure: "PR: --" (pulse layout)
    WaveRect prRect;
    WaveRect rateRect;  // valueRect in the Wireless layout: the latest sample's value
    WaveRect ampRect;
    bool frozen = false;
    int amplitude = 0;
    HrvText hrv;
    WaveRect rmssdRect;
    WaveRect sdnnRect;
    std::uint32_t rateCounter = 0;
    std::uint32_t sampleRate = 0;
    Tick rateStart = 0;

  private:
    void MeasureRate(Tick now, WaveDamage& damage);
    void LayOutTexts(const WaveRect& client);
    // Adds the white wave and returns the lowest of samples 1 onward (1024 when none).
    int AddWave(int base, WavePicture& picture) const;
    void AddTexts(WavePicture& picture) const;
    void AddHrvTexts(WavePicture& picture) const;
    int SampleY(int base, int s) const;
    // Where the wave's zero lies in a client area of this height.
    int Base(int clientBottom) const;
    // Damages the stretch from the previous sample into the newest one.
    void DamageNewest(WaveDamage& damage) const;
    // Damages the whole wave shown, which a new sweep wipes.
    void DamageShownWave(WaveDamage& damage) const;

    WaveLayout layout_;
    int clientHeight_ = 0;
    bool windowExists_ = false;
};

}  // namespace orv
