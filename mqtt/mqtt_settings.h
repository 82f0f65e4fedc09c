#pragma once
// Where to publish and as whom. The broker comes from a URL on the command line; the user name,
// password and TLS files only from a settings file private to the user, never from the command
// line, where other users see them. Plain logic; reading the settings file is its only I/O.
#include <string>

#include "platform/status.h"

namespace orv {

struct MqttUrl {
    std::string host;
    int port = 1883;
    bool tls = false;
    std::string prefix = "zintra";  // the topic tree's root
};

// mqtt://host[:port][/prefix] or mqtts://host[:port][/prefix] (TLS, port 8883 by default).
bool ParseMqttUrl(const std::string& text, MqttUrl& url, std::string& error);

struct MqttSettings {
    std::string username, password;
    std::string cafile, certfile, keyfile;  // TLS: the broker's CA, the client's own pair
};

// The settings file's default place: $XDG_CONFIG_HOME/orv/mqtt.conf (~/.config/orv/...).
std::string DefaultMqttSettingsPath();

// Reads "key = value" lines (username, password, cafile, certfile, keyfile; '#' starts a
// comment). A missing file at the default place means no settings; any other failure is an
// error naming the file: it cannot be read, it is not a regular file owned by the user, or
// others may read or write it ("chmod 600" says the message).
Status ReadMqttSettings(const std::string& path, bool mustExist, MqttSettings& settings);

}  // namespace orv
