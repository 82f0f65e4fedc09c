#pragma once
// The commands the pulse demo sends to its sensor: bytes on the wire, the debugger dump of
// every transmission, opening the port and the retry of unanswered commands.
// No Qt. Lives in the dialog and runs on its thread, like the decoder it shares state with.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/prompts.h"
#include "platform/status.h"
#include "platform/texts.h"
#include "pulse/link/comm_port.h"
#include "pulse/link/sensor_decoder.h"

namespace orv {

inline constexpr std::uint8_t kCmdSerialNo = '1';
inline constexpr std::uint8_t kCmdStart = '2';
inline constexpr std::uint8_t kCmdStop = '3';
inline constexpr std::uint8_t kCmdGain = '4';
inline constexpr std::uint8_t kCmdBaseline = '5';
inline constexpr std::uint8_t kCmdRate = '7';
// Samples a second of each rate index command '7' sends (the hidden rate list's entries).
inline constexpr std::array<int, 4> kSampleRatesHz = {200, 250, 400, 500};

inline constexpr const char* kMsgBadPort = ORV_TEXT("orv", "端口号错误!");
inline constexpr const char* kMsgBadBaud = ORV_TEXT("orv", "请输入正确的波特率!");
inline constexpr const char* kMsgNoDevice = ORV_TEXT("orv", "未检测到传感器设备!");

// The value byte of the commands that carry one ('4' gain, '5' baseline, '7' rate index),
// read at the moment of sending so that a retry sends the current value.
class ICommandValues {
  public:
    virtual ~ICommandValues() = default;
    virtual int CommandValue(std::uint8_t code) const = 0;
};

// Writes bytes as upper-case hex pairs, each followed by a space: a label call (when given),
// the text in pieces of at most 256 characters, then "\n", each a separate debugger call.
void DumpHex(const std::uint8_t* bytes, int length, const char* label);

// The bytes of command code: 20 and the code, plus the value byte for '4', '5' and '7'.
int BuildCommand(std::uint8_t code, int value, std::uint8_t out[3]);

class CCommandLink {
  public:
    // What a timer tick's retry rule did.
    enum class TickAction { None, Resent, NoDevice };

    CCommandLink(CSensorDecoder& decoder, ICommPort& port, const ICommandValues& values);

    // Counts the command first (also when the port is closed), then sends it when the port is
    // open and records it as pending.
    void SendCommand(std::uint8_t code);
    // Opens COM port at the baud in baudText and, after 500 ms, asks for the serial number.
    // Whether it opened; wrong port or baud are told through prompts, a failed open leaves its
    // reason in openError().
    bool OpenCommPort(int port, const std::string& baudText, IPrompts& prompts);
    // The retry rule of a timer tick at time now.
    TickAction RetryTick(Tick now);

    // The wait after opening (the dialog's thread sleeps); tests put a fake clock's advance here.
    void SetWait(std::function<void(unsigned ms)> wait) { wait_ = std::move(wait); }
    const Status& openError() const { return openError_; }

    Tick cmdTick = 0;

  private:
    CSensorDecoder& decoder_;
    ICommPort& port_;
    const ICommandValues& values_;
    std::function<void(unsigned)> wait_;
    Status openError_;
};

}  // namespace orv
