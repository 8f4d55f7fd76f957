#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "stores/app_settings.h"

namespace keydeck {

// Own launcher codes start here, far above the codes a settings file uses,
// so that an updated "config.xml" is unlikely to take one of them.
inline constexpr uint32_t kFirstOwnProgramCode = 1000000;

// The programs and key combinations the user added in the dialog, kept in
// "ownkeys.xml" beside the stores: "config.xml" is never written. The file has
// the settings file's form: a "funkey" and a "combkey" element with one child
// per entry.
class OwnKeyStore {
public:
    // False when `path` is empty or the file cannot be parsed (the lists stay).
    bool Load(const std::filesystem::path& path);
    bool Save();
    std::string Serialize() const;

    // Appends a program with a code from kFirstOwnProgramCode up, above every
    // own one and not in `taken`, then saves; returns the entry.
    const FunKeyEntry& AddProgram(std::string name, std::string path, std::string arguments,
                                  const std::set<uint32_t>& taken);
    // Appends a combination and saves; false (nothing added) without keys.
    bool AddCombination(std::string name, std::vector<std::pair<int32_t, int32_t>> keys);
    // Remove and save; false for an index out of range.
    bool RemoveProgram(size_t index);
    bool RemoveCombination(size_t index);

    const std::vector<FunKeyEntry>& programs() const { return programs_; }
    const std::vector<CombKeyEntry>& combinations() const { return combinations_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    bool keepUnreadable_ = false;
    std::vector<FunKeyEntry> programs_;
    std::vector<CombKeyEntry> combinations_;
};

// The process-wide own entries, created empty on first use.
OwnKeyStore& GetOwnKeyStore();

// What the dialog offers and the hook knows: the settings file's entries,
// then the user's own.
struct OfferedKeys {
    std::vector<FunKeyEntry> funKeys;
    std::vector<CombKeyEntry> combKeys;
};
OfferedKeys MakeOfferedKeys(const AppSettings& settings, const OwnKeyStore& own);

// A combination's text in the settings file's form: "17:0,67:10".
std::string CombKeyCodeText(const std::vector<std::pair<int32_t, int32_t>>& keys);

}  // namespace keydeck
