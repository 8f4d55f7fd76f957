#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "stores/macro_store.h"

namespace keydeck {

// One macro in a file of its own, in the form of a "group" of "macro.xml":
// a "group" element with its "name" and one "item" per step.
std::string SerializeMacroGroup(const MacroGroup& group);
bool WriteMacroGroupFile(const std::filesystem::path& file, const MacroGroup& group);
// None when the file is missing, malformed, or holds anything but such a group.
std::optional<MacroGroup> ReadMacroGroupFile(const std::filesystem::path& file);

// `name`, or with " (2)", " (3)"... the first form that no group of `store` has.
std::string FreeGroupName(const MacroStore& store, const std::string& name);

}  // namespace keydeck
