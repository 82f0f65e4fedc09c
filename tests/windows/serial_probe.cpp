// Drives the Windows serial line against a pulse sensor (the simulator's pseudo-terminal mapped to
// a Wine COM port) for serial_under_wine.sh:
//   serial_probe missing COMn   the open is refused with a reason
//   serial_probe talk COMn      the start command is written and samples are read back, in order
//   serial_probe idle COMn      an idle line's input sleeps; samples then wake it and are read in
//                               order; after "waiting for hang-up" the far end going away wakes
//                               it and reads as a hang-up
//   serial_probe hangup COMn    reads until the far end goes away ("reading" once data flows)
//   serial_probe reopen COMn    opens, reads on another thread and closes, again and again, and
//                               finds memory freed by each close untouched afterwards
// Exit status 0 when the line behaved as it should.
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_line.h"
#include "platform/win32_api.h"

namespace {

using orv::CSerialLine;

// Three seconds of the sensor's samples (200 a second, a byte each in 8-bit mode).
constexpr size_t kSamples = 600;
using orv::ReadResult;
const std::uint8_t kStart[2] = {0x20, '2'};
const std::uint8_t kStop[2] = {0x20, '3'};
// A waiting line may wake now and then with nothing to read, never once per wait.
constexpr long kFewWakeUps = 5;

// Waits on the line's input and reads until want bytes came, the line hung up or ms passed.
// Counts the wake-ups that found nothing, so a spinning wait shows.
struct Outcome {
    size_t bytes = 0;
    bool hungUp = false;
    long emptyWakeUps = 0;
};

Outcome ReadFor(CSerialLine& line, size_t want, int ms, bool announce) {
    Outcome out;
    orv::Deadline deadline(ms);
    std::uint8_t buf[512];
    while (!deadline.Expired() && out.bytes < want) {
        const DWORD r = ::WaitForSingleObject(line.Input().Handle(),
                                              static_cast<DWORD>(deadline.RemainingMs()));
        if (r != WAIT_OBJECT_0) continue;
        const ReadResult res = line.Read(buf, sizeof buf);
        if (res.state == ReadResult::State::HangUp) {
            out.hungUp = true;
            break;
        }
        if (res.state == ReadResult::State::Error) {
            std::printf("read error %d\n", res.error);
            break;
        }
        if (res.state == ReadResult::State::Empty) {
            ++out.emptyWakeUps;
            continue;
        }
        if (out.bytes == 0 && announce) {
            std::printf("reading\n");
            std::fflush(stdout);
        }
        out.bytes += res.count;
    }
    return out;
}

// Reads want bytes after the start command, in requests of 1 to 16 bytes so that every way a
// request can meet what the line holds is taken: the sensor echoes the command, then sends the
// samples it replays (0, 1, ... 255, again), so any byte lost, doubled or out of place shows.
bool ReadInOrder(CSerialLine& line, size_t want) {
    orv::Deadline deadline(10000);
    std::vector<std::uint8_t> got;
    std::uint8_t buf[16];
    size_t request = 1;
    long emptyWakeUps = 0;
    while (!deadline.Expired() && got.size() < want + sizeof kStart) {
        const DWORD r = ::WaitForSingleObject(line.Input().Handle(),
                                              static_cast<DWORD>(deadline.RemainingMs()));
        if (r != WAIT_OBJECT_0) continue;
        const ReadResult res = line.Read(buf, request);
        request = request % sizeof buf + 1;
        if (res.state == ReadResult::State::Empty) {
            ++emptyWakeUps;
            continue;
        }
        if (res.state != ReadResult::State::Data) {
            std::printf("read ended (state %d, error %d) after %zu bytes\n",
                        static_cast<int>(res.state), res.error, got.size());
            return false;
        }
        got.insert(got.end(), buf, buf + res.count);
    }
    if (got.size() < want + sizeof kStart) {
        std::printf("%zu bytes of %zu\n", got.size(), want + sizeof kStart);
        return false;
    }
    if (std::memcmp(got.data(), kStart, sizeof kStart) != 0) {
        std::printf("the echo of the start command came as %02x %02x\n", got[0], got[1]);
        return false;
    }
    for (size_t i = sizeof kStart + 1; i < got.size(); ++i)
        if (got[i] != static_cast<std::uint8_t>(got[i - 1] + 1)) {
            std::printf("sample %zu is %u after %u\n", i - sizeof kStart, got[i], got[i - 1]);
            return false;
        }
    std::printf("%zu samples in order, %ld empty wake-ups\n", got.size() - sizeof kStart,
                emptyWakeUps);
    return emptyWakeUps <= 1000;
}

// The sensor sends nothing before the start command, so the line's input has no reason to wake;
// then samples wake it; then, stopped and pulled, it wakes for the hang-up alone.
int Idle(CSerialLine& line) {
    constexpr int kQuietMs = 3000;
    long wakeUps = 0;
    std::uint8_t buf[64];
    for (orv::Deadline quiet(kQuietMs); !quiet.Expired();) {
        if (::WaitForSingleObject(line.Input().Handle(), static_cast<DWORD>(quiet.RemainingMs())) !=
            WAIT_OBJECT_0)
            continue;
        ++wakeUps;
        const ReadResult res = line.Read(buf, sizeof buf);
        if (res.state != ReadResult::State::Empty) {
            std::printf("an idle line read state %d\n", static_cast<int>(res.state));
            return 1;
        }
    }
    std::printf("%ld wake-ups in %d ms with nothing arriving\n", wakeUps, kQuietMs);
    if (wakeUps > kFewWakeUps) return 1;
    if (!line.Write(kStart, sizeof kStart) || !ReadInOrder(line, 200)) return 1;
    if (!line.Write(kStop, sizeof kStop)) return 1;
    std::printf("waiting for hang-up\n");
    std::fflush(stdout);
    long emptyWakeUps = 0;
    for (orv::Deadline deadline(30000); !deadline.Expired();) {
        if (::WaitForSingleObject(line.Input().Handle(),
                                  static_cast<DWORD>(deadline.RemainingMs())) != WAIT_OBJECT_0)
            continue;
        const ReadResult res = line.Read(buf, sizeof buf);
        if (res.state == ReadResult::State::Empty) ++emptyWakeUps;
        if (res.state == ReadResult::State::HangUp) {
            // The hang-up stays: the input stays signalled and the next read says it again.
            const bool stays = ::WaitForSingleObject(line.Input().Handle(), 0) == WAIT_OBJECT_0 &&
                               line.Read(buf, sizeof buf).state == ReadResult::State::HangUp;
            std::printf("hang-up%s, %ld empty wake-ups while waiting for it\n",
                        stays ? "" : " not kept", emptyWakeUps);
            return stays && emptyWakeUps <= kFewWakeUps ? 0 : 1;
        }
        if (res.state == ReadResult::State::Error) {
            std::printf("read error %d\n", res.error);
            return 1;
        }
    }
    std::printf("no hang-up; %ld empty wake-ups\n", emptyWakeUps);
    return 1;
}

int Talk(CSerialLine& line, bool untilHangUp) {
    if (orv::Status st = line.Configure({115200, 'n', 8, 1}); !st) {
        std::printf("configure: %s\n", st.message().c_str());
        return 1;
    }
    if (orv::Status st = line.Write(kStart, sizeof kStart); !st) {
        std::printf("write: %s\n", st.message().c_str());
        return 1;
    }
    if (!untilHangUp) return ReadInOrder(line, kSamples) ? 0 : 1;
    const Outcome o = ReadFor(line, SIZE_MAX, 20000, true);
    std::printf("%zu bytes, hang-up %s, %ld empty wake-ups\n", o.bytes, o.hungUp ? "yes" : "no",
                o.emptyWakeUps);
    // No spinning: a wake-up that finds nothing is rare, not one per loop.
    if (o.emptyWakeUps > 1000) return 1;
    return o.hungUp && o.bytes > 0 ? 0 : 1;
}

// A wait for the next byte is pending on a line most of the time; the system writes into the
// line's memory when that wait ends. Freed memory is taken up at once by blocks of the sizes
// such a line uses and a known pattern, which must still be there a while after the close.
// The first rounds close a quiet line, its wait armed by the closing thread itself; the others
// read on another thread first, which arms the wait there.
int Reopen(const std::string& port) {
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        CSerialLine line;
        if (orv::Status st = line.Open(port); !st) {
            std::printf("open: %s\n", st.message().c_str());
            return 1;
        }
        if (round < kRounds / 2) {
            std::uint8_t buf[64];
            if (line.Read(buf, sizeof buf).state != ReadResult::State::Empty) {
                std::printf("round %d: a quiet sensor sent something\n", round);
                return 1;
            }
        }
        std::thread reader([&line, round] {
            if (round < kRounds / 2) return;
            static_cast<void>(line.Write(kStart, sizeof kStart));
            ReadFor(line, 20, 2000, false);
            // Read until nothing waits, as a reader does before it waits: that arms the wait.
            std::uint8_t buf[64];
            while (line.Read(buf, sizeof buf).state == ReadResult::State::Data) {
            }
        });
        reader.join();
        line.Close();
        std::vector<std::vector<std::uint8_t>> blocks;
        for (size_t size = 16; size <= 256; size += 8)
            for (int i = 0; i < 8; ++i) blocks.emplace_back(size, std::uint8_t{0xA5});
        ::Sleep(30);
        for (const auto& b : blocks)
            for (std::uint8_t v : b)
                if (v != 0xA5) {
                    std::printf("round %d: memory freed by the close was written afterwards\n",
                                round);
                    return 1;
                }
    }
    std::printf("%d opens and closes, freed memory untouched\n", kRounds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: serial_probe missing|talk|idle|hangup|reopen COMn\n");
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "reopen") return Reopen(argv[2]);
    CSerialLine line;
    const orv::Status st = line.Open(argv[2]);
    if (mode == "missing") {
        std::printf("%s\n", st ? "opened" : st.message().c_str());
        return !st && !st.message().empty() && !line.IsOpen() ? 0 : 1;
    }
    if (!st) {
        std::printf("open: %s\n", st.message().c_str());
        return 1;
    }
    if (mode == "idle") {
        if (orv::Status st = line.Configure({115200, 'n', 8, 1}); !st) {
            std::printf("configure: %s\n", st.message().c_str());
            return 1;
        }
        return Idle(line);
    }
    return Talk(line, mode == "hangup");
}
