/*
 * Tests script the port by setting its public fields or calling Queue, then read back what the
 * code under test did to it. Opening and sending leave their mark in opens, open and sent, while
 * polling and reading serve bytes from the front of incoming. Nothing here locks, so the test and
 * the code under test must share one thread.
 */
#pragma once
// An in-memory port for tests: records what is sent, hands out bytes a test queued.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <vector>

#include "pulse/link/comm_port.h"

namespace orv::testing {

class FakeCommPort : public ICommPort {
  public:
    Status Open(const CommSettings& s) override {
        // Recorded before the failure check, so a failed attempt shows up in opens too.
        opens.push_back(s);
        if (failOpenErrno != 0)
            return Status::FromErrno("open COM" + std::to_string(s.commPort), failOpenErrno);
        open = true;
        return Status::Ok();
    }
    bool IsOpen() const override { return open; }
    void Close() override {
        open = false;
        // Unread bytes are lost on closing, but opens and sent stay for the test to examine.
        incoming.clear();
    }
    CommEvent PollEvent() override {
        if (!open) return CommEvent::None;
        // A hang-up hides waiting bytes from PollEvent, though Input would still hand them out.
        if (hungUp) return CommEvent::HangUp;
        return incoming.empty() ? CommEvent::None : CommEvent::DataReceived;
    }
    int InBufferCount() override {
        return static_cast<int>(std::min<size_t>(incoming.size(), 2048));
    }
    int Input(std::uint8_t* buf, int max) override {
        int n = 0;
        while (n < max && !incoming.empty()) {
            buf[n++] = incoming.front();
            incoming.pop_front();
        }
        return n;
    }
    Status Output(const std::uint8_t* data, int n) override {
        if (!open) return Status::BadArgument("closed");
        sent.emplace_back(data, data + n);
        return Status::Ok();
    }
    Waitable Notify() const override { return {}; }

    void Queue(std::initializer_list<std::uint8_t> bytes) {
        incoming.insert(incoming.end(), bytes);
    }
    void Queue(const std::vector<std::uint8_t>& bytes) {
        incoming.insert(incoming.end(), bytes.begin(), bytes.end());
    }

    bool open = false;
    bool hungUp = false;
    int failOpenErrno = 0;
    std::vector<CommSettings> opens;
    std::vector<std::vector<std::uint8_t>> sent;
    std::deque<std::uint8_t> incoming;
};

}  // namespace orv::testing
