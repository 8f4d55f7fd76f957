#include "ui/macro_editor/key_display_name.h"

#include <set>

#include "stores/key_names.h"
#include "ui/widgets/coord_button_image.h"

namespace keydeck {

QString KeyDisplayName(const CoordButtonImage& image, int32_t code) {
    CoordButton key;
    if (code != 0 && image.GetButton(code, &key)) return key.name;
    if (code <= 0 || code >= 0x200) return {};
    const auto name = LookupKeyName(static_cast<uint32_t>(code) & 0xFF,
                                    (static_cast<uint32_t>(code) & kExtendedKeyFlag) != 0);
    return name ? QString::fromUtf8(name->data(), static_cast<qsizetype>(name->size())) : QString();
}

std::vector<std::pair<int32_t, QString>> ChoosableKeys() {
    std::vector<std::pair<int32_t, QString>> keys;
    std::set<uint16_t> seen;
    for (const KeyNameEntry& entry : KeyNameTable) {
        if (!seen.insert(entry.vk).second) continue;
        keys.emplace_back(entry.vk, QString::fromUtf8(entry.name.data(),
                                                      static_cast<qsizetype>(entry.name.size())));
    }
    return keys;
}

}  // namespace keydeck
