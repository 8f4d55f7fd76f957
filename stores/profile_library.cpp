#include "stores/profile_library.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <pugixml.hpp>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/text.h"
#include "stores/key_assignment_store.h"
#include "stores/led_effect_store.h"
#include "stores/side_light_store.h"
#include "stores/xml_file.h"

namespace keydeck {
namespace {

constexpr std::size_t kMaxNameCharacters = 64;
// An export is three small store files; anything far larger is not one.
constexpr std::uintmax_t kMaxExportBytes = 16u << 20;
constexpr const char* kExportRoot = "keydeck-profile";
constexpr const char* kLedEffectsFile = "ledeffect.xml";
constexpr const char* kSideLightFile = "sidemodel.xml";
constexpr const char* kKeyAssignmentsFile = "record.xml";

ProfileResult Fail(ProfileError error, std::string message) {
    return {error, std::move(message), {}};
}

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// Code points of valid UTF-8; none when the bytes are not UTF-8.
std::optional<std::size_t> Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (lead < 0x80) {
            extra = 0;
        } else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) {
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) {
            extra = 3;
        } else {
            return std::nullopt;
        }
        if (i + extra >= text.size()) return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return std::nullopt;
        }
        i += extra + 1;
    }
    return count;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Device names that Windows reserves whatever the extension.
bool IsReservedDeviceName(std::string_view name) {
    std::string stem = AsciiLower(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static const std::array<std::string_view, 4> fixed{"con", "prn", "aux", "nul"};
    if (std::find(fixed.begin(), fixed.end(), stem) != fixed.end()) return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

struct NamedDocument {
    const char* fileName;
    std::optional<std::string> ProfileDocuments::*member;
};
constexpr std::array<NamedDocument, 3> kDocuments{{
    {kLedEffectsFile, &ProfileDocuments::ledEffects},
    {kSideLightFile, &ProfileDocuments::sideLight},
    {kKeyAssignmentsFile, &ProfileDocuments::keyAssignments},
}};

void MakePrivateDirectory(const std::filesystem::path& folder, std::error_code& ec) {
    std::filesystem::create_directories(folder, ec);
    if (ec) return;
    // The stores hold recorded keystrokes.
    std::error_code ignored;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ignored);
}

}  // namespace

std::optional<std::string> CheckProfileName(std::string_view name) {
    if (name.empty()) return std::string("A profile needs a name.");
    const auto length = Utf8Length(name);
    if (!length) return std::string("The name is not valid text.");
    if (*length > kMaxNameCharacters) {
        return "A profile name has at most " + std::to_string(kMaxNameCharacters) + " characters.";
    }
    if (name == "." || name == "..") return std::string("\".\" and \"..\" cannot name a profile.");
    if (name.front() == '.') return std::string("A profile name cannot begin with a dot.");
    if (name.back() == '.' || name.back() == ' ' || name.front() == ' ') {
        return std::string(
            "A profile name cannot begin with a space or end with a dot or a space.");
    }
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return std::string("A profile name cannot hold control characters.");
        }
        if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
            return std::string("A profile name cannot hold any of / \\ : * ? \" < > |");
        }
    }
    if (IsReservedDeviceName(name)) {
        return Quoted(name) + " is a name the system reserves.";
    }
    if (name == kNextProfile) {
        return Quoted(kNextProfile) + " is reserved for the key that switches to the next profile.";
    }
    return std::nullopt;
}

ProfileLibrary::ProfileLibrary(std::filesystem::path storesDir)
    : storesDir_(std::move(storesDir)) {}

std::filesystem::path ProfileLibrary::FolderOf(std::string_view name) const {
    if (storesDir_.empty()) return {};
    if (name == kDefaultProfile) return storesDir_;
    return storesDir_ / PathFromUtf8(kProfilesFolder) / PathFromUtf8(name);
}

std::vector<std::string> ProfileLibrary::List() const {
    std::vector<std::string> names{std::string(kDefaultProfile)};
    if (storesDir_.empty()) return names;
    std::error_code ec;
    std::vector<std::string> others;
    const std::filesystem::path root = storesDir_ / PathFromUtf8(kProfilesFolder);
    for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_directory(typeEc)) continue;
        std::string name = PathToUtf8(it->path().filename());
        // A hidden folder, or one named like the default, is not a profile of its own.
        if (name.empty() || name.front() == '.' || name == kDefaultProfile) continue;
        others.push_back(std::move(name));
    }
    std::sort(others.begin(), others.end());
    names.insert(names.end(), others.begin(), others.end());
    return names;
}

bool ProfileLibrary::Exists(std::string_view name) const {
    const std::vector<std::string> names = List();
    return std::find(names.begin(), names.end(), name) != names.end();
}

ProfileFiles ProfileLibrary::FilesOf(std::string_view name) const {
    const std::filesystem::path folder = FolderOf(name);
    if (folder.empty()) return {};
    return {folder / kLedEffectsFile, folder / kSideLightFile, folder / kKeyAssignmentsFile};
}

