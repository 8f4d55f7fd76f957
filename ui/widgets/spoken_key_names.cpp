#include "ui/widgets/spoken_key_names.h"

#include <utility>

#include "stores/key_names.h"
#include "ui/framework/translator.h"

namespace keydeck {
namespace {

constexpr std::pair<std::string_view, std::string_view> kSpoken[] = {
    {"PrintScreen", "Print Screen"},
    {"ScrollLock", "Scroll Lock"},
    {"~", "Grave Accent"},
    {"-", "Minus"},
    {"=", "Equals"},
    {"PageUp", "Page Up"},
    {"PageDown", "Page Down"},
    {"NumLock", "Num Lock"},
    {"Pad /", "Pad Slash"},
    {"Pad *", "Pad Asterisk"},
    {"Pad -", "Pad Minus"},
    {"Pad +", "Pad Plus"},
    {"Pad .", "Pad Period"},
    {"[", "Left Bracket"},
    {"]", "Right Bracket"},
    {"\\", "Backslash"},
    {"CapsLock", "Caps Lock"},
    {";", "Semicolon"},
    {"\xE2\x80\x98", "Apostrophe"},
    {",", "Comma"},
    {".", "Period"},
    {"/", "Slash"},
    {"ShiftLeft", "Left Shift"},
    {"ShiftRight", "Right Shift"},
    {"CtrlLeft", "Left Ctrl"},
    {"CtrlRight", "Right Ctrl"},
    {"AltLeft", "Left Alt"},
    {"AltRight", "Right Alt"},
    {"WinLeft", "Left Windows"},
    {"WinRight", "Right Windows"},
    {"SpaceBar", "Space"},
    {"App", "Menu"},
    {"ArrowUp", "Up Arrow"},
    {"ArrowDown", "Down Arrow"},
    {"ArrowLeft", "Left Arrow"},
    {"ArrowRight", "Right Arrow"},
    {"Esc", "Escape"},
    {"Clear/Pad 5", "Clear"},
};

}  // namespace

std::string_view SpokenKeyName(std::string_view tableName) {
    for (const auto& [table, spoken] : kSpoken) {
        if (table == tableName) return spoken;
    }
    return tableName;
}

QString SpokenKeyName(int32_t code, const QString& pictureName) {
    const auto vk = static_cast<uint32_t>(code) & 0xFF;
    const bool extended = (static_cast<uint32_t>(code) & kExtendedKeyFlag) != 0;
    // Codes beyond the flag are no key the table knows.
    const bool tableCode = code >= 0 && static_cast<uint32_t>(code) <= (kExtendedKeyFlag | 0xFF);
    const auto name = tableCode ? LookupKeyName(vk, extended) : std::nullopt;
    if (!name) return Tr(pictureName);
    const std::string_view spoken = SpokenKeyName(*name);
    return Tr(QString::fromUtf8(spoken.data(), static_cast<qsizetype>(spoken.size())));
}

}  // namespace keydeck
