/*
 * Checks the sentence shown to a user when a serial port refuses to open. Table rows pair a port's
 * owner, group and mode with two lists of group ids, and one loop compares the answer of
 * PortAccessAdvice with the expected text. The function works on these values alone, so the test
 * needs no real port or account.
 */
#include "platform/port_access.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Rows fill the fields by position, so the order here must match them. Within port the values are
// owner name, group name, group id and mode.
struct AdviceCase {
    const char* name;
    PortAccess port;
    // Groups the running session holds now.
    std::vector<unsigned> userGroups;
    // Groups the user database lists. An id found here but not in userGroups, such as 20 in the
    // second row, means a new login will help.
    std::vector<unsigned> loginGroups;
    const char* advice;
};

// The mode decides before membership does: with 0600 and group 0, a user in group 0 is still told
// that only the owner gets in. The group must have both read and write, so 0620 and 0640 give that
// answer too.
TEST(PortAccessAdvice, JoiningTheGroupIsAdvisedOnlyWhenItWouldHelp) {
    const AdviceCase cases[] = {
        {"group may read and write, user outside it",
         {"root", "dialout", 20, 0660},
         {1000, 27},
         {1000, 27},
         "the port belongs to the dialout group; add your user to it"},
        {"user added to the group after logging in",
         {"root", "dialout", 20, 0660},
         {1000, 27},
         {1000, 27, 20},
         "your user was added to the dialout group after this session began; log out and in "
         "again"},
        {"group dropped from the database while the session still has it",
         {"root", "dialout", 20, 0660},
         {1000, 20},
         {1000},
         "your user is in the port's group, yet the system refuses it: owner root, group dialout, "
         "mode 660"},
        {"group may read and write, user already in it",
         {"root", "dialout", 20, 0660},
         {1000, 20},
         {1000, 20},
         "your user is in the port's group, yet the system refuses it: owner root, group dialout, "
         "mode 660"},
        {"nobody may open it",
         {"root", "root", 0, 0000},
         {1000},
         {1000},
         "the port's permissions let no one in: owner root, group root, mode 000"},
        {"group may only write (a login terminal)",
         {"alice", "tty", 5, 0620},
         {1000},
         {1000},
         "the port's permissions let only its owner in: owner alice, group tty, mode 620"},
        {"group may only read",
         {"root", "dialout", 20, 0640},
         {1000},
         {1000},
         "the port's permissions let only its owner in: owner root, group dialout, mode 640"},
        {"only the owner may read and write",
         {"root", "root", 0, 0600},
         {0, 1000},
         {0, 1000},
         "the port's permissions let only its owner in: owner root, group root, mode 600"},
        {"owner without a name",
         {"4242", "dialout", 20, 0000},
         {},
         {},
         "the port's permissions let no one in: owner 4242, group dialout, mode 000"},
        {"special bits are shown with the mode",
         {"root", "uucp", 14, 02660},
         {14},
         {14},
         "your user is in the port's group, yet the system refuses it: owner root, group uucp, "
         "mode 2660"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortAccessAdvice(c.port, c.userGroups, c.loginGroups), c.advice) << c.name;
}

}  // namespace
}  // namespace orv
