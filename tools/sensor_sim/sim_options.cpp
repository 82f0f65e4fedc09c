/*
 * Turns the command line into a SimOptions in one pass over the arguments, followed by checks on
 * options that depend on each other. ParseSimOptions handles the flags, --sensors and --each
 * itself and passes other options with a value to ParseOption, which falls back on
 * ParseBeatOption. The range and the --each text are only remembered during the pass; BuildSensors
 * expands them afterwards, so their order on the command line does not matter. CheckBeatOptions
 * comes last because it needs the final rate, breathing and file names. A false result from
 * ParseSimOptions comes with a message in error, and the options may then be partly filled.
 */
#include "tools/sensor_sim/sim_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace orv {
namespace {

// Accepts text only when strtod consumes all of it and the value lies in lo..hi, both ends
// included. The empty string is refused first, since strtod would return 0 with end already at the
// terminator. A nan fails both comparisons. out is written even when the result is false.
bool ToNumber(const std::string& text, double lo, double hi, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && out >= lo && out <= hi;
}

// Reads the integer through ToNumber, so 1e3 is taken as 1000 and 20.0 as 20, while 2.5 fails the
// comparison with its truncated value. The range test runs before the cast to long, which keeps
// the cast within what the type can hold. out changes only on success, unlike in ToNumber.
template <class T>
bool ToInt(const std::string& text, long lo, long hi, T& out) {
    double v = 0;
    if (!ToNumber(text, static_cast<double>(lo), static_cast<double>(hi), v) ||
        v != static_cast<long>(v))
        return false;
    out = static_cast<T>(v);
    return true;
}

// Takes two hex digits per byte, in the order written: 78563412 gives 0x78, 0x56, 0x34, 0x12.
// Bytes before a bad pair are already stored when it returns false.
bool ParseSerial(const std::string& text, std::array<std::uint8_t, 4>& serial) {
    if (text.size() != 8) return false;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        const std::string pair = text.substr(static_cast<size_t>(2 * i), 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        if (*end != '\0') return false;
        serial[static_cast<size_t>(i)] = static_cast<std::uint8_t>(v);
    }
    return true;
}

// One value of a sensor's settings: a number, or "LO..HI" spread evenly over count sensors, of
// which this is the index-th.
template <class T>
bool ToSpread(const std::string& text, long lo, long hi, int index, int count, T& out) {
    // Text without ".." is a single value, which every sensor sharing the settings gets alike.
    const size_t dots = text.find("..");
    if (dots == std::string::npos) return ToInt(text, lo, hi, out);
    long first = 0, last = 0;
    // Both ends have to lie in lo..hi, so the values spread between them do too.
    if (!ToInt(text.substr(0, dots), lo, hi, first) || !ToInt(text.substr(dots + 2), lo, hi, last))
        return false;
    // Multiplying before dividing lets the last sensor land exactly on the upper end: 20..40 over
    // 5 sensors gives 20, 25, 30, 35, 40. A falling range works as well, with a negative span. A
    // lone sensor takes the first value, which also avoids dividing by zero.
    const long span = count > 1 ? (last - first) * index / (count - 1) : 0;
    out = static_cast<T>(first + span);
    return true;
}

// "addr=5,battery=80,gain=3,period=20,samples=10,silent-after=5000,noise=2,corrupt-every=9";
// the sensor is the index-th of count sharing these settings.
bool ParseSensor(const std::string& text, SensorConfig& s, int index = 0, int count = 1) {
    // Splits the text at commas and each item at its first '='. Empty text has no items and
    // succeeds, leaving s as it came; BuildSensors relies on this when --each is not given. A key
    // given twice keeps its last value.
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t eq = item.find('=');
        if (eq == std::string::npos) return false;
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        // Stays false when no key below matches, so an unknown key is refused in the same way as a
        // bad value.
        bool ok = false;
        // addr and noise take one value only; the other keys go through ToSpread and accept
        // LO..HI.
        if (key == "addr")
            ok = ToInt(value, 0, 255, s.addr);
        else if (key == "battery")
            ok = ToSpread(value, 0, 255, index, count, s.battery);
        else if (key == "gain")
            ok = ToSpread(value, 0, 255, index, count, s.gain);
        else if (key == "period")
            ok = ToSpread(value, 1, 60000, index, count, s.periodMs);
        else if (key == "samples")
            ok = ToSpread(value, 0, 80, index, count, s.samples);
        else if (key == "silent-after")
            ok = ToSpread(value, 0, 86400000, index, count, s.silentAfterMs);
        else if (key == "noise")
            ok = ToNumber(value, 0, 100, s.noise);
        else if (key == "corrupt-every")
            ok = ToSpread(value, 0, 1000000, index, count, s.corruptEvery);
        if (!ok) return false;
    }
    return true;
}

