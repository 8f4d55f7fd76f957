// Runs inside run_kwin.sh: KWin's virtual Wayland session on a private session
// bus, with two windows whose app_ids are "Game" and "Editor".
//   KEYDECK_PROGRAM                            the program the windows belong to
//   KEYDECK_FOCUS_GAME, KEYDECK_FOCUS_EDITOR   commands that activate each window
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/kwin_watcher/kwin_foreground_watcher.h"
#include "focus/auto_profile_switcher.h"
#include "platform/dispatcher.h"

namespace keydeck {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Runs the Qt event loop (KWin's calls) and the dispatcher until `done`.
bool Pump(QueueDispatcher& dispatcher, const std::function<bool()>& done,
          std::chrono::milliseconds atMost = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + atMost;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        dispatcher.RunPending();
        if (done()) return true;
    }
    return false;
}

TEST(KWinForegroundWatcher, FollowsActivationAndSwitchesProfiles) {
    QueueDispatcher dispatcher;
    EXPECT_EQ(ChooseForegroundWatcher(
                  [](const char* name) -> std::optional<std::string> {
                      const char* v = std::getenv(name);
                      if (!v) return std::nullopt;
                      return std::string(v);
                  },
                  false)
                  .kind,
              ForegroundWatcherKind::KWin);
    auto watcher = CreateKWinForegroundWatcher(dispatcher);
    std::vector<ForegroundWindow> seen;
    std::vector<std::string> switches;
    AutoProfileSwitcher* self = nullptr;
    AutoProfileSwitcher switcher({[](const std::string&) { return true; },
                                  [&](const std::string& p) {
                                      switches.push_back(p);
                                      self->OnActiveProfileChanged(p);
                                  }},
                                 "Default");
    self = &switcher;
    switcher.SetRules({{RuleMatch::WindowClass, "Game", "Games"}});
    ASSERT_TRUE(watcher->Start([&](const ForegroundWindow& w) {
        seen.push_back(w);
        switcher.OnForegroundChanged(w);
    })) << watcher->error();
    EXPECT_EQ(watcher->name(), "KWin");

    auto focus = [&](const char* command, const std::string& cls) {
        ASSERT_EQ(std::system(Env(command).c_str()), 0) << command;
        ASSERT_TRUE(
            Pump(dispatcher, [&] { return !seen.empty() && seen.back().windowClass == cls; }))
            << "no report of " << cls;
        EXPECT_EQ(seen.back().program, Env("KEYDECK_PROGRAM"));
        EXPECT_EQ(seen.back().title, cls + " window");
    };
    focus("KEYDECK_FOCUS_GAME", "Game");
    EXPECT_EQ(switches, std::vector<std::string>{"Games"});
    focus("KEYDECK_FOCUS_EDITOR", "Editor");
    EXPECT_EQ(switches, (std::vector<std::string>{"Games", "Default"}));

    watcher->Stop();
    const std::size_t count = seen.size();
    ASSERT_EQ(std::system(Env("KEYDECK_FOCUS_GAME").c_str()), 0);
    Pump(
        dispatcher, [] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(seen.size(), count);
}

}  // namespace
}  // namespace keydeck

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
