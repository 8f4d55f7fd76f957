#include "platform/program_directories.h"

#include <cstdlib>
#include <mutex>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/file_bytes.h"

namespace keydeck {

bool IsInstalledLayout(const std::filesystem::path& exeDir) {
    // "/usr/bin/" and "/usr/bin" name the same directory.
    const std::filesystem::path dir = exeDir.has_filename() ? exeDir : exeDir.parent_path();
    if (dir.filename() != "bin") return false;
    std::error_code ec;
    return std::filesystem::is_directory(dir.parent_path() / "share" / "keydeck", ec);
}

ProgramDirectories ResolveProgramDirectories(const std::filesystem::path& exeDir,
                                             bool unixInstalledLayoutAllowed,
                                             const EnvLookup& env) {
    if (!unixInstalledLayoutAllowed || !IsInstalledLayout(exeDir)) {
        return {exeDir, exeDir, exeDir};
    }
    const std::filesystem::path dir = exeDir.has_filename() ? exeDir : exeDir.parent_path();
    const std::filesystem::path share = dir.parent_path() / "share" / "keydeck";
    std::filesystem::path config;
    if (auto xdg = env("XDG_CONFIG_HOME");
        xdg && std::filesystem::path(*xdg).has_root_directory()) {
        config = std::filesystem::path(*xdg);
    } else if (auto home = env("HOME"); home && std::filesystem::path(*home).has_root_directory()) {
        config = std::filesystem::path(*home) / ".config";
    }
    // Without any home the stores cannot be placed; they then fail to save
    // rather than land in a directory other users can read.
    if (config.empty()) return {share, share, {}};
    const std::filesystem::path user = config / "keydeck";
    // A config.xml of the user's own takes precedence over the packaged one.
    std::error_code ec;
    const bool userSettings = std::filesystem::is_regular_file(user / "config.xml", ec);
    return {share, userSettings ? user : share, user};
}

bool PrepareStoresDirectory(const ProgramDirectories& dirs) {
    if (dirs.stores.empty()) return false;
    std::error_code ec;
    std::vector<std::filesystem::path> missing;
    for (auto p = dirs.stores; !p.empty() && !std::filesystem::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    if (!std::filesystem::create_directories(dirs.stores, ec) && ec) return false;
    for (const auto& p : missing) {
        std::filesystem::permissions(p, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    }
    return std::filesystem::is_directory(dirs.stores, ec);
}

bool StoresDirectoryWritable(const ProgramDirectories& dirs) {
    std::error_code ec;
    if (dirs.stores.empty() || !std::filesystem::is_directory(dirs.stores, ec)) return false;
    // A name of this attempt's own: two starts at once must not remove each
    // other's probe.
    const auto probe =
        dirs.stores / (".keydeck-write-test-" + std::to_string(std::random_device{}()));
    const bool written = WriteFileBytes(probe, "x");
    std::filesystem::remove(probe, ec);
    return written;
}

namespace {
std::mutex g_dirsMutex;
std::optional<ProgramDirectories> g_dirs;
}  // namespace

const ProgramDirectories& GetProgramDirectories() {
    std::lock_guard lock(g_dirsMutex);
    if (!g_dirs) {
        g_dirs = ResolveProgramDirectories(ExecutableDirectory(), UnixInstalledLayoutAllowed(),
                                           [](const char* name) -> std::optional<std::string> {
                                               if (const char* v = std::getenv(name)) {
                                                   return std::string(v);
                                               }
                                               // A service started without HOME still
                                               // has an account.
                                               if (std::string_view(name) == "HOME") {
                                                   return AccountHomeDirectory();
                                               }
                                               return std::nullopt;
                                           });
        PrepareStoresDirectory(*g_dirs);
    }
    return *g_dirs;
}

void SetProgramDirectoriesForTesting(const ProgramDirectories& dirs) {
    std::lock_guard lock(g_dirsMutex);
    g_dirs = dirs;
}

}  // namespace keydeck
