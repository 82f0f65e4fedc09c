/*
 * Turns a broker URL and a private key-value file into the structures a publisher is built from.
 * Both readers first reset their output to its defaults and then fill it step by step, so after a
 * failure the output may be partly filled and only the error counts. The settings file's type,
 * owner and mode are checked before its content is read.
 */
#include "mqtt/mqtt_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orv {
namespace {

// Carriage returns are trimmed too, so files with Windows line ends work. For two spaces, "a b"
// and a carriage return, a is 2 and the last kept index is 4, which gives length 3.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

}  // namespace

bool ParseMqttUrl(const std::string& text, MqttUrl& url, std::string& error) {
    url = MqttUrl{};
    std::string rest;
    if (text.rfind("mqtt://", 0) == 0) {
        rest = text.substr(7);
    } else if (text.rfind("mqtts://", 0) == 0) {
        rest = text.substr(8);
        url.tls = true;
        url.port = 8883;
    } else {
        error = "the broker URL must start with mqtt:// or mqtts://: " + text;
        return false;
    }
    // Tested before the text is split, so an '@' in the prefix is refused too. The message leaves
    // out the URL, as the part before the '@' may hold a password.
    if (rest.find('@') != std::string::npos) {
        error = "no user or password in the broker URL: they belong in the settings file";
        return false;
    }
    const size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        const std::string prefix = rest.substr(slash + 1);
        rest = rest.substr(0, slash);
        if (!prefix.empty()) url.prefix = prefix;
        while (!url.prefix.empty() && url.prefix.back() == '/') url.prefix.pop_back();
        if (url.prefix.empty() || url.prefix.find_first_of("+#") != std::string::npos) {
            error = "bad topic prefix in the broker URL: " + text;
            return false;
        }
    }
    const size_t colon = rest.rfind(':');
    if (colon != std::string::npos) {
        const std::string port = rest.substr(colon + 1);
        char* end = nullptr;
        const long p = std::strtol(port.c_str(), &end, 10);
        // "1883x" fails because end stops at the x, and "0" and "65536" fail the range. A number
        // too big for long is clamped by strtol and fails the range as well.
        if (port.empty() || *end != '\0' || p < 1 || p > 65535) {
            error = "bad port in the broker URL: " + text;
            return false;
        }
        url.port = static_cast<int>(p);
        rest = rest.substr(0, colon);
    }
    if (rest.empty()) {
        error = "no host in the broker URL: " + text;
        return false;
    }
    url.host = rest;
    return true;
}

std::string DefaultMqttSettingsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_CONFIG_HOME counts as unset. Without HOME the path starts at the current
    // folder: "./.config/orv/mqtt.conf".
    const std::string config = xdg && *xdg ? xdg : std::string(home ? home : ".") + "/.config";
    return config + "/orv/mqtt.conf";
}

Status ReadMqttSettings(const std::string& path, bool mustExist, MqttSettings& settings) {
    settings = MqttSettings{};
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // Only a missing file is excused; a folder that may not be searched, for example, is still
        // an error.
        if (errno == ENOENT && !mustExist) return Status::Ok();
        return Status::FromErrno("MQTT settings file " + path, errno);
    }
    if (!S_ISREG(st.st_mode))
        return Status::BadArgument("MQTT settings file " + path + " is not a regular file");
    if (st.st_uid != getuid())
        return Status::BadArgument("MQTT settings file " + path +
                                   " belongs to another user: it must be your own");
    // The mask covers every group and other bit: 0640 leaves 040 and is refused, 0600 leaves 0 and
    // passes.
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return Status::BadArgument("MQTT settings file " + path + " may be read by others (mode " +
                                   mode + "): it holds a password; chmod 600 " + path);
    }
    std::ifstream in(path);
    if (!in) return Status::FromErrno("MQTT settings file " + path, errno);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A '#' ends the text wherever it stands, so no value can contain one.
        const std::string text = Trim(line.substr(0, line.find('#')));
        if (text.empty()) continue;
        // Only the first '=' separates, so "password = a=b" gives the value "a=b".
        const size_t eq = text.find('=');
        const std::string key = eq == std::string::npos ? text : Trim(text.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : Trim(text.substr(eq + 1));
        std::string* field = key == "username"   ? &settings.username
                             : key == "password" ? &settings.password
                             : key == "cafile"   ? &settings.cafile
                             : key == "certfile" ? &settings.certfile
                             : key == "keyfile"  ? &settings.keyfile
                                                 : nullptr;
        // An empty value after '=' is accepted, but a line without '=' is not. When a key is
        // repeated, the last line wins.
        if (!field || eq == std::string::npos) {
            std::ostringstream where;
            where << path << ":" << number << ": not a setting: " << text;
            return Status::BadArgument("MQTT settings file " + where.str());
        }
        *field = value;
    }
    // getline ends the loop alike at the end of the file and on a read error; bad() tells them
    // apart.
    if (in.bad()) return Status::FromErrno("MQTT settings file " + path, errno);
    return Status::Ok();
}

}  // namespace orv
