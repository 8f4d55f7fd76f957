// The Windows watcher of the window in front with the profile rules, as the
// program joins them: one line per window that comes to the front and one per
// profile switch asked for (rule: class "Game" -> profile "Games"). Runs until
// killed.
#include <cstdio>

#include "focus/auto_profile_switcher.h"
#include "platform/dispatcher.h"
#include "platform/foreground_watcher.h"

int main() {
    using namespace keydeck;
    QueueDispatcher dispatcher;
    const auto choice = ChooseForegroundWatcher({}, true);
    auto watcher = CreateForegroundWatcher(choice.kind, dispatcher, {});
    if (!watcher) {
        std::printf("no watcher\n");
        return 1;
    }
    AutoProfileSwitcher* self = nullptr;
    AutoProfileSwitcher switcher({[](const std::string&) { return true; },
                                  [&](const std::string& profile) {
                                      std::printf("switch %s\n", profile.c_str());
                                      std::fflush(stdout);
                                      self->OnActiveProfileChanged(profile);
                                  }},
                                 "Default");
    self = &switcher;
    switcher.SetRules({{RuleMatch::WindowClass, "Game", "Games"}});
    const bool started = watcher->Start([&](const ForegroundWindow& w) {
        std::printf("front %s class=%s program=%s path=%s title=%s\n", watcher->name().c_str(),
                    w.windowClass.c_str(), w.program.c_str(), w.programPath.c_str(),
                    w.title.c_str());
        std::fflush(stdout);
        switcher.OnForegroundChanged(w);
    });
    if (!started) {
        std::printf("not started: %s\n", watcher->error().c_str());
        return 1;
    }
    std::printf("watching\n");
    std::fflush(stdout);
    dispatcher.RunFor(std::chrono::minutes(10));
    return 0;
}
