#include "focus/watcher_status.h"

#include <gtest/gtest.h>

namespace keydeck {
namespace {

TEST(WatcherStatusLine, SaysWhichWatcherFollowsOrWhyNone) {
    using Kind = ForegroundWatcherKind;
    struct Case {
        ForegroundWatcherChoice choice;
        bool started;
        const char* error;
        const char* line;
    };
    const Case cases[] = {
        {{Kind::X11, ""}, true, "", "Following the window in front: X11"},
        {{Kind::Sway, ""}, true, "", "Following the window in front: sway"},
        {{Kind::Windows, ""}, true, "", "Following the window in front: Windows"},
        {{Kind::X11, ""},
         false,
         "cannot connect to the X display :0",
         "Per-application switching is not available: the X11 watcher could not start "
         "(cannot connect to the X display :0)."},
        {{Kind::KWin, ""},
         false,
         "",
         "Per-application switching is not available: the KWin watcher could not start."},
        {{Kind::None, "Not on GNOME."}, false, "", "Not on GNOME."},
        {{Kind::None, ""}, false, "", "Per-application switching is not available here."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WatcherStatusLine(c.choice, c.started, c.error), c.line);
    }
}

}  // namespace
}  // namespace keydeck
