#include "stores/own_key_store.h"

#include <algorithm>

#include <pugixml.hpp>

#include "stores/number_text.h"
#include "stores/store_xml_writer.h"
#include "stores/xml_file.h"

namespace keydeck {

bool OwnKeyStore::Load(const std::filesystem::path& path) {
    if (path.empty()) return false;
    path_ = path;
    pugi::xml_document doc;
    if (!LoadStoreDocument(doc, path_, &keepUnreadable_)) return false;
    programs_ = ReadFunKeys(doc.child("funkey"));
    combinations_ = ReadCombKeys(doc.child("combkey"));
    // A combination of no keys sends nothing: the user's own list keeps none.
    std::erase_if(combinations_, [](const CombKeyEntry& entry) { return entry.keys.empty(); });
    return true;
}

bool OwnKeyStore::Save() {
    return SaveStoreBytes(path_, Serialize(), &keepUnreadable_);
}

std::string OwnKeyStore::Serialize() const {
    StoreXmlWriter w;
    w.Start(0, "funkey");
    if (programs_.empty()) {
        w.EndEmpty();
    } else {
        w.EndStart();
        for (const FunKeyEntry& entry : programs_) {
            w.Start(1, "item");
            w.Attr("name", entry.name);
            w.Attr("code", entry.code);
            w.Attr("path", entry.path);
            w.Attr("argm", entry.argm);
            w.EndEmpty();
        }
        w.Close(0, "funkey");
    }
    w.Start(0, "combkey");
    if (combinations_.empty()) {
        w.EndEmpty();
    } else {
        w.EndStart();
        for (const CombKeyEntry& entry : combinations_) {
            w.Start(1, "item");
            w.Attr("name", entry.name);
            w.Attr("code", CombKeyCodeText(entry.keys));
            w.EndEmpty();
        }
        w.Close(0, "combkey");
    }
    return w.Take();
}

const FunKeyEntry& OwnKeyStore::AddProgram(std::string name, std::string path,
                                           std::string arguments, const std::set<uint32_t>& taken) {
    // Past the own ones, so that a removed program's code is not given again
    // while it is below the highest; then past whatever is taken.
    uint32_t code = kFirstOwnProgramCode;
    for (const FunKeyEntry& entry : programs_) code = std::max(code, entry.code + 1);
    while (taken.count(code) != 0) ++code;
    programs_.push_back(FunKeyEntry{std::move(name), code, std::move(path), std::move(arguments)});
    Save();
    return programs_.back();
}

bool OwnKeyStore::AddCombination(std::string name, std::vector<std::pair<int32_t, int32_t>> keys) {
    if (keys.empty()) return false;
    combinations_.push_back(CombKeyEntry{std::move(name), std::move(keys)});
    Save();
    return true;
}

bool OwnKeyStore::RemoveProgram(size_t index) {
    if (index >= programs_.size()) return false;
    programs_.erase(programs_.begin() + static_cast<std::ptrdiff_t>(index));
    Save();
    return true;
}

bool OwnKeyStore::RemoveCombination(size_t index) {
    if (index >= combinations_.size()) return false;
    combinations_.erase(combinations_.begin() + static_cast<std::ptrdiff_t>(index));
    Save();
    return true;
}

OwnKeyStore& GetOwnKeyStore() {
    static OwnKeyStore store;
    return store;
}

OfferedKeys MakeOfferedKeys(const AppSettings& settings, const OwnKeyStore& own) {
    OfferedKeys offered{settings.funKeys, settings.combKeys};
    offered.funKeys.insert(offered.funKeys.end(), own.programs().begin(), own.programs().end());
    offered.combKeys.insert(offered.combKeys.end(), own.combinations().begin(),
                            own.combinations().end());
    return offered;
}

std::string CombKeyCodeText(const std::vector<std::pair<int32_t, int32_t>>& keys) {
    std::string text;
    for (const auto& [code, delay] : keys) {
        if (!text.empty()) text += ',';
        text += std::to_string(code) + ':' + std::to_string(delay);
    }
    return text;
}

}  // namespace keydeck
