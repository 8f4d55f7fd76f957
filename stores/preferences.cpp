#include "stores/preferences.h"

#include <pugixml.hpp>
#include <string_view>

#include "platform/atomic_file.h"
#include "stores/profile_library.h"
#include "stores/xml_file.h"

namespace keydeck {
namespace {

constexpr std::string_view kEvery = "every";
constexpr std::string_view kThisOnly = "this";

}  // namespace

Preferences LoadPreferences(const std::filesystem::path& file) {
    Preferences preferences;
    pugi::xml_document doc;
    if (file.empty() || !doc.load_file(file.c_str())) return preferences;
    const pugi::xml_node root = doc.child("preferences");
    const std::string_view reassign = root.attribute("reassign").as_string();
    if (reassign == kThisOnly) preferences.reassignOn = ReassignScope::kThisKeyboardOnly;
    preferences.trayNoticeShown = root.attribute("traynotice").as_bool(false);
    preferences.activeProfile = root.attribute("profile").as_string();
    return preferences;
}

std::string PreferencesXml(const Preferences& preferences) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child("preferences");
    const std::string_view reassign =
        preferences.reassignOn == ReassignScope::kThisKeyboardOnly ? kThisOnly : kEvery;
    root.append_attribute("reassign") = std::string(reassign).c_str();
    root.append_attribute("traynotice") = preferences.trayNoticeShown ? 1 : 0;
    // A KeyDeck with one profile writes the file as it always did.
    if (!preferences.activeProfile.empty() && preferences.activeProfile != kDefaultProfile) {
        root.append_attribute("profile") = preferences.activeProfile.c_str();
    }
    return SerializeStoreDocument(doc);
}

bool SaveActiveProfile(const std::filesystem::path& file, const std::string& name) {
    if (file.empty()) return false;
    Preferences preferences = LoadPreferences(file);
    const std::string stored = preferences.activeProfile.empty() ? std::string(kDefaultProfile)
                                                                 : preferences.activeProfile;
    if (stored == name) return true;
    preferences.activeProfile = name == kDefaultProfile ? std::string() : name;
    return SavePreferences(file, preferences);
}

bool SavePreferences(const std::filesystem::path& file, const Preferences& preferences) {
    if (file.empty()) return false;
    return WriteFileAtomically(file, PreferencesXml(preferences));
}

}  // namespace keydeck
