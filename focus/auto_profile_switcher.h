#pragma once

#include <functional>
#include <optional>
#include <string>

#include "focus/profile_rules.h"
#include "platform/foreground_window.h"

namespace keydeck {

// Decides which profile applies as windows come to the front. It does no
// switching itself: it asks for a switch through `switchTo`, and learns of
// every switch (its own and those made by hand) through OnActiveProfileChanged.
//
// The profile chosen by hand applies to every window no rule names. A choice
// made by hand holds until focus moves to another window: reports of the same
// window (a title change, the watcher repeating itself) do not undo it.
class AutoProfileSwitcher {
public:
    struct Callbacks {
        std::function<bool(const std::string& profile)> profileExists;
        std::function<void(const std::string& profile)> switchTo;
    };

    AutoProfileSwitcher(Callbacks callbacks, std::string activeProfile);

    void SetRules(ProfileRules rules);
    const ProfileRules& rules() const { return rules_; }

    void OnForegroundChanged(const ForegroundWindow& window);
    // Every change of the active profile. One this switcher asked for is its
    // own; any other is a choice made by hand.
    void OnActiveProfileChanged(const std::string& profile);
    // A renamed profile is the same profile: no switch, and a choice made by
    // hand stays. The rules are renamed by their owner (SetRules).
    void OnProfileRenamed(const std::string& from, const std::string& to);

    const std::string& manualProfile() const { return manual_; }
    const std::string& activeProfile() const { return active_; }
    // The rule that chose the active profile, if one did.
    const std::optional<ProfileRule>& appliedRule() const { return applied_; }

private:
    void Apply();

    Callbacks callbacks_;
    ProfileRules rules_;
    std::string manual_;
    std::string active_;
    std::optional<std::string> requested_;  // asked for, not yet confirmed
    std::optional<ForegroundWindow> window_;
    std::optional<ProfileRule> applied_;
    bool manualHolds_ = false;
};

}  // namespace keydeck
