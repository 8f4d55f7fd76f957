#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keydeck {

// The profile whose files are the store folder's own: present in every library,
// never renamed or deleted.
inline constexpr std::string_view kDefaultProfile = "Default";
// A "switch profile" key's target that means the profile after the active one.
inline constexpr std::string_view kNextProfile = "next";
// The folder, beside the store files, that holds one folder per other profile.
inline constexpr std::string_view kProfilesFolder = "profiles";

// The three files a profile holds; the macro library is shared.
struct ProfileFiles {
    std::filesystem::path ledEffects;      // "ledeffect.xml"
    std::filesystem::path sideLight;       // "sidemodel.xml"
    std::filesystem::path keyAssignments;  // "record.xml"
};

// A profile's documents as an export carries them; a missing one starts from
// factory values when loaded.
struct ProfileDocuments {
    std::optional<std::string> ledEffects;
    std::optional<std::string> sideLight;
    std::optional<std::string> keyAssignments;
};

enum class ProfileError {
    kNone,
    kBadName,   // empty, a path separator, "..", a leading dot, too long...
    kExists,    // another profile has that name
    kNotFound,  // no profile of that name
    kDefault,   // the default profile cannot be renamed or deleted
    kActive,    // the active profile cannot be deleted
    kBadFile,   // an import that is not a profile file
    kIo,        // the file system refused
};

// An operation's outcome: kNone, or the error with a sentence for the user.
struct ProfileResult {
    ProfileError error = ProfileError::kNone;
    std::string message;
    std::string name;  // the profile made or imported

    bool ok() const { return error == ProfileError::kNone; }
};

// Why `name` cannot name a new profile, or none when it can. Names are shown
// to users and become folder names on every platform, so they keep to what
// both file systems take: at most 64 characters, no separators or reserved
// characters, no leading dot, no trailing dot or space, no device names.
std::optional<std::string> CheckProfileName(std::string_view name);

// The profiles of one store folder. "Default" is the folder's own three files;
// every other profile is a folder "profiles/<name>" with the same three file
// names. A folder made there by hand is a profile too. Errors are returned,
// nothing is thrown.
class ProfileLibrary {
public:
    ProfileLibrary() = default;
    explicit ProfileLibrary(std::filesystem::path storesDir);

    const std::filesystem::path& storesDir() const { return storesDir_; }

    // "Default" first, then the folders' names in byte order. Folders whose
    // names could not be made here (a leading dot) are left out.
    std::vector<std::string> List() const;
    bool Exists(std::string_view name) const;
    // Where a profile's files are; empty paths without a store folder.
    ProfileFiles FilesOf(std::string_view name) const;
    // The profile after `name` in List(), wrapping round.
    std::string NextAfter(std::string_view name) const;

    // A new profile holding `contents` (none: an empty folder, factory values).
    ProfileResult Create(std::string_view name, const ProfileDocuments& contents = {}) const;
    ProfileResult Rename(std::string_view from, std::string_view to) const;
    // Removes the profile's folder; never "Default", never `active`.
    ProfileResult Remove(std::string_view name, std::string_view active) const;

    // The profile's documents as they are on disk.
    ProfileDocuments Read(std::string_view name) const;
    // One file holding the profile's three documents verbatim.
    ProfileResult Export(std::string_view name, const std::filesystem::path& file) const;
    // A new profile from an exported file, named `as` or, when empty, by the
    // name inside. An existing profile is never replaced.
    ProfileResult Import(const std::filesystem::path& file, std::string_view as = {}) const;

private:
    std::filesystem::path FolderOf(std::string_view name) const;

    std::filesystem::path storesDir_;
};

// The export file's text: "keydeck-profile" with the profile's name and one
// "file" element per document, its text the document's bytes.
std::string ProfileExportText(std::string_view name, const ProfileDocuments& documents);
// Reads an export file's text; kBadFile with the reason when it is not one.
ProfileResult ParseProfileExport(std::string_view text, ProfileDocuments& documents);

}  // namespace keydeck

namespace keydeck {

// Points the process-wide lighting, side-light and key assignment stores at
// `files` and loads them from there, each starting from factory values so that
// nothing of the previous profile stays where a file is missing.
void LoadProfileStores(const ProfileFiles& files);
// What the three process-wide stores hold now, in their file form.
ProfileDocuments CurrentProfileDocuments();

}  // namespace keydeck
