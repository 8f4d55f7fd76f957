#include <gtest/gtest.h>

#include <string>

#include "input/sleep_guard.h"

namespace keydeck {
namespace {

// The notices as logind sends them, and what the guard did for each.
TEST(SleepGuardTest, ReleasesBeforeSleepTakesBackAndRelightsAfter) {
    struct Case {
        std::string notices;  // s: going to sleep, w: woke
        std::string actions;  // S: hook to sleep, W: hook woken, L: lighting sent
    };
    const Case cases[] = {
        {"sw", "SWL"},      {"ssw", "SWL"},  // a repeated notice releases nothing new
        {"w", "WL"},                         // a sleep whose notice was missed
        {"swsw", "SWLSWL"}, {"", ""},
    };
    for (const Case& c : cases) {
        std::string actions;
        SleepGuard guard(
            {[&](bool sleeping) { actions += sleeping ? 'S' : 'W'; }, [&] { actions += 'L'; }});
        for (char notice : c.notices) guard.OnPrepareForSleep(notice == 's');
        EXPECT_EQ(actions, c.actions) << c.notices;
        EXPECT_EQ(guard.asleep(), !c.notices.empty() && c.notices.back() == 's');
    }
}

}  // namespace
}  // namespace keydeck
