#include "platform/status.h"

#include <cstring>

namespace orv {

Status Status::FromErrno(std::string what, int err) {
    char buf[256];
#ifdef _WIN32
    strerror_s(buf, sizeof buf, err);
    const char* text = buf;
#else
    // GNU strerror_r may return a static string instead of filling buf.
    const char* text = strerror_r(err, buf, sizeof buf);
#endif
    return {Kind::System, err, std::move(what) + ": " + text};
}

Status Status::FromSystem(std::string what, int err, const std::string& reason) {
    return {Kind::System, err, std::move(what) + ": " + reason};
}

}  // namespace orv