// The beat options of pulse mode; false when the option is none of them.
bool ParseBeatOption(const std::string& opt, const std::string& value, SimOptions& o, bool& ok) {
    // Two answers come back: the return value tells whether the name is known, ok whether its
    // value was good. --ectopic-every 1 thus returns true with ok false, and ParseOption reports a
    // bad value and not an unknown option. The file options store the text first and then refuse
    // it if it is empty.
    ArtefactSettings& a = o.pulse.wave.beats.artefacts;
    if (opt == "--hrv-sdnn")
        ok = ToNumber(value, 0, 300, o.hrvSdnnMs);
    else if (opt == "--hrv-rmssd")
        ok = ToNumber(value, 0, 300, o.hrvRmssdMs);
    else if (opt == "--rr-file")
        ok = !(o.rrFile = value).empty();
    else if (opt == "--beats-out")
        ok = !(o.beatsOut = value).empty();
    else if (opt == "--ectopic-every")
        ok = ToInt(value, 2, 1000000, a.ectopicEvery);
    else if (opt == "--missed-every")
        ok = ToInt(value, 2, 1000000, a.missedEvery);
    else if (opt == "--dropout-every")
        ok = ToNumber(value, 0.1, 1e6, a.dropoutEveryS);
    else if (opt == "--dropout-len")
        ok = ToNumber(value, 0.005, 3600, a.dropoutLenS);
    else if (opt == "--clip-every")
        ok = ToNumber(value, 0.1, 1e6, a.clipEveryS);
    else if (opt == "--clip-len")
        ok = ToNumber(value, 0.005, 3600, a.clipLenS);
    else
        return false;
    return true;
}

bool StretchOptionsFit(double every, double len, const char* name, std::string& error) {
    // Zero stands for not given, which is unambiguous since ParseBeatOption takes no period under
    // 0.1 and no length under 0.005. The test fails when just one of the two is set.
    if ((every > 0) != (len > 0)) {
        error = std::string("--") + name + "-every and --" + name + "-len go together";
        return false;
    }
    // With neither option given both are 0 and len >= every holds, so the second condition is
    // needed to let that case through.
    if (len >= every && every > 0) {
        error = std::string("--") + name + "-len must be shorter than --" + name + "-every";
        return false;
    }
    return true;
}

// "N" (addresses 0 .. N-1, N up to 256) or "A-B" (A up to B, decimal or 0x hex).
bool ParseRange(const std::string& text, int& first, int& last) {
    // "16" gives 0 to 15, and "0x10-0x4F" gives 16 to 79, which is 64 sensors. Text that starts
    // with a dash has an empty first address and is refused.
    const size_t dash = text.find('-');
    auto address = [](const std::string& t, int& out) {
        if (t.empty()) return false;
        char* end = nullptr;
        errno = 0;
        // Base 0 lets the prefix choose the radix, so 0x10 is read as 16 and 10 as ten.
        const long v = std::strtol(t.c_str(), &end, 0);
        if (errno != 0 || *end != '\0' || v < 0 || v > 255) return false;
        out = static_cast<int>(v);
        return true;
    };
    if (dash == std::string::npos) {
        int n = 0;
        if (!ToInt(text, 1, 256, n)) return false;
        first = 0;
        last = n - 1;
        return true;
    }
    // Refusing A above B guarantees BuildSensors a count of at least one.
    return address(text.substr(0, dash), first) && address(text.substr(dash + 1), last) &&
           first <= last;
}

