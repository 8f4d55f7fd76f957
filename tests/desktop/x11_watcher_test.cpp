// Runs inside run_x11.sh: an Xvfb display with openbox and two test windows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

TEST(X11ForegroundWatcher, FollowsFocusBetweenRealWindowsAndSwitchesProfiles) {
    const std::string game = Required("KEYDECK_GAME_WINDOW");
    const std::string editor = Required("KEYDECK_EDITOR_WINDOW");
    const std::string activate = Required("KEYDECK_ACTIVATE");  // "xdotool windowactivate --sync"
    ASSERT_FALSE(game.empty());
    ASSERT_FALSE(editor.empty());
    ASSERT_FALSE(activate.empty());

    const auto choice = ChooseForegroundWatcher(Env, false);
    ASSERT_EQ(choice.kind, ForegroundWatcherKind::X11) << choice.reason;
    QueueDispatcher dispatcher;
    auto watcher = CreateForegroundWatcher(choice.kind, dispatcher, Env);
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->name(), "X11");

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

    auto focus = [&](const std::string& id, const std::string& cls) {
        const auto before = Clock::now();
        ASSERT_EQ(std::system((activate + " " + id).c_str()), 0);
        const auto activated = Clock::now();
        dispatcher.RunFor(std::chrono::seconds(20), [&] {
            return !seen.windows.empty() && seen.windows.back().windowClass == cls;
        });
        ASSERT_FALSE(seen.windows.empty());
        ASSERT_EQ(seen.windows.back().windowClass, cls);
        EXPECT_EQ(seen.windows.back().id, std::stoull(id));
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

    focus(game, "Game");
    EXPECT_EQ(seen.windows.back().program, "keydeck_x11_test_window");
    EXPECT_TRUE(seen.windows.back().programPath.ends_with("/keydeck_x11_test_window"));
    EXPECT_EQ(seen.windows.back().title, "Game window");
    EXPECT_EQ(seen.switches, std::vector<std::string>{"Games"});

    focus(editor, "Editor");
    EXPECT_EQ(seen.windows.back().title, "Editor window");
    EXPECT_EQ(seen.switches, (std::vector<std::string>{"Games", "Default"}));

    // A choice by hand holds while the same window stays in front and ends when
    // the game comes back.
    switcher.OnActiveProfileChanged("Work");
    focus(game, "Game");
    EXPECT_EQ(seen.switches, (std::vector<std::string>{"Games", "Default", "Games"}));

    watcher->Stop();
    const std::size_t count = seen.windows.size();
    ASSERT_EQ(std::system((activate + " " + editor).c_str()), 0);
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

}  // namespace
}  // namespace keydeck
