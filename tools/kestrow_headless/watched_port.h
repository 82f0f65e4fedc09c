#pragma once
// A port that passes everything to another one, keeping the commands written to it and counting
// the bytes read, so that a driver, test or benchmark can tell what went over the line.
// GUI thread only.
#include <cstdint>
#include <vector>

#include "pulse/link/comm_port.h"

namespace orv {

class CWatchedPort : public ICommPort {
  public:
    explicit CWatchedPort(ICommPort& inner) : inner_(inner) {}
    Status Open(const CommSettings& s) override { return inner_.Open(s); }
    bool IsOpen() const override { return inner_.IsOpen(); }
    void Close() override { inner_.Close(); }
    CommEvent PollEvent() override { return inner_.PollEvent(); }
    int InBufferCount() override { return inner_.InBufferCount(); }
    int Input(std::uint8_t* buf, int max) override {
        const int n = inner_.Input(buf, max);
        bytesIn += n;
        return n;
    }
    Status Output(const std::uint8_t* data, int n) override {
        // Every command starts with a space and its code byte.
        if (n >= 2 && data[0] == 0x20) commands.push_back(data[1]);
        return inner_.Output(data, n);
    }
    Waitable Notify() const override { return inner_.Notify(); }

    bool Sent(std::uint8_t code) const {
        for (std::uint8_t c : commands)
            if (c == code) return true;
        return false;
    }

    std::vector<std::uint8_t> commands;
    long long bytesIn = 0;

  private:
    ICommPort& inner_;
};

}  // namespace orv
