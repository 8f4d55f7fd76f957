#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controller/controller_observer.h"
#include "focus/auto_profile_switcher.h"
#include "focus/profile_rules.h"
#include "focus/recent_windows.h"
#include "platform/foreground_watcher.h"

namespace keydeck {

class KeyboardController;

// The watcher of the window in front for this session, or why there is none.
struct ForegroundWatching {
    ForegroundWatcherChoice choice;
    std::unique_ptr<IForegroundWatcher> watcher;  // null: none for that kind in this build
};

// Per-application switching joined to the controller: the watcher's reports
// go to the switcher, its requests to the controller's switch, every switch
// back to the switcher; the rules are read from and written to their file.
// Lives on the controller's thread and observes it.
class ProfileAutomation final : private IControllerObserver {
public:
    // An empty `rulesFile` keeps the rules for this run only.
    ProfileAutomation(KeyboardController& controller, ForegroundWatching watching,
                      std::filesystem::path rulesFile);
    ~ProfileAutomation() override;
    ProfileAutomation(const ProfileAutomation&) = delete;
    ProfileAutomation& operator=(const ProfileAutomation&) = delete;

    // Reads the rules and starts following the window in front.
    void Start();

    const ProfileRules& rules() const { return switcher_.rules(); }
    // Why the rules file could not be read whole; empty when it could (or is missing).
    const std::string& rulesLoadError() const { return loadError_; }

    struct RulesSaved {
        bool ok = true;
        std::string message;  // what went wrong, for the user
    };
    // The rules apply at once and are saved. A file that could not be read
    // is left as it is (the rules in it would be lost): they then apply for
    // this run only, and the result says so.
    RulesSaved SetRules(ProfileRules rules);
    // The failed save of the rules that a profile's rename rewrote, once;
    // none when they were saved or nothing named the profile.
    std::optional<RulesSaved> TakeRenameSaveFailure() { return std::exchange(renameFailure_, {}); }

    // The applications seen in front lately, newest first.
    const std::vector<ForegroundWindow>& recentWindows() const { return recent_.windows(); }
    // Which watcher follows the window in front, or why none does.
    std::string statusLine() const;
    const AutoProfileSwitcher& switcher() const { return switcher_; }

private:
    RulesSaved Save();
    void OnForeground(const ForegroundWindow& window);
    // IControllerObserver
    void OnProfileChanged() override;
    void OnProfileRenamed(std::string_view from, std::string_view to) override;

    KeyboardController& controller_;
    ForegroundWatching watching_;
    std::filesystem::path rulesFile_;
    std::string loadError_;
    std::optional<RulesSaved> renameFailure_;
    bool started_ = false;
    bool watcherStarted_ = false;
    AutoProfileSwitcher switcher_;
    RecentWindows recent_;
};

}  // namespace keydeck
