#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "stores/macro_step.h"
#include "stores/store_xml_writer.h"

namespace keydeck {

// pugixml sizes a file by seeking to its end, which for a directory asks for
// an absurd allocation; only regular files (or links to them) are parsed.
bool IsReadableFile(const std::filesystem::path& file);
// The whole of `file`; nothing when it is not a readable file.
std::optional<std::string> ReadFileText(const std::filesystem::path& file);

// Parses a store file with the default options, its bytes taken as UTF-8.
// False when the file is missing, unreadable or malformed; `keep_before_save`
// (when given) is set when there is a file that the next save must keep
// aside first, because it holds something that could not be read.
bool LoadStoreDocument(pugi::xml_document& doc, const std::filesystem::path& file,
                       bool* keep_before_save = nullptr);

// The store file form: XML declaration, one tab per level, LF, no BOM.
std::string SerializeStoreDocument(const pugi::xml_document& doc);

// Replaces `file` atomically; false (file untouched) on failure or an empty path.
// A file that holds `bytes` already is left as it is, and that counts as saved.
// With `*keep_before_save` set, the old file is first copied aside by
// KeepUnreadableStore and the flag cleared; when that fails nothing is written.
bool SaveStoreBytes(const std::filesystem::path& file, const std::string& bytes,
                    bool* keep_before_save = nullptr);

// Copies a store file that could not be loaded to the first free name of
// "<name>.unreadable", "<name>.unreadable-2", ... beside it, never replacing
// an earlier copy, and says where on standard error. Returns the copy's path;
// empty when there was nothing to keep (no file, or an empty one) or the copy
// failed (`ok` false then).
std::filesystem::path KeepUnreadableStore(const std::filesystem::path& file, bool* ok);

// Attribute readers of the store files: unsigned decimal as 32 bits, missing
// gives `missing`.
uint32_t ReadUnsigned(const pugi::xml_node& node, const char* name, uint32_t missing = 0);
inline int32_t ReadInt32(const pugi::xml_node& node, const char* name) {
    return static_cast<int32_t>(ReadUnsigned(node, name));
}

// A step from a node's "code", "name", "state" and "delay".
MacroStep ReadMacroStep(const pugi::xml_node& node);
// An empty "item" with "code", "state", "delay" (unsigned decimals) and "name".
void WriteMacroStep(StoreXmlWriter& writer, int depth, const MacroStep& step);

}  // namespace keydeck
