#include "ui/macro_editor/macro_group_file.h"

#include <algorithm>
#include <cstring>

#include "stores/xml_file.h"

namespace keydeck {

std::string SerializeMacroGroup(const MacroGroup& group) {
    StoreXmlWriter writer;
    writer.Start(0, "group");
    writer.Attr("name", group.name);
    if (group.steps.empty()) {
        writer.EndEmpty();
        return writer.Take();
    }
    writer.EndStart();
    for (const MacroStep& step : group.steps) WriteMacroStep(writer, 1, step);
    writer.Close(0, "group");
    return writer.Take();
}

bool WriteMacroGroupFile(const std::filesystem::path& file, const MacroGroup& group) {
    return SaveStoreBytes(file, SerializeMacroGroup(group));
}

std::optional<MacroGroup> ReadMacroGroupFile(const std::filesystem::path& file) {
    pugi::xml_document doc;
    if (!LoadStoreDocument(doc, file)) return std::nullopt;
    const pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "group") != 0 || !root.attribute("name")) return std::nullopt;
    // Exactly one top element: a whole "macro.xml" is not one group.
    for (pugi::xml_node node = root.next_sibling(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element) return std::nullopt;
    }
    MacroGroup group;
    group.name = root.attribute("name").value();
    for (const pugi::xml_node item : root.children()) {
        if (item.type() != pugi::node_element) continue;
        if (std::strcmp(item.name(), "item") != 0 || !item.attribute("code")) return std::nullopt;
        group.steps.push_back(ReadMacroStep(item));
    }
    return group;
}

std::string FreeGroupName(const MacroStore& store, const std::string& name) {
    auto taken = [&](const std::string& candidate) {
        return std::any_of(store.groups().begin(), store.groups().end(),
                           [&](const MacroGroup& g) { return g.name == candidate; });
    };
    std::string candidate = name;
    for (int n = 2; taken(candidate); ++n) candidate = name + " (" + std::to_string(n) + ")";
    return candidate;
}

}  // namespace keydeck
