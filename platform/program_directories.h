#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace keydeck {

// Where the program finds its files. Portable (Windows, a build tree, a
// portable install): all three are the executable's directory. Installed on
// Linux: read-only resources under <prefix>/share/keydeck, the stores in the
// user's configuration directory.
struct ProgramDirectories {
    std::filesystem::path resources;  // holds "uires"
    std::filesystem::path settings;   // holds "config.xml"
    std::filesystem::path stores;     // holds the four store files

    std::filesystem::path SettingsFile() const { return settings / "config.xml"; }
    // Empty when there is no place for the stores: never a path relative to
    // whatever the current directory is.
    std::filesystem::path StoreFile(const char* name) const {
        return stores.empty() ? std::filesystem::path{} : stores / name;
    }
};

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The installed layout is chosen by where the executable lives, never by what
// happens to be missing: an executable in <prefix>/bin with <prefix>/share/keydeck
// beside it is installed; anything else is portable. A missing "uires" then stays
// an error of that layout instead of silently moving the user's stores.
bool IsInstalledLayout(const std::filesystem::path& exeDir);

// The rule itself, without touching the process: `exeDir` is the executable's
// directory; `unixInstalledLayoutAllowed` is false on Windows, which is always
// portable.
ProgramDirectories ResolveProgramDirectories(const std::filesystem::path& exeDir,
                                             bool unixInstalledLayoutAllowed, const EnvLookup& env);

// Creates the stores directory when it is missing. Directories it has to make
// are private to the user: the stores hold recorded keystrokes.
bool PrepareStoresDirectory(const ProgramDirectories& dirs);

// Whether the stores can be saved where they live: a file can be made in the
// stores directory. A program folder the user cannot write to (a copy under
// the system's programs folder) fails here, before any save does.
bool StoresDirectoryWritable(const ProgramDirectories& dirs);

// What the platform backend answers (stateless queries, so free functions):
// the directory of the running executable;
std::filesystem::path ExecutableDirectory();
// whether an installed <prefix>/bin layout is possible (false on Windows);
bool UnixInstalledLayoutAllowed();
// the account's home directory from the user database, for a process started
// without HOME; none when it has none.
std::optional<std::string> AccountHomeDirectory();

// The process's directories, resolved once on first use. Tests may override.
const ProgramDirectories& GetProgramDirectories();
void SetProgramDirectoriesForTesting(const ProgramDirectories& dirs);

}  // namespace keydeck
