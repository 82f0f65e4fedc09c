#include "kestrow/control_states.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/pulse/fake_dialog.h"

namespace orv {
namespace {

constexpr int kIds[] = {1008, 1012, 1020, 1011, 1005, 1007, 1017, 1018, 1022};

TEST(ControlStates, RuleForEveryPortAndRunningState) {
    struct Case {
        bool portOpen;
        bool running;
        std::string enabled;  // one flag per id of kIds, in that order
    };
    const Case cases[] = {
        {false, false, "000000000"},
        {false, true, "000000000"},
        {true, false, "111111100"},  // start, not stop or record
        {true, true, "111111011"},   // stop and record, not start
    };
    for (const Case& c : cases) {
        std::map<int, bool> expected;
        for (size_t k = 0; k < std::size(kIds); ++k) expected[kIds[k]] = c.enabled[k] == '1';

        std::map<int, bool> rule;
        for (const ControlEnable& e : CControlStates::Rule(c.portOpen, c.running)) {
            rule[e.id] = e.enabled;
        }
        EXPECT_EQ(rule, expected) << "port " << c.portOpen << " running " << c.running;

        test::FakeItems items;
        items.enabled[1002] = true;  // open/close, exit, combos and filter keep their state
        CControlStates::UpdateControls(items, c.portOpen, c.running);
        expected[1002] = true;
        EXPECT_EQ(items.enabled, expected);
    }
}

}  // namespace
}  // namespace orv
