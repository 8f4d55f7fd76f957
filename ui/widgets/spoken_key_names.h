#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

namespace keydeck {

// The name a screen reader says for a key of the key name table: the table's
// names are short labels ("ShiftLeft", "App", a quotation mark for the
// apostrophe key) that speech would spell out or skip. Untranslated; the
// name itself when it reads well already.
std::string_view SpokenKeyName(std::string_view tableName);

// The spoken name of the picture's key `code` (the hook's key code), in the
// interface language: from the key name table, else the picture's own name.
QString SpokenKeyName(int32_t code, const QString& pictureName);

}  // namespace keydeck
