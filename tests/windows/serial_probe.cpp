// Drives the Windows serial line against a pulse sensor (the simulator's pseudo-terminal mapped to
// a Wine COM port) for serial_under_wine.sh:
//   serial_probe missing COMn   the open is refused with a reason
//   serial_probe talk COMn      the start command is written and samples are read back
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

int Talk(CSerialLine& line, bool untilHangUp) {
    if (orv::Status st = line.Configure({115200, 'n', 8, 1}); !st) {
        std::printf("configure: %s\n", st.message().c_str());
        return 1;
    }
    const std::uint8_t start[2] = {0x20, '2'};
    if (orv::Status st = line.Write(start, sizeof start); !st) {
        std::printf("write: %s\n", st.message().c_str());
        return 1;
    }
    const Outcome o =
        untilHangUp ? ReadFor(line, SIZE_MAX, 20000, true) : ReadFor(line, kSamples, 10000, false);
    std::printf("%zu bytes, hang-up %s, %ld empty wake-ups\n", o.bytes, o.hungUp ? "yes" : "no",
                o.emptyWakeUps);
    // No spinning: a wake-up that finds nothing is rare, not one per loop.
    if (o.emptyWakeUps > 1000) return 1;
    return untilHangUp ? (o.hungUp && o.bytes > 0 ? 0 : 1) : (o.bytes >= kSamples ? 0 : 1);
}

// A wait for the next byte is pending on a line most of the time; the system writes into the
// line's memory when that wait ends. Freed memory is taken up at once by blocks of the sizes
// such a line uses and a known pattern, which must still be there a while after the close.
int Reopen(const std::string& port) {
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        CSerialLine line;
        if (orv::Status st = line.Open(port); !st) {
            std::printf("open: %s\n", st.message().c_str());
            return 1;
        }
        std::thread reader([&line] {
            const std::uint8_t start[2] = {0x20, '2'};
            static_cast<void>(line.Write(start, sizeof start));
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
        std::fprintf(stderr, "usage: serial_probe missing|talk|hangup|reopen COMn\n");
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
    return Talk(line, mode == "hangup");
}