// The --sensors range, each with the --each settings, then each --sensor in place of its own.
bool BuildSensors(SimOptions& o, int first, int last, const std::string& each, std::string& error) {
    // The --sensor entries collected during the pass are set aside so that the range can come
    // first in the list. A moved-from vector has no specified content, hence the clear before it
    // is filled again.
    const std::vector<SensorConfig> listed = std::move(o.sensors);
    o.sensors.clear();
    const int count = last - first + 1;
    // addr is an int because a range may end at 255: an 8-bit counter would wrap to 0 and the loop
    // would not end.
    for (int addr = first; first >= 0 && addr <= last; ++addr) {
        SensorConfig s;
        // Each sensor starts from a fresh SensorConfig and takes its own share of a spread:
        // 0x10-0x12 with period=20..40 gives 20, 30 and 40 ms.
        if (!ParseSensor(each, s, addr - first, count)) {
            error = "bad value '" + each + "' for --each";
            return false;
        }
        // Set after the parse, so that the range decides the address.
        s.addr = static_cast<std::uint8_t>(addr);
        o.sensors.push_back(s);
    }
    // A sensor with a known address is replaced where it stands, which keeps the order of the
    // range; one outside the range goes to the end. Two --sensor entries for the same address
    // leave the later one, because the first is already in the list when the second is looked up.
    for (const SensorConfig& s : listed) {
        auto same = [&](const SensorConfig& c) { return c.addr == s.addr; };
        if (auto it = std::find_if(o.sensors.begin(), o.sensors.end(), same); it != o.sensors.end())
            *it = s;
        else
            o.sensors.push_back(s);
    }
    return true;
}

// The beat options together: what goes with what, and the interval model solved.
bool CheckBeatOptions(SimOptions& o, std::string& error) {
    BeatSettings& b = o.pulse.wave.beats;
    // A negative figure means not given, since 0 is a value both options accept.
    const bool hrv = o.hrvSdnnMs >= 0 || o.hrvRmssdMs >= 0;
    // The lengths and dropoutFlat are named here as well, so that one given without its period
    // still reaches the checks below and gets its message.
    const bool any = hrv || !o.rrFile.empty() || !o.beatsOut.empty() || b.artefacts.Any() ||
                     b.artefacts.dropoutLenS > 0 || b.artefacts.clipLenS > 0 ||
                     b.artefacts.dropoutFlat;
    if (!any) return true;
    // The first rule broken is the one reported. --hrv-sdnn alone together with --rr-file, for
    // example, is told about the missing --hrv-rmssd before the clash with the file.
    const char* why = nullptr;
    if (!o.replayFile.empty())
        why = "--replay plays recorded samples: it has no beats to place or tell";
    else if (hrv && (o.hrvSdnnMs < 0 || o.hrvRmssdMs < 0))
        why = "--hrv-sdnn and --hrv-rmssd go together";
    else if (hrv && !o.rrFile.empty())
        why = "--rr-file gives the intervals: it cannot go with --hrv-sdnn and --hrv-rmssd";
    else if (b.artefacts.dropoutFlat && b.artefacts.dropoutEveryS <= 0)
        why = "--dropout-flat needs --dropout-every and --dropout-len";
    if (why) {
        error = why;
        return false;
    }
    const ArtefactSettings& a = b.artefacts;
    // StretchOptionsFit writes its own message, and || stops at the first failure, so the dropout
    // message is not overwritten by the clip one.
    if (!StretchOptionsFit(a.dropoutEveryS, a.dropoutLenS, "dropout", error) ||
        !StretchOptionsFit(a.clipEveryS, a.clipLenS, "clip", error))
        return false;
    // Set for any of the beat options, even --beats-out alone, and only after the combination has
    // passed the checks above.
    b.timed = true;
    // The solver applies limits that ParseBeatOption cannot know, as they depend on the rate. At
    // 72 bpm the mean interval is 833 ms and a fifth of it about 167 ms, so --hrv-sdnn 200 is
    // accepted as a number but refused here. Without the two HRV options b.model is left as it
    // was.
    return !hrv || SolveRrModel(o.pulse.wave.bpm, o.hrvSdnnMs, o.hrvRmssdMs,
                                o.pulse.wave.real.breathsPerMinute, b.model, error);
}