std::string ProfileLibrary::NextAfter(std::string_view name) const {
    const std::vector<std::string> names = List();
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end() || at + 1 == names.end()) return names.front();
    return *(at + 1);
}

ProfileResult ProfileLibrary::Create(std::string_view name,
                                     const ProfileDocuments& contents) const {
    if (const auto why = CheckProfileName(name)) return Fail(ProfileError::kBadName, *why);
    if (storesDir_.empty()) return Fail(ProfileError::kIo, "There is no folder for the profiles.");
    // Case-insensitive file systems would merge two names that differ in case.
    const std::string lower = AsciiLower(name);
    for (const std::string& existing : List()) {
        if (AsciiLower(existing) == lower) {
            return Fail(ProfileError::kExists,
                        "A profile named " + Quoted(existing) + " exists already.");
        }
    }
    const std::filesystem::path folder = FolderOf(name);
    std::error_code ec;
    if (std::filesystem::exists(folder, ec)) {
        return Fail(ProfileError::kExists,
                    "Something named " + Quoted(name) + " is in the profiles folder already.");
    }
    MakePrivateDirectory(folder, ec);
    if (ec) {
        return Fail(ProfileError::kIo,
                    "Could not make the folder " + PathToUtf8(folder) + ": " + ec.message());
    }
    const ProfileFiles files = FilesOf(name);
    const std::array<const std::filesystem::path*, 3> targets{&files.ledEffects, &files.sideLight,
                                                              &files.keyAssignments};
    for (std::size_t i = 0; i < kDocuments.size(); ++i) {
        const std::optional<std::string>& bytes = contents.*kDocuments[i].member;
        if (!bytes) continue;
        if (!WriteFileAtomically(*targets[i], *bytes)) {
            std::filesystem::remove_all(folder, ec);
            return Fail(ProfileError::kIo, "Could not write " + PathToUtf8(*targets[i]) + ".");
        }
    }
    return {ProfileError::kNone, {}, std::string(name)};
}

ProfileResult ProfileLibrary::Rename(std::string_view from, std::string_view to) const {
    if (from == kDefaultProfile) {
        return Fail(ProfileError::kDefault, "The default profile cannot be renamed.");
    }
    if (!Exists(from))
        return Fail(ProfileError::kNotFound, "No profile is named " + Quoted(from) + ".");
    if (const auto why = CheckProfileName(to)) return Fail(ProfileError::kBadName, *why);
    const std::string lower = AsciiLower(to);
    for (const std::string& existing : List()) {
        // A change of case alone is a rename of the same folder.
        if (existing != from && AsciiLower(existing) == lower) {
            return Fail(ProfileError::kExists,
                        "A profile named " + Quoted(existing) + " exists already.");
        }
    }
    // Through a hidden name: on a file system that ignores case, a change of
    // case alone is no rename, and a name the checks above could not compare
    // (letters beyond ASCII) must not land on another profile.
    const std::filesystem::path source = FolderOf(from);
    const std::filesystem::path between =
        storesDir_ / PathFromUtf8(kProfilesFolder) / PathFromUtf8(".renaming-" + std::string(to));
    const std::filesystem::path target = FolderOf(to);
    std::error_code ec;
    std::filesystem::rename(source, between, ec);
    if (ec) {
        return Fail(ProfileError::kIo, "Could not rename " + Quoted(from) + ": " + ec.message());
    }
    if (std::filesystem::exists(target, ec)) {
        std::filesystem::rename(between, source, ec);
        return Fail(ProfileError::kExists, "A profile named " + Quoted(to) + " exists already.");
    }
    std::filesystem::rename(between, target, ec);
    if (ec) {
        std::error_code back;
        std::filesystem::rename(between, source, back);
        return Fail(ProfileError::kIo, "Could not rename " + Quoted(from) + ": " + ec.message());
    }
    return {ProfileError::kNone, {}, std::string(to)};
}

ProfileResult ProfileLibrary::Remove(std::string_view name, std::string_view active) const {
    if (name == kDefaultProfile) {
        return Fail(ProfileError::kDefault, "The default profile cannot be deleted.");
    }
    if (!Exists(name))
        return Fail(ProfileError::kNotFound, "No profile is named " + Quoted(name) + ".");
    if (name == active) {
        return Fail(ProfileError::kActive, "The active profile cannot be deleted.");
    }
    std::error_code ec;
    std::filesystem::remove_all(FolderOf(name), ec);
    if (ec) {
        return Fail(ProfileError::kIo, "Could not delete " + Quoted(name) + ": " + ec.message());
    }
    return {ProfileError::kNone, {}, std::string(name)};
}

ProfileDocuments ProfileLibrary::Read(std::string_view name) const {
    ProfileDocuments documents;
    const ProfileFiles files = FilesOf(name);
    documents.ledEffects = ReadFileText(files.ledEffects);
    documents.sideLight = ReadFileText(files.sideLight);
    documents.keyAssignments = ReadFileText(files.keyAssignments);
    return documents;
}

