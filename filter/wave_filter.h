#pragma once
// The pulse wave filter of our OrvFilter library, for 200 samples per second.
// Two 4-sample moving averages in a row: each has its zeros at 50 Hz and 100 Hz, so mains hum
// and the highest frequencies vanish, while the pulse (about 1-3 Hz, its edges below 15 Hz)
// passes nearly untouched. The impulse response is symmetric, so every frequency is delayed by
// the same 3 samples: peaks keep their shape and move by exactly 3 samples (15 ms).
#include <array>
#include <cstddef>

namespace orv {

class CWaveFilter50 {
  public:
    static constexpr int kDelay = 3;

    // One sample in, one filtered sample out (rounded). The first sample primes the history so
    // a stream that starts far from 0 shows no settling ramp.
    int Filter(int sample);
    void Reset() { primed_ = false; }

  private:
    static constexpr std::array<int, 7> kTaps = {1, 2, 3, 4, 3, 2, 1};  // sum 16
    std::array<int, 7> history_{};
    int next_ = 0;
    bool primed_ = false;
};

}  // namespace orv
