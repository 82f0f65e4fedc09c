/*
 * Turns the arguments of zintra-capture into a CaptureOptions and holds the text of --help.
 * ParseCaptureOptions walks the arguments once, left to right: flags are set on the spot, while an
 * option with a value goes through IsValueOption and then ParseOption, which checks the range and
 * stores the value. Rules that involve more than one option, or what the build supports, wait
 * until the walk is done, because options may come in any order. The first problem ends the parse
 * with its reason in error, and the options read up to then stay filled in.
 */
#include "tools/zintra_capture/capture_options.h"

#include <cerrno>
#include <cstdlib>

namespace orv {
namespace {

// A whole number in lo..hi, decimal or with 0x in hexadecimal (sensor addresses are written
// in hexadecimal on the strip, "传感器_1A", and in decimal in the address field).
bool ToInt(const std::string& text, long lo, long hi, int& out) {
    // The size test keeps a bare "0x" out of the hexadecimal branch; it is then read as decimal,
    // stops at the 'x' and is refused. "0x1A" becomes the digits "1A" and gives 26.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // strtol itself would accept a sign or a leading space, so these are refused first; this also
    // covers a sign after the prefix, as in "0x-5".
    if (digits.empty() || digits[0] == '-' || digits[0] == '+' || digits[0] == ' ') return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(digits.c_str(), &end, hex ? 16 : 10);
    // errno catches a number too large for long, and *end catches trailing text, so "12a" fails
    // instead of passing as 12. out is written only after every check, so a refused value leaves
    // the caller's number alone.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Reads a positive number of seconds, fractions allowed. Unlike ToInt it writes out even when it
// returns false, so out counts only after a true result.
bool ToSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // strtod also understands "inf" and "nan". The range test refuses both: infinity is above the
    // upper limit, and a comparison with NaN is false.
    out = std::strtod(text.c_str(), &end);
    // Up to a year: enough for any capture, and far from overflowing the millisecond clock.
    return errno == 0 && *end == '\0' && out > 0 && out <= 366.0 * 86400;
}

// Tells whether an option takes the next argument as its value. The list must match the branches
// of ParseOption: an option named only here would be refused there as a bad value, and one named
// only there would be reported as unknown.
bool IsValueOption(const std::string& opt) {
    for (const char* known : {"--com", "--baud", "--protocol-log", "--data-log", "--address",
                              "--edf-dir", "--beats-dir", "--seconds", "--report", "--mqtt",
                              "--mqtt-qos", "--mqtt-queue", "--mqtt-receiver", "--mqtt-settings"})
        if (opt == known) return true;
    return false;
}

// One option with its value; false with error set when the value is bad.
bool ParseOption(const std::string& opt, const std::string& value, CaptureOptions& o,
                 std::string& error) {
    // Stays false unless a branch accepts the value. The text options assign first and then test
    // the stored string, so an empty value is refused like a number out of range.
    bool ok = false;
    if (opt == "--com")
        ok = ToInt(value, 1, 9999, o.com);
    else if (opt == "--baud")
        ok = ToInt(value, 1201, 4000000, o.baud);
    else if (opt == "--protocol-log")
        ok = !(o.protocolLog = value).empty();
    else if (opt == "--data-log")
        ok = !(o.dataLog = value).empty();
    else if (opt == "--mqtt") {
#if ORV_HAVE_MQTT
        MqttUrl url;
        // The URL is parsed here only to check it; what is kept is the text as given, and only if
        // the parse succeeds.
        ok = ParseMqttUrl(value, url, error) && !(o.mqtt.url = value).empty();
        // Returns at once so that the general message at the end does not replace what
        // ParseMqttUrl put in error.
        if (!ok) return false;
#else
        ok = !(o.mqtt.url = value).empty();
#endif
    } else if (opt == "--mqtt-qos")
        ok = ToInt(value, 0, 2, o.mqtt.qos);
    else if (opt == "--mqtt-queue") {
        // ToInt writes an int while the queue length is a size_t, hence the detour. After a bad
        // value n is still 0, which goes no further because the whole parse then fails.
        int n = 0;
        ok = ToInt(value, 1, 10000000, n);
        o.mqtt.queue = static_cast<size_t>(n);
    } else if (opt == "--mqtt-receiver")
        ok = !(o.mqtt.receiver = value).empty();
    else if (opt == "--mqtt-settings")
        ok = !(o.mqtt.settingsPath = value).empty();
    else if (opt == "--edf-dir")
        ok = !(o.edfDir = value).empty();
    else if (opt == "--beats-dir")
        ok = !(o.beatsDir = value).empty();
    else if (opt == "--address")
        ok = ToInt(value, 1, 255, o.address);
    else if (opt == "--seconds")
        ok = ToSeconds(value, o.seconds);
    else if (opt == "--report")
        ok = ToInt(value, 1, 3600, o.reportEveryS);
    // For example, "--com 0" gives "bad value '0' for --com".
    if (!ok) error = "bad value '" + value + "' for " + opt;
    return ok;
}

}  // namespace

// Fills o on top of what it already holds, so the defaults are those of a freshly made
// CaptureOptions. When an option is repeated, the last value stays.
bool ParseCaptureOptions(const std::vector<std::string>& args, CaptureOptions& o,
                         std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--list")
            o.list = true;
        else if (a == "--mqtt-frames")
            o.mqtt.frames = true;
        else if (a == "--hrv")
            o.hrv = true;
        else if (IsValueOption(a)) {
            // An option at the very end has nothing to take; without this test the ++i below would
            // read past the vector.
            if (i + 1 == args.size()) {
                error = "missing value for " + a;
                return false;
            }
            // ++i steps over the value, so the loop does not look at it as an option. The next
            // argument is taken whatever it looks like, even with a leading dash.
            if (!ParseOption(a, args[++i], o, error)) return false;
        } else {
            // rfind with position 0 can match only at the start, so this is a prefix test: "--foo"
            // is an unknown option, "foo" an unexpected argument.
            error = (a.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + a;
            return false;
        }
    }
    // These three need no port, so they leave before --com is required. A bad argument anywhere on
    // the line has already failed the parse, even next to --help.
    if (o.help || o.version || o.list) return true;
    if (o.com == 0) {
        error = "--com N is required";
        return false;
    }
#if ORV_HAVE_MQTT
    // Has to wait until the loop is over: the default name contains the port number, and --com may
    // come after the --mqtt options.
    if (o.mqtt.receiver.empty()) o.mqtt.receiver = DefaultReceiverName(o.com);
#else
    // libmosquitto is built for Linux only.
    if (!o.mqtt.url.empty()) {
        error = "--mqtt is not available in this build";
        return false;
    }
#endif
#if !ORV_HAVE_EDF
    // libedf is built for Linux only.
    if (!o.edfDir.empty()) {
        error = "--edf-dir is not available in this build";
        return false;
    }
#endif
    // Two empty paths are equal too, but mean that neither log was asked for, hence the first
    // test.
    if (!o.protocolLog.empty() && o.protocolLog == o.dataLog) {
        error = "the protocol log and the data log must be different files";
        return false;
    }
    return true;
}

std::string CaptureUsage() {
    // In a raw string the quotes and the \r\n further down are printed just as typed. A closing
    // parenthesis directly followed by a quote would end the text early.
    return R"(Usage: zintra-capture --com N [--baud B] [--protocol-log FILE] [--data-log FILE]
                      [--address A] [--edf-dir DIR] [--mqtt URL [--mqtt-...]]
                      [--seconds S] [--report S]
  or:  zintra-capture --list | --help | --version

Listens to the wireless sensors' USB receiver on COM N, as the zintra dialog does, without a
window: writes the dialog's logs, prints a line per sensor heard every few seconds and a
summary at the end. Stops on Ctrl-C, SIGTERM or after --seconds.

  --com N            COM port of the receiver (see --list)
  --baud B           line rate, more than 1200 (default 115200)
  --protocol-log F   every intact frame as hex bytes, one line each ("F0 C0 1A ...")
  --data-log F       the samples of one sensor's frames, decimal, one line per frame
  --address A        the sensor whose samples the data log gets, 1-255 or 0x01-0xFF
                     (default: the first heard)
  --edf-dir DIR      one EDF+ file per sensor in DIR (made if missing), named
                     sensor-XX-YYYYMMDD-hhmmss.edf; a sensor silent for over a second
                     starts a new file when heard again
  --hrv              each sensor's pulse rate, RMSSD and SDNN of the last 60 s in its
                     line and its MQTT state ("--" / null until the sensor's wave gives a
                     trusted minute of beats)
  --beats-dir DIR    one beat file per sensor with a pulse wave in DIR (made if missing),
                     named sensor-XX-YYYYMMDD-hhmmss-beats.csv: time_s,interval_ms,flag as
                     kestrow-offline --beats writes them, time_s from the sensor's first frame
  --mqtt URL         publish to an MQTT broker: mqtt://host[:port][/prefix] or mqtts://...
                     (TLS); topics <prefix>/<receiver>/sensors/<XX>/state once a second,
                     .../frames per intact frame with --mqtt-frames (see docs/user/mqtt.md)
  --mqtt-qos Q       0, 1 (default) or 2
  --mqtt-frames      publish every intact frame's samples too
  --mqtt-queue N     messages kept while the broker is away (default 10000; then the
                     oldest are dropped and counted); a broker that cannot be reached,
                     goes away, comes back or overflows the queue is told on stderr
  --mqtt-receiver R  the receiver's name in the topics (default <host>-COM<N>)
  --mqtt-settings F  user name, password and TLS files (default ~/.config/orv/mqtt.conf;
                     must be private to you: chmod 600); never on the command line
  --seconds S        stop after S seconds
  --report S         print the sensor lines every S seconds (default 5)
  --list             list the receivers' ports (USB adapters and simulators) and exit;
                     status 1 when there is none
  -h, --help         this text
  --version          the version

Log lines end in "\r\n"; an existing file is emptied. Exit status: 0 when stopped as asked,
1 when the port cannot be opened, the link is lost (adapter pulled), a log cannot be written
(the logs keep every whole line written before) or --list finds no port, 2 for a bad command
line, 3 when the MQTT broker was never reached (nothing was published).
)";
}

}  // namespace orv