// One option with its value; false with error set when the option is unknown or bad.
bool ParseOption(const std::string& opt, const std::string& value, SimOptions& o,
                 std::string& error) {
    // Each branch converts the value straight into its field and leaves the verdict in ok, so a
    // refused value may already have been stored; the caller has to drop the options on false.
    WaveSettings& w = o.pulse.wave;
    bool ok = false;
    // --baud takes 0 or 300 and up, so 1 to 299 are refused although they lie in the range given
    // to ToInt. --seed fills two fields, the wave's and the receiver's, from the same text.
    if (opt == "--com")
        ok = ToInt(value, 1, 9999, o.com);
    else if (opt == "--baud")
        ok = ToInt(value, 0, 4000000, o.baud) && (o.baud == 0 || o.baud >= 300);
    else if (opt == "--duration")
        ok = ToNumber(value, 0, 1e6, o.durationS);
    else if (opt == "--seed")
        ok = ToInt(value, 0, 0xFFFFFFFFL, w.seed) && ToInt(value, 0, 0xFFFFFFFFL, o.receiver.seed);
    else if (opt == "--serial")
        ok = ParseSerial(value, o.pulse.serial);
    else if (opt == "--gain")
        ok = ToInt(value, 0, 255, o.pulse.gain);
    else if (opt == "--bpm")
        ok = ToNumber(value, 10, 300, w.bpm);
    else if (opt == "--rate") {
        // The range alone would let 300 through, so the four rates are compared one by one.
        ok = ToInt(value, 200, 500, o.pulse.rateHz) &&
             (o.pulse.rateHz == 200 || o.pulse.rateHz == 250 || o.pulse.rateHz == 400 ||
              o.pulse.rateHz == 500);
    } else if (opt == "--amplitude")
        ok = ToNumber(value, 0, 1000, w.amplitude);
    else if (opt == "--noise")
        ok = ToNumber(value, 0, 100, w.noise);
    else if (opt == "--spikes")
        ok = ToNumber(value, 0, 6000, w.spikesPerMinute);
    else if (opt == "--drift")
        ok = ToNumber(value, 0, 100, w.real.driftBpm);
    else if (opt == "--jitter")
        ok = ToNumber(value, 0, 0.3, w.real.jitter);
    else if (opt == "--breathing")
        ok = ToNumber(value, 1, 60, w.real.breathsPerMinute);
    else if (opt == "--wander")
        ok = ToNumber(value, 0, 10, w.real.wander);
    else if (opt == "--swing")
        ok = ToNumber(value, 0, 0.9, w.real.swing);
    else if (opt == "--notch")
        ok = ToNumber(value, 0, 1, w.real.notch);
    else if (opt == "--motion")
        ok = ToNumber(value, 0, 60, w.real.motionPerMinute);
    else if (opt == "--offset")
        ok = ToNumber(value, -255, 255, w.real.offset);
    else if (opt == "--second-wave")
        ok = ToNumber(value, 0, 1, w.real.secondWave);
    else if (opt == "--camera")
        ok = ToNumber(value, 0, 0.8, w.real.camera);
    else if (opt == "--replay")
        ok = !(o.replayFile = value).empty();
    else if (opt == "--sample-log")
        ok = !(o.sampleLog = value).empty();
    else if (opt == "--write")
        ok = !(o.writeFile = value).empty();
    else if (opt == "--frame-log")
        ok = !(o.frameLog = value).empty();
    else if (opt == "--marks")
        ok = !(o.marksLog = value).empty();
    else if (opt == "--junk-every")
        ok = ToInt(value, 0, 1000000, o.receiver.junkEvery);
    else if (opt == "--corrupt-every")
        ok = ToInt(value, 0, 1000000, o.receiver.corruptEvery);
    else if (opt == "--sensor") {
        // Parsed into a local first, so a bad specification adds nothing to the list. It is parsed
        // as the only sensor of its group, which makes a LO..HI value come out as LO.
        SensorConfig s;
        ok = ParseSensor(value, s);
        if (ok) o.sensors.push_back(s);
    } else if (!ParseBeatOption(opt, value, o, ok)) {
        // Reached when neither this chain nor ParseBeatOption knows the name. For a beat option
        // ParseBeatOption has filled ok, and the shared message below applies.
        error = "unknown option " + opt;
        return false;
    }
    if (!ok) error = "bad value '" + value + "' for " + opt;
    return ok;
}

}  // namespace

bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
    // A typical wrist first, so that the realism options given override it wherever they stand.
    for (const std::string& a : args) {
        // Typical() replaces the whole of real, so doing this inside the main loop would wipe a
        // --drift given before --realistic.
        if (a == "--realistic") o.pulse.wave.real = WaveRealism::Typical();
    }
    // -1 means that --sensors was not given; 0 could not serve, being a valid first address.
    int first = -1, last = -1;
    std::string each;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help ends the parse at once: later arguments are not looked at and the checks after the
        // loop are skipped. A bad argument before it still fails.
        if (a == "--help" || a == "-h") {
            o.help = true;
            return true;
        }
        // The first loop has dealt with it. Without this skip the general "--" branch would take
        // the next argument as its value.
        if (a == "--realistic") continue;
        // The flags without a value are tested before the general "--" branch for the same reason.
        // A new flag belongs above that branch.
        if (a == "-v" || a == "--verbose")
            o.verbose = true;
        else if (a == "--16bit")
            o.pulse.serial[3] = 0x40;
        else if (a == "--sampling")
            o.pulse.samplingAtStart = true;
        else if (a == "--dropout-flat")
            o.pulse.wave.beats.artefacts.dropoutFlat = true;
        else if (a == "pulse")
            o.mode = SimOptions::Mode::Pulse;
        else if (a == "wireless")
            o.mode = SimOptions::Mode::Wireless;
        else if (a == "--sensors" && i + 1 < args.size()) {
            // ++i consumes the value. When --sensors is the last argument, the condition on i
            // fails and the final branch reports the missing value.
            if (!ParseRange(args[++i], first, last)) {
                error = "bad value '" + args[i] + "' for --sensors";
                return false;
            }
        } else if (a == "--each" && i + 1 < args.size()) {
            // A throwaway sensor checks the text early, so a mistake is reported even before the
            // range is known. The text itself is kept, because a LO..HI spread needs the sensor
            // count, which a later --sensors may still change.
            SensorConfig probe;
            each = args[++i];
            if (each.find("addr=") != std::string::npos || !ParseSensor(each, probe)) {
                error = "bad value '" + each + "' for --each";
                return false;
            }
        } else if (a.rfind("--", 0) == 0 && i + 1 < args.size()) {
            // rfind with position 0 is a prefix test: it can match only at the start of the
            // argument.
            if (!ParseOption(a, args[++i], o, error)) return false;
        } else {
            // "--bpm" at the very end is told that its value is missing, while a stray word or an
            // unknown short flag is an unexpected argument.
            error = a.rfind("--", 0) == 0 ? "missing value for " + a : "unexpected argument " + a;
            return false;
        }
    }
    // An empty --each counts as not given.
    if (!each.empty() && first < 0) {
        error = "--each needs --sensors";
        return false;
    }
    if (first >= 0 && !BuildSensors(o, first, last, each, error)) return false;
    // The default pair is added after BuildSensors, so it appears only when neither --sensors nor
    // --sensor supplied one. The initialisers go by position and depend on the order of the fields
    // in SensorConfig.
    if (o.mode == SimOptions::Mode::Wireless && o.sensors.empty()) {
        o.sensors.push_back({1, 90, 3, 20, 4, -1});
        o.sensors.push_back({2, 60, 5, 40, 8, -1});
    }
    // Runs after the loop so that --bpm or --breathing may follow the HRV options and still be the
    // values the model is solved for.
    return CheckBeatOptions(o, error);
}