ProfileResult ProfileLibrary::Export(std::string_view name,
                                     const std::filesystem::path& file) const {
    if (!Exists(name))
        return Fail(ProfileError::kNotFound, "No profile is named " + Quoted(name) + ".");
    if (!WriteFileAtomically(file, ProfileExportText(name, Read(name)))) {
        return Fail(ProfileError::kIo, "Could not write " + PathToUtf8(file) + ".");
    }
    return {ProfileError::kNone, {}, std::string(name)};
}

ProfileResult ProfileLibrary::Import(const std::filesystem::path& file, std::string_view as) const {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || !IsReadableFile(file)) {
        return Fail(ProfileError::kIo, "Could not read " + PathToUtf8(file) + ".");
    }
    if (size > kMaxExportBytes) {
        return Fail(ProfileError::kBadFile, PathToUtf8(file) + " is too large for a profile file.");
    }
    const std::optional<std::string> text = ReadFileText(file);
    if (!text) return Fail(ProfileError::kIo, "Could not read " + PathToUtf8(file) + ".");
    ProfileDocuments documents;
    ProfileResult parsed = ParseProfileExport(*text, documents);
    if (!parsed.ok()) return parsed;
    const std::string name = as.empty() ? parsed.name : std::string(as);
    return Create(name, documents);
}

std::string ProfileExportText(std::string_view name, const ProfileDocuments& documents) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kExportRoot);
    root.append_attribute("version") = 1;
    root.append_attribute("name") = std::string(name).c_str();
    for (const NamedDocument& entry : kDocuments) {
        const std::optional<std::string>& bytes = documents.*entry.member;
        if (!bytes) continue;
        pugi::xml_node node = root.append_child("file");
        node.append_attribute("name") = entry.fileName;
        // Escaped text keeps every byte, "]]>" included.
        node.append_child(pugi::node_pcdata).set_value(bytes->c_str());
    }
    return SerializeStoreDocument(doc);
}

ProfileResult ParseProfileExport(std::string_view text, ProfileDocuments& documents) {
    documents = {};
    pugi::xml_document doc;
    // Whitespace-only text is a document too (an empty store never is, but keep it).
    const pugi::xml_parse_result result = doc.load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!result) {
        return Fail(ProfileError::kBadFile,
                    std::string("This is not a profile file: ") + result.description() + ".");
    }
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != kExportRoot) {
        return Fail(ProfileError::kBadFile, "This is not a KeyDeck profile file.");
    }
    if (root.attribute("version").as_int(0) != 1) {
        return Fail(ProfileError::kBadFile,
                    "This profile file comes from a newer KeyDeck and cannot be read.");
    }
    for (const pugi::xml_node node : root.children()) {
        if (node.type() != pugi::node_element) continue;
        if (std::string_view(node.name()) != "file") {
            return Fail(
                ProfileError::kBadFile,
                std::string("The profile file holds an unknown part \"") + node.name() + "\".");
        }
        const std::string_view fileName = node.attribute("name").as_string();
        const auto entry =
            std::find_if(kDocuments.begin(), kDocuments.end(),
                         [fileName](const NamedDocument& d) { return fileName == d.fileName; });
        if (entry == kDocuments.end()) {
            return Fail(ProfileError::kBadFile,
                        "The profile file holds an unknown file " + Quoted(fileName) + ".");
        }
        std::optional<std::string>& slot = documents.*entry->member;
        if (slot) {
            return Fail(ProfileError::kBadFile,
                        "The profile file holds " + Quoted(fileName) + " twice.");
        }
        std::string bytes = node.text().get();
        pugi::xml_document inner;
        const pugi::xml_parse_result innerResult =
            inner.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
        // A store emptied by a restore is the declaration alone.
        if (!innerResult && innerResult.status != pugi::status_no_document_element) {
            return Fail(ProfileError::kBadFile,
                        "The profile file's " + Quoted(fileName) + " is damaged.");
        }
        slot = std::move(bytes);
    }
    ProfileResult ok{ProfileError::kNone, {}, root.attribute("name").as_string()};
    if (const auto why = CheckProfileName(ok.name)) {
        // The name inside may not suit this system; the caller asks for another.
        ok.name.clear();
    }
    return ok;
}

}  // namespace keydeck

namespace keydeck {

void LoadProfileStores(const ProfileFiles& files) {
    // Fresh stores: a loader keeps what it had where a file is missing, and
    // must not write the old profile's path on the way.
    GetKeyAssignmentStore() = KeyAssignmentStore{};
    GetSideLightStore() = SideLightStore{};
    GetLedEffectStore() = LedEffectStore{};
    GetKeyAssignmentStore().Load(files.keyAssignments);
    GetSideLightStore().Load(files.sideLight);
    GetLedEffectStore().Load(files.ledEffects);
}

ProfileDocuments CurrentProfileDocuments() {
    return {GetLedEffectStore().Serialize(), GetSideLightStore().Serialize(),
            GetKeyAssignmentStore().Serialize()};
}

}  // namespace keydeck
