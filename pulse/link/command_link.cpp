/*
 * Builds and sends the sensor's commands and repeats those left unanswered. SendCommand leaves the
 * pending code, the send count and the send time behind, and RetryTick decides from these whether
 * to send again or report that no device answered. The code and count live in the decoder, so its
 * state steers the retries too.
 */
#include "pulse/link/command_link.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/trace.h"

namespace orv {

void DumpHex(const std::uint8_t* bytes, int length, const char* label) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (label) OutputDebugStringA(label);
    char piece[256];
    size_t used = 0;
    // Flushes the moment the buffer fills, so used is below 256 at every write. A byte takes 3
    // characters, so a piece may end inside a group: 86 bytes go out as 256 characters and then 2.
    auto put = [&](char c) {
        piece[used++] = c;
        if (used == sizeof piece) {
            OutputDebugStringA(std::string_view(piece, used));
            used = 0;
        }
    };
    for (int i = 0; i < length; ++i) {
        put(kDigits[bytes[i] >> 4]);
        put(kDigits[bytes[i] & 0x0F]);
        put(' ');
    }
    if (used > 0) OutputDebugStringA(std::string_view(piece, used));
    OutputDebugStringA("\n");
}

int BuildCommand(std::uint8_t code, int value, std::uint8_t out[3]) {
    out[0] = 0x20;
    out[1] = code;
    if (code == kCmdGain || code == kCmdBaseline || code == kCmdRate) {
        out[2] = static_cast<std::uint8_t>(value & 0xFF);
        return 3;
    }
    return 2;
}

namespace {

// The baud text as a signed integer: leading digits with an optional sign, 0 when none.
int ParseBaud(const std::string& text) {
    const long v = std::strtol(text.c_str(), nullptr, 10);
    // Where long is wider than int, a plain cast would turn 4294976896 into 9600.
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

}  // namespace

CCommandLink::CCommandLink(CSensorDecoder& decoder, ICommPort& port, const ICommandValues& values)
    : decoder_(decoder), port_(port), values_(values), wait_([](unsigned ms) { Sleep(ms); }) {}

void CCommandLink::SendCommand(std::uint8_t code) {
    // Counted even on a closed port, so that RetryTick's limit is still reached when nothing can
    // be sent.
    decoder_.cmdCount += 1;
    if (!port_.IsOpen()) return;
    decoder_.pendingCmd = code;
    std::uint8_t bytes[3];
    const int n = BuildCommand(code, values_.CommandValue(code), bytes);
    cmdTick = GetTickCount();
    // A failed write counts like a lost command: the retry rule sends it again.
    port_.Output(bytes, n);
    DumpHex(bytes, n, "Send Data:");
}

bool CCommandLink::OpenCommPort(int port, const std::string& baudText, IPrompts& prompts) {
    openError_ = Status::Ok();
    if (port <= 0) {
        prompts.MessageBox(kMsgBadPort);
        return false;
    }
    const int baud = ParseBaud(baudText);
    // 1200 itself is refused, and so is text without leading digits, which parses to 0.
    if (baud <= 1200) {
        prompts.MessageBox(kMsgBadBaud);
        return false;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d,n,8,1", baud);
    // A port that is already open keeps its settings; only the wait and the serial number request
    // follow.
    if (!port_.IsOpen()) {
        openError_ = port_.Open(CommSettings{port, text, 2048, 512, true, true});
        if (!openError_) return false;
    }
    wait_(500);
    if (port_.IsOpen()) SendCommand(kCmdSerialNo);
    return true;
}

CCommandLink::TickAction CCommandLink::RetryTick(Tick now) {
    // The count includes the first send: starting from 0, a command goes out once and is repeated
    // at most twice, each time more than 400 ms after the last send.
    if (decoder_.pendingCmd != 0 && static_cast<Tick>(now - cmdTick) > 400 &&
        decoder_.cmdCount < 3) {
        SendCommand(decoder_.pendingCmd);
        return TickAction::Resent;
    }
    // Nothing here clears this state, so every later tick reports NoDevice again until the
    // decoder's fields change.
    const auto& s = decoder_.serialNo;
    if (decoder_.pendingCmd == kCmdSerialNo && decoder_.cmdCount >= 3 && s[0] == 0 && s[1] == 0 &&
        s[2] == 0 && s[3] == 0)
        return TickAction::NoDevice;
    return TickAction::None;
}

}  // namespace orv