// The text is fixed and printed as it stands, so defaults and limits quoted in it have to be
// changed by hand together with the parser, such as 0..300 for --hrv-sdnn. Being a raw string, it
// shows \r\n as typed, and it would end early at a closing parenthesis followed directly by a
// double quote.
std::string SimUsage() {
    return R"(Usage: sensor-sim [pulse|wireless] [options]

Creates a pseudo-terminal, registers it as COM<n> in the port map and plays a sensor on it
until Ctrl-C, SIGTERM or --duration; the link is removed when it ends.

common options
  --com N            COM number to register (default COM3 for pulse, COM4 for wireless)
  --baud B           line rate the bytes are paced at (default 115200, 8N1: B/10 bytes/s);
                     0: no line limit, as a USB receiver (CDC-ACM) hands over its frames:
                     every frame leaves on its due millisecond
  --duration S       end after S seconds
  --seed N           seed of the noise and wave generators (default 1)
  -v, --verbose      print commands, replies and a timing summary on stderr
  -h, --help         this text
  --version          the version
  --marks FILE       about every 300 ms a sample takes the top value of its width (the
                     first sensor's, in wireless mode), and the CLOCK_MONOTONIC time in ns
                     when its bytes were written goes to FILE, one a line (for
                     bench/delay_bench.sh)

pulse mode: the wrist pulse sensor (samples at 200 Hz after the start command)
  --serial HEX8      serial bytes in wire order (default 78563412); a fourth byte of 20 or
                     more makes a 16-bit sensor
  --16bit            the default serial number with a fourth byte of 40
  --gain G           gain step at power-up (default 3)
  --bpm R            pulse rate (default 72)
  --rate HZ          samples per second at power-up: 200 (default), 250, 400 or 500
  --sampling         send samples from power-up, before any start command (for a terminal)
  --amplitude A      peak-to-peak wave at gain 3 in 8-bit units (default 60; x1.25 per step)
  --noise N          noise standard deviation in 8-bit units (default 1)
  --spikes K         single-sample spikes per minute, 16-bit mode (default 6)
  --replay FILE      replay samples from FILE (one integer per line), looping
  --sample-log FILE  write every sample sent as "%d \r\n"
  --write FILE       no port: write --duration seconds (default 60) of samples at the
                     power-up rate and gain to FILE as a record file, then end

pulse mode, a wave like a real wrist's (all off unless given; --realistic turns on a
typical wrist at rest: drift 6, jitter 0.03, wander 0.3, swing 0.15, notch 0.7)
  --realistic        start from the typical wrist; the options below override it
  --drift D          the rate swings +-D bpm over about 90 s (typical 6)
  --jitter J         beat-to-beat variation, standard deviation as a fraction of the
                     interval (typical 0.03; 0..0.3)
  --breathing B      breaths per minute the wander and swing follow (default 15)
  --wander W         baseline wander, fraction of the pulse (typical 0.3)
  --swing S          amplitude swing with breathing, fraction of the pulse (typical 0.15)
  --notch N          0..1, how much the dicrotic notch's depth varies (typical 0.7)
  --motion K         bursts of motion artefact per minute, 1-3 s each (typical 1)
  --offset U         wave centre moved by U 8-bit units; tops clip at the rail (e.g. 60)
  --second-wave H    a second wave after each beat, H (0..1) of the beat's height, as a
                     reflected wave or a tall dicrotic wave makes (e.g. 0.9; replaces --notch)
  --camera H         a camera held to a finger: three small peaks through each beat, each up
                     to H (0..0.8) of the pulse (e.g. 0.5)
  weak 16-bit waves: --16bit --amplitude 10 (a pulse of 20 units of 511 at gain 3)

pulse mode, beats at known times (any of these places each pulse's peak on its beat's
time, the shape stretched to the interval; they replace --drift and --jitter only where
--hrv-* or --rr-file give the intervals)
  --beats-out FILE   write the true beats as CSV: time_s,interval_ms,kind; time_s counts
                     from the first sample sent (its index / the rate), kind is normal,
                     ectopic or missed; a dropout, flat or clipped stretch is a row at its
                     start with its length as interval_ms
  --hrv-sdnn MS      intervals with this SDNN (0..300, at most a fifth of the mean interval)
  --hrv-rmssd MS     ... and this RMSSD; both or neither. Breathing sine (--breathing),
                     0.1 Hz and 0.02 Hz sines and noise, solved for the two figures
  --rr-file FILE     play these intervals, in a loop: one interval in ms (200 to 6000) per
                     line, blank lines allowed (replaces --bpm)
  --ectopic-every N  every N-th beat comes at 65 % of its interval with a pulse of 60 %
                     height, and the next after a full compensatory pause
  --missed-every N   every N-th beat has no pulse
  --dropout-every S  every S seconds the sensor shows 0 for --dropout-len seconds
  --dropout-len S    length of each dropout, shorter than --dropout-every
  --dropout-flat     dropouts hold the last sample instead of falling to 0
  --clip-every S     every S seconds the wave's middle moves to the top of the range for
                     --clip-len seconds: the upper half of every pulse is held there
  --clip-len S       length of each clipped stretch, shorter than --clip-every

wireless mode: the USB receiver of the wireless sensors
  --sensor SPEC      addr=A,battery=B,gain=G,period=MS,samples=N,silent-after=MS,
                     noise=SD,corrupt-every=K (repeatable; default two sensors, addresses 1
                     and 2; defaults battery 90, gain 3, period 20, samples 4, noise 1)
  --sensors RANGE    many sensors: N (addresses 0 to N-1, up to 256) or A-B (e.g. 0x10-0x4F);
                     a --sensor for one of them replaces its settings
  --each SETTINGS    the settings of every --sensors sensor, as --sensor without addr; a value
                     LO..HI is spread from the first sensor to the last, e.g. period=20..40
                     gives each its own frame rate
  --junk-every K     noise bytes before every K-th frame
  --corrupt-every K  a wrong checksum in every K-th frame of the stream
  --frame-log FILE   write every intact frame sent as hex bytes, one per line
  the beat options above give every sensor's wave beats at known times, each sensor its own
  (its seed is --seed plus its address); --beats-out DIR then writes a file per sensor,
  DIR/sensor-XX-truth.csv, its times from the sensor's first sample
)";
}

}  // namespace orv
