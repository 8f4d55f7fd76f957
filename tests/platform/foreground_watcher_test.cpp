#include "platform/foreground_watcher.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/sim/sim_input.h"

namespace keydeck {
namespace {

TEST(ChooseForegroundWatcher, FollowsTheSessionEnvironment) {
    using Kind = ForegroundWatcherKind;
    using Env = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        Env env;
        bool windows;
        Kind kind;
        const char* reasonHas;  // a word the reason must hold; null: no reason
    };
    const Case cases[] = {
        {"Windows whatever the variables",
         {{"WAYLAND_DISPLAY", "wayland-0"}},
         true,
         Kind::Windows,
         nullptr},
        {"an X11 session",
         {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}},
         false,
         Kind::X11,
         nullptr},
        {"a bare X server", {{"DISPLAY", ":1"}}, false, Kind::X11, nullptr},
        {"sway",
         {{"XDG_SESSION_TYPE", "wayland"},
          {"WAYLAND_DISPLAY", "wayland-1"},
          {"SWAYSOCK", "/run/user/1000/sway-ipc.sock"},
          {"DISPLAY", ":0"}},
         false,
         Kind::Sway,
         nullptr},
        {"sway started from a tty",
         {{"XDG_SESSION_TYPE", "tty"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"SWAYSOCK", "/s"}},
         false,
         Kind::Sway,
         nullptr},
        {"Plasma Wayland",
         {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "KDE"}, {"DISPLAY", ":1"}},
         false,
         Kind::KWin,
         nullptr},
        {"Plasma X11",
         {{"XDG_SESSION_TYPE", "x11"}, {"XDG_CURRENT_DESKTOP", "KDE"}, {"DISPLAY", ":0"}},
         false,
         Kind::X11,
         nullptr},
        {"GNOME Wayland",
         {{"XDG_SESSION_TYPE", "wayland"},
          {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"},
          {"DISPLAY", ":0"}},
         false,
         Kind::None,
         "GNOME"},
        {"GNOME on X11",
         {{"XDG_SESSION_TYPE", "x11"}, {"XDG_CURRENT_DESKTOP", "GNOME"}, {"DISPLAY", ":0"}},
         false,
         Kind::X11,
         nullptr},
        {"another Wayland compositor",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         false,
         Kind::None,
         "Wayland"},
        {"no session at all", {}, false, Kind::None, "graphical"},
    };
    for (const Case& c : cases) {
        const auto choice = ChooseForegroundWatcher(
            [&](const char* name) -> std::optional<std::string> {
                auto it = c.env.find(name);
                if (it == c.env.end()) return std::nullopt;
                return it->second;
            },
            c.windows);
        EXPECT_EQ(choice.kind, c.kind) << c.name;
        if (c.reasonHas) {
            EXPECT_NE(choice.reason.find(c.reasonHas), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(choice.reason, "") << c.name;
        }
    }
}

TEST(ForegroundWatcherName, NamesEveryWatcher) {
    EXPECT_EQ(ForegroundWatcherName(ForegroundWatcherKind::X11), "X11");
    EXPECT_EQ(ForegroundWatcherName(ForegroundWatcherKind::Sway), "sway");
    EXPECT_EQ(ForegroundWatcherName(ForegroundWatcherKind::Windows), "Windows");
    EXPECT_EQ(ForegroundWatcherName(ForegroundWatcherKind::KWin), "KWin");
    EXPECT_EQ(ForegroundWatcherName(ForegroundWatcherKind::None), "");
}

TEST(SimForegroundWatcher, ReportsOnTheDispatcherThreadAndNothingAfterStop) {
    QueueDispatcher dispatcher;
    SimForegroundWatcher watcher(dispatcher);
    std::vector<std::string> seen;
    ASSERT_TRUE(watcher.Start([&](const ForegroundWindow& w) {
        EXPECT_TRUE(dispatcher.IsUiThread());
        seen.push_back(w.windowClass);
    }));
    ForegroundWindow w;
    w.windowClass = "Game";
    std::thread other([&] { watcher.Focus(w); });
    other.join();
    EXPECT_TRUE(seen.empty());  // not on the watcher's thread
    dispatcher.RunPending();
    EXPECT_EQ(seen, std::vector<std::string>{"Game"});

    // Queued before Stop, run after it: dropped.
    w.windowClass = "Editor";
    watcher.Focus(w);
    watcher.Stop();
    watcher.Focus(w);
    dispatcher.RunPending();
    EXPECT_EQ(seen, std::vector<std::string>{"Game"});

    SimForegroundWatcher failing(dispatcher, false);
    EXPECT_FALSE(failing.Start([](const ForegroundWindow&) {}));
    EXPECT_FALSE(failing.error().empty());
}

}  // namespace
}  // namespace keydeck
