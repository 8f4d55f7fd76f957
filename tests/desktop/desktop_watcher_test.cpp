// Runs inside run_x11.sh or run_sway.sh: a display server with two windows of
// classes "Game" and "Editor", titled "Game window" and "Editor window".
//   KEYDECK_WATCHER         the watcher the session must get ("X11", "sway")
//   KEYDECK_PROGRAM         the program the windows belong to
//   KEYDECK_FOCUS_GAME, KEYDECK_FOCUS_EDITOR   commands that focus each window
//   KEYDECK_GAME_WINDOW, KEYDECK_EDITOR_WINDOW the windows' ids, when known
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "focus/auto_profile_switcher.h"
#include "platform/dispatcher.h"
#include "platform/foreground_watcher.h"

namespace keydeck {
namespace {

using Clock = std::chrono::steady_clock;

std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string Required(const char* name) {
    auto value = Env(name);
    return value ? *value : std::string{};
}

struct Seen {
    std::vector<ForegroundWindow> windows;
    std::vector<std::string> switches;
};

TEST(DesktopForegroundWatcher, FollowsFocusBetweenRealWindowsAndSwitchesProfiles) {
    const std::string expected = Required("KEYDECK_WATCHER");
    const std::string program = Required("KEYDECK_PROGRAM");
    const std::map<std::string, std::string> focusCommand = {
        {"Game", Required("KEYDECK_FOCUS_GAME")}, {"Editor", Required("KEYDECK_FOCUS_EDITOR")}};
    const std::map<std::string, std::string> windowId = {
        {"Game", Required("KEYDECK_GAME_WINDOW")}, {"Editor", Required("KEYDECK_EDITOR_WINDOW")}};
    ASSERT_FALSE(expected.empty());
    ASSERT_FALSE(program.empty());
    ASSERT_FALSE(focusCommand.at("Game").empty());
    ASSERT_FALSE(focusCommand.at("Editor").empty());

    const auto choice = ChooseForegroundWatcher(Env, false);
    ASSERT_EQ(ForegroundWatcherName(choice.kind), expected) << choice.reason;
    QueueDispatcher dispatcher;
    auto watcher = CreateForegroundWatcher(choice.kind, dispatcher, Env);
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->name(), expected);

    Seen seen;
    AutoProfileSwitcher* self = nullptr;
    AutoProfileSwitcher switcher({[](const std::string&) { return true; },
                                  [&](const std::string& p) {
                                      seen.switches.push_back(p);
                                      self->OnActiveProfileChanged(p);
                                  }},
                                 "Default");
    self = &switcher;
    switcher.SetRules({{RuleMatch::WindowClass, "Game", "Games"}});
    ASSERT_TRUE(watcher->Start([&](const ForegroundWindow& w) {
        seen.windows.push_back(w);
        switcher.OnForegroundChanged(w);
    })) << watcher->error();

    auto focus = [&](const std::string& cls) {
        const auto before = Clock::now();
        ASSERT_EQ(std::system(focusCommand.at(cls).c_str()), 0);
        const auto activated = Clock::now();
        dispatcher.RunFor(std::chrono::seconds(20), [&] {
            return !seen.windows.empty() && seen.windows.back().windowClass == cls;
        });
        ASSERT_FALSE(seen.windows.empty());
        ASSERT_EQ(seen.windows.back().windowClass, cls);
        if (!windowId.at(cls).empty()) {
            EXPECT_EQ(seen.windows.back().id, std::stoull(windowId.at(cls)));
        }
        // Shown, not asserted: how long the report took after the window
        // manager had moved the focus.
        std::printf("focus %s: reported %lld ms after the activation returned (%lld ms in all)\n",
                    cls.c_str(),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               Clock::now() - activated)
                                               .count()),
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before)
                            .count()));
    };

    focus("Game");
    EXPECT_EQ(seen.windows.back().program, program);
    EXPECT_TRUE(seen.windows.back().programPath.ends_with("/" + program));
    EXPECT_EQ(seen.windows.back().title, "Game window");
    EXPECT_EQ(seen.switches, std::vector<std::string>{"Games"});

    focus("Editor");
    EXPECT_EQ(seen.windows.back().title, "Editor window");
    EXPECT_EQ(seen.switches, (std::vector<std::string>{"Games", "Default"}));

    // A choice by hand holds while the same window stays in front and ends when
    // the game comes back.
    switcher.OnActiveProfileChanged("Work");
    focus("Game");
    EXPECT_EQ(seen.switches, (std::vector<std::string>{"Games", "Default", "Games"}));

    watcher->Stop();
    const std::size_t count = seen.windows.size();
    ASSERT_EQ(std::system(focusCommand.at("Editor").c_str()), 0);
    dispatcher.RunFor(std::chrono::milliseconds(300));
    EXPECT_EQ(seen.windows.size(), count);
}

TEST(X11ForegroundWatcher, ANonexistentDisplayIsAnErrorNotACrash) {
    QueueDispatcher dispatcher;
    auto watcher = CreateForegroundWatcher(ForegroundWatcherKind::X11, dispatcher,
                                           [](const char* name) -> std::optional<std::string> {
                                               if (std::string(name) == "DISPLAY") return ":9999";
                                               return std::nullopt;
                                           });
    ASSERT_NE(watcher, nullptr);
    EXPECT_FALSE(watcher->Start([](const ForegroundWindow&) {}));
    EXPECT_NE(watcher->error().find(":9999"), std::string::npos);
}

TEST(SwayForegroundWatcher, AMissingSocketIsAnErrorNotACrash) {
    QueueDispatcher dispatcher;
    for (const char* path : {"/nonexistent/sway-ipc.sock", ""}) {
        auto watcher = CreateForegroundWatcher(ForegroundWatcherKind::Sway, dispatcher,
                                               [&](const char* name) -> std::optional<std::string> {
                                                   if (std::string(name) == "SWAYSOCK") return path;
                                                   return std::nullopt;
                                               });
        ASSERT_NE(watcher, nullptr);
        EXPECT_FALSE(watcher->Start([](const ForegroundWindow&) {}));
        EXPECT_FALSE(watcher->error().empty());
    }
}

}  // namespace
}  // namespace keydeck
