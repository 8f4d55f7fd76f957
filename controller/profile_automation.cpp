#include "controller/profile_automation.h"

#include <utility>

#include "controller/keyboard_controller.h"
#include "focus/watcher_status.h"
#include "platform/text.h"

namespace keydeck {

ProfileAutomation::ProfileAutomation(KeyboardController& controller, ForegroundWatching watching,
                                     std::filesystem::path rulesFile)
    : controller_(controller),
      watching_(std::move(watching)),
      rulesFile_(std::move(rulesFile)),
      switcher_(AutoProfileSwitcher::Callbacks{
                    [this](const std::string& name) { return controller_.profiles().Exists(name); },
                    [this](const std::string& name) {
                        controller_.SwitchProfile(name, KeyboardController::SwitchBy::kRule);
                    }},
                controller.activeProfile()) {
    controller_.AddObserver(this);
}

ProfileAutomation::~ProfileAutomation() {
    if (watching_.watcher) watching_.watcher->Stop();
    controller_.RemoveObserver(this);
}

void ProfileAutomation::Start() {
    if (started_) return;
    started_ = true;
    if (!rulesFile_.empty()) {
        ProfileRulesLoad load = LoadProfileRules(rulesFile_);
        loadError_ = std::move(load.error);
        switcher_.SetRules(std::move(load.rules));
    }
    if (watching_.watcher) {
        watcherStarted_ = watching_.watcher->Start(
            [this](const ForegroundWindow& window) { OnForeground(window); });
    }
}

ProfileAutomation::RulesSaved ProfileAutomation::SetRules(ProfileRules rules) {
    switcher_.SetRules(std::move(rules));
    return Save();
}

ProfileAutomation::RulesSaved ProfileAutomation::Save() {
    if (rulesFile_.empty()) return {};
    if (!loadError_.empty()) {
        return {false, PathToUtf8(rulesFile_) + " could not be read (" + loadError_ +
                           "), so KeyDeck leaves it as it is: the rules apply until KeyDeck "
                           "ends. Correct or remove the file to keep rules."};
    }
    if (!SaveProfileRules(rulesFile_, switcher_.rules())) {
        return {false, "The rules could not be saved in " + PathToUtf8(rulesFile_) +
                           ": they apply until KeyDeck ends."};
    }
    return {};
}

std::string ProfileAutomation::statusLine() const {
    const std::string error = watching_.watcher ? watching_.watcher->error() : std::string{};
    ForegroundWatcherChoice choice = watching_.choice;
    if (!watching_.watcher && choice.kind != ForegroundWatcherKind::None) {
        // Chosen for the session, but this build cannot watch it.
        return WatcherStatusLine(choice, false, "not built into this KeyDeck");
    }
    return WatcherStatusLine(choice, watcherStarted_ && error.empty(), error);
}

void ProfileAutomation::OnForeground(const ForegroundWindow& window) {
    recent_.Add(window);
    switcher_.OnForegroundChanged(window);
}

void ProfileAutomation::OnProfileChanged() {
    // A switch the switcher asked for comes back here inside its own request.
    if (controller_.activeProfile() != switcher_.activeProfile()) {
        switcher_.OnActiveProfileChanged(controller_.activeProfile());
    }
}

void ProfileAutomation::OnProfileRenamed(std::string_view from, std::string_view to) {
    const std::string was(from);
    const std::string now(to);
    switcher_.OnProfileRenamed(was, now);
    ProfileRules rules = switcher_.rules();
    if (RenameProfileInRules(rules, was, now) == 0) return;
    switcher_.SetRules(std::move(rules));
    // The window that asked for the rename says it.
    if (RulesSaved saved = Save(); !saved.ok) renameFailure_ = std::move(saved);
}

}  // namespace keydeck
