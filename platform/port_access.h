#pragma once
// Advice for a user whom the system refused a port (EACCES), worked out from what the file
// system says of the device node alone. No system calls: the serial line gathers the facts.
#include <string>
#include <vector>

namespace orv {

// The device node's owner, group and permission bits.
struct PortAccess {
    std::string owner;  // user name, or its number when it has none
    std::string group;  // group name, or its number when it has none
    unsigned gid = 0;
    unsigned mode = 0;  // permission bits, as in st_mode & 07777
};

// Joining the port's group is advised only when the group may both read and write and the user
// is not in it yet (userGroups: the groups the user's process has; loginGroups: the groups the
// group database gives the user at the next login). A user the database lists but whose process
// lacks the group joined it after logging in, and is told to log out and in again. Otherwise the
// text says whom the permissions let in and names owner, group and mode, since no group
// membership would help.
std::string PortAccessAdvice(const PortAccess& port, const std::vector<unsigned>& userGroups,
                             const std::vector<unsigned>& loginGroups);

}  // namespace orv
