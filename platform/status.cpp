#include "platform/status.h"

#include <cstring>

namespace orv {

Status Status::FromErrno(std::string what, int err) {
    char buf[256];
    // GNU strerror_r may return a static string instead of filling buf.
    const char* text = strerror_r(err, buf, sizeof buf);
    return {Kind::System, err, std::move(what) + ": " + text};
}

}  // namespace orv
