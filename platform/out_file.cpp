#include "platform/out_file.h"

#include <cerrno>

#include "platform/call_within.h"

namespace orv {

Status COutFile::Open(const std::string& path) {
    Close();
    struct Opened {
        COutFile file;
        Status status;
    };
    std::optional<Opened> opened = CallWithin(kOpenWait, [path] {
        Opened o;
        o.status = o.file.OpenNow(path);
        return o;
    });
    if (!opened)
        return Status::FromSystem("open " + path, ETIMEDOUT,
                                  "its folder does not answer (a network folder out of reach?)");
    if (!opened->status) return opened->status;
    *this = std::move(opened->file);
    return Status::Ok();
}

}  // namespace orv
