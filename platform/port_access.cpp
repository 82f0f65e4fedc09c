/*
 * Turns a device node's mode and group, plus two lists of group ids, into one sentence for the
 * user. The group bits are tested first, then the owner bits, and the first match decides the
 * text.
 */
#include "platform/port_access.h"

#include <algorithm>
#include <cstdio>

namespace orv {
namespace {

constexpr unsigned kOwnerReadWrite = 0600;
constexpr unsigned kGroupReadWrite = 0060;

// Every given bit must be set: 0640 & 0060 leaves 0040, so a group that may only read does not
// pass.
bool Has(unsigned mode, unsigned bits) { return (mode & bits) == bits; }

// "owner root, group dialout, mode 660"
std::string Permissions(const PortAccess& port) {
    // The 07777 mask leaves at most four octal digits, which fit in 8 bytes with the terminator.
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", port.mode & 07777u);
    return "owner " + port.owner + ", group " + port.group + ", mode " + mode;
}

bool Contains(const std::vector<unsigned>& groups, unsigned gid) {
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

}  // namespace

std::string PortAccessAdvice(const PortAccess& port, const std::vector<unsigned>& userGroups,
                             const std::vector<unsigned>& loginGroups) {
    if (Has(port.mode, kGroupReadWrite)) {
        // The database knows the membership but the process lacks it: only a new login helps.
        if (!Contains(userGroups, port.gid) && Contains(loginGroups, port.gid))
            return "your user was added to the " + port.group +
                   " group after this session began; log out and in again";
        if (!Contains(userGroups, port.gid))
            return "the port belongs to the " + port.group + " group; add your user to it";
        return "your user is in the port's group, yet the system refuses it: " + Permissions(port);
    }
    if (Has(port.mode, kOwnerReadWrite))
        return "the port's permissions let only its owner in: " + Permissions(port);
    return "the port's permissions let no one in: " + Permissions(port);
}

}  // namespace orv
