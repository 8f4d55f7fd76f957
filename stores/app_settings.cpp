#include "stores/app_settings.h"

#include <cstring>

#include "platform/program_directories.h"
#include "platform/text.h"
#include "stores/number_text.h"
#include "stores/xml_file.h"

namespace keydeck {

std::vector<std::pair<int32_t, int32_t>> ParseCombKeyCode(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (const char c : text) {
        if (c != ' ') compact.push_back(c);
    }
    std::vector<std::pair<int32_t, int32_t>> keys;
    for (const std::string_view token : SplitSkippingEmpty(compact, ',')) {
        const std::vector<std::string_view> parts = SplitSkippingEmpty(token, ':');
        // A token of colons only holds no number at all.
        if (parts.empty()) continue;
        const int32_t second = parts.size() > 1 ? ParseSignedDecimal(parts[1]) : 0;
        keys.emplace_back(ParseSignedDecimal(parts[0]), second);
    }
    return keys;
}

void AppSettings::Load() {
    LoadFrom(GetProgramDirectories().SettingsFile());
}

bool AppSettings::LoadFrom(const std::filesystem::path& file) {
    document.reset();
    identity = DeviceIdentity{};
    chinese = false;
    funKeys.clear();
    combKeys.clear();

    if (!IsReadableFile(file) ||
        !document.load_file(file.c_str(), pugi::parse_default, pugi::encoding_auto)) {
        document.reset();
        return false;
    }

    chinese = std::strcmp(document.child("local").attribute("language").value(), "cn") == 0;

    const pugi::xml_node usb = document.child("usb");
    identity.vid = ParseSignedHex(usb.attribute("vid").value());
    identity.pid = ParseSignedHex(usb.attribute("pid").value());
    identity.interface = ParseSignedHex(usb.attribute("interface").value());
    identity.subdevice = ParseSignedHex(usb.attribute("subdevice").value());

    funKeys = ReadFunKeys(document.child("funkey"));
    combKeys = ReadCombKeys(document.child("combkey"));
    return true;
}

std::vector<FunKeyEntry> ReadFunKeys(const pugi::xml_node& list) {
    std::vector<FunKeyEntry> entries;
    for (const pugi::xml_node& child : list.children()) {
        if (child.type() != pugi::node_element) continue;
        FunKeyEntry entry;
        entry.name = child.attribute("name").value();
        if (entry.name.empty()) continue;
        entry.code = ParseUnsignedDecimal(child.attribute("code").value());
        entry.path = child.attribute("path").value();
        entry.argm = child.attribute("argm").value();
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<CombKeyEntry> ReadCombKeys(const pugi::xml_node& list) {
    std::vector<CombKeyEntry> entries;
    for (const pugi::xml_node& child : list.children()) {
        if (child.type() != pugi::node_element) continue;
        CombKeyEntry entry;
        entry.name = child.attribute("name").value();
        entry.keys = ParseCombKeyCode(child.attribute("code").value());
        entries.push_back(std::move(entry));
    }
    return entries;
}

AppSettings& GetAppSettings() {
    static AppSettings settings;
    return settings;
}

}  // namespace keydeck
