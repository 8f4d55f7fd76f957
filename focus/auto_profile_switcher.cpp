#include "focus/auto_profile_switcher.h"

#include <utility>

namespace keydeck {

AutoProfileSwitcher::AutoProfileSwitcher(Callbacks callbacks, std::string activeProfile)
    : callbacks_(std::move(callbacks)), manual_(activeProfile), active_(std::move(activeProfile)) {}

void AutoProfileSwitcher::SetRules(ProfileRules rules) {
    rules_ = std::move(rules);
    if (!manualHolds_) Apply();
}

void AutoProfileSwitcher::OnForegroundChanged(const ForegroundWindow& window) {
    const bool sameWindow = window_ && SameWindow(*window_, window);
    window_ = window;
    if (sameWindow && manualHolds_) return;
    manualHolds_ = false;
    Apply();
}

void AutoProfileSwitcher::OnActiveProfileChanged(const std::string& profile) {
    if (requested_ && *requested_ == profile) {
        requested_.reset();
        active_ = profile;
        return;
    }
    // Made by hand (or by a key): it becomes the profile for unnamed windows
    // and stays until another window comes to the front.
    requested_.reset();
    active_ = profile;
    manual_ = profile;
    applied_.reset();
    manualHolds_ = true;
}

void AutoProfileSwitcher::OnProfileRenamed(const std::string& from, const std::string& to) {
    for (std::string* name : {&manual_, &active_}) {
        if (*name == from) *name = to;
    }
    if (requested_ && *requested_ == from) requested_ = to;
    if (applied_ && applied_->profile == from) applied_->profile = to;
}

void AutoProfileSwitcher::Apply() {
    const ProfileRule* rule =
        window_ ? FindMatchingRule(rules_, *window_, callbacks_.profileExists) : nullptr;
    std::string target = rule ? rule->profile : manual_;
    if (rule) {
        applied_ = *rule;
    } else {
        applied_.reset();
    }
    // The profile chosen by hand may have been deleted since; the controller
    // has then moved to another one and said so.
    if (callbacks_.profileExists && !callbacks_.profileExists(target)) return;
    const std::string& pending = requested_ ? *requested_ : active_;
    if (target == pending) return;
    requested_ = target;
    if (callbacks_.switchTo) callbacks_.switchTo(target);
}

}  // namespace keydeck
