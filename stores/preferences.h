#pragma once

#include <filesystem>
#include <string>

namespace keydeck {

// Which keyboards the key assignments act on.
enum class ReassignScope {
    kEveryKeyboard,     // every keyboard of the desktop, as the hook always did
    kThisKeyboardOnly,  // only the keyboard of the family (a laptop's own stays untouched)
};

// KeyDeck's own choices, kept in "preferences.xml" beside the stores;
// "config.xml" stays read-only.
struct Preferences {
    ReassignScope reassignOn = ReassignScope::kEveryKeyboard;
    // The first hide to the tray said where KeyDeck went.
    bool trayNoticeShown = false;
    // The profile in use; empty for the default one, which is left out of the file.
    std::string activeProfile{};
};

// Reads `file`; a missing or unreadable file, or an unknown value, gives the
// defaults for what it cannot read.
Preferences LoadPreferences(const std::filesystem::path& file);
// Writes `file` whole and crash-safe; false when it could not.
bool SavePreferences(const std::filesystem::path& file, const Preferences& preferences);

// Keeps `name` as the active profile in `file`, leaving the other choices as
// the file has them. Writes nothing when the file already says so (a missing
// file says the default profile). False when it could not be written.
bool SaveActiveProfile(const std::filesystem::path& file, const std::string& name);

// The file's text for `preferences`.
std::string PreferencesXml(const Preferences& preferences);

}  // namespace keydeck
