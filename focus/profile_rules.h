#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foreground_window.h"
#include "platform/program_directories.h"

namespace keydeck {

// What a rule compares with the window in front.
enum class RuleMatch { Program, WindowClass };

// "this application -> that profile".
struct ProfileRule {
    RuleMatch match = RuleMatch::Program;
    std::string text;     // an executable file name ("game.exe") or a window class
    std::string profile;  // the profile's name
    friend bool operator==(const ProfileRule&, const ProfileRule&) = default;
};

using ProfileRules = std::vector<ProfileRule>;

// Names compare case-insensitively (ASCII letters) on every system: Windows
// program names already do, and no one names two programs or two window
// classes apart by case alone. Program rules compare with the executable's
// file name; a rule text holding a folder ("C:\Games\game.exe",
// "/usr/bin/game") compares with the whole path instead.
bool RuleMatches(const ProfileRule& rule, const ForegroundWindow& window);

// The first rule that matches `window` and names a profile that exists; null
// when none does.
const ProfileRule* FindMatchingRule(const ProfileRules& rules, const ForegroundWindow& window,
                                    const std::function<bool(const std::string&)>& profileExists);

// Rules follow a profile that is renamed. Returns how many changed.
int RenameProfileInRules(ProfileRules& rules, std::string_view from, std::string_view to);

// "profile_rules.xml" in the stores folder, beside the profiles.
std::filesystem::path ProfileRulesFile(const ProgramDirectories& dirs);

// The file's text for `rules`.
std::string ProfileRulesXml(const ProfileRules& rules);

struct ProfileRulesLoad {
    ProfileRules rules;
    // Empty when the file was read whole (or is missing: no rules). Otherwise
    // what was wrong; rules that could be read are kept, the others left out.
    std::string error;
};
ProfileRulesLoad ParseProfileRules(std::string_view xml);
ProfileRulesLoad LoadProfileRules(const std::filesystem::path& file);

// Writes the rules crash-safely; with no rules the file is removed, so a
// KeyDeck without rules leaves no file behind. False when that failed.
bool SaveProfileRules(const std::filesystem::path& file, const ProfileRules& rules);

}  // namespace keydeck
