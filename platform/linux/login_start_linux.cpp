#include "platform/linux/login_start_linux.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/file_bytes.h"
#include "platform/linux/spawn_linux.h"
#include "platform/text.h"

namespace keydeck {
namespace {

constexpr const char* kEntryHead =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=KeyDeck\n"
    "Comment=Carry out the keyboard's key assignments and macros from the tray\n"
    "Exec=keydeck -hid\n"
    "Icon=keydeck\n"
    "Terminal=false\n"
    "TryExec=keydeck\n";

bool SaysHidden(const std::filesystem::path& file) {
    const std::string text = ReadFileBytes(file).value_or(std::string());
    for (std::string_view line : SplitSkippingEmpty(text, '\n')) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line == "Hidden=true") return true;
    }
    return false;
}

std::filesystem::path EnvPath(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::filesystem::path(value)
                                               : std::filesystem::path();
}

}  // namespace

XdgLoginStart::XdgLoginStart(std::filesystem::path configHome,
                             std::vector<std::filesystem::path> configDirs, Runner run)
    : configHome_(std::move(configHome)),
      configDirs_(std::move(configDirs)),
      run_(std::move(run)) {}

std::filesystem::path XdgLoginStart::OverrideFile() const {
    return configHome_ / "autostart" / kEntryName;
}

bool XdgLoginStart::SystemEntryExists() const {
    std::error_code error;
    for (const auto& dir : configDirs_) {
        if (std::filesystem::exists(dir / "autostart" / kEntryName, error)) return true;
    }
    return false;
}

bool XdgLoginStart::IsEnabled() const {
    std::error_code error;
    const auto file = OverrideFile();
    if (std::filesystem::exists(file, error)) return !SaysHidden(file);
    return SystemEntryExists();
}

bool XdgLoginStart::SetEnabled(bool enabled) {
    if (configHome_.empty()) return false;
    const auto file = OverrideFile();
    std::error_code error;
    bool ok = true;
    if (enabled) {
        // The user's own entry goes; without the package's, one of the user's starts it.
        if (std::filesystem::exists(file, error) && SaysHidden(file)) {
            ok = std::filesystem::remove(file, error);
        }
        if (ok && !SystemEntryExists() && !std::filesystem::exists(file, error)) {
            std::filesystem::create_directories(file.parent_path(), error);
            ok = WriteFileAtomically(file, kEntryHead);
        }
    } else {
        std::filesystem::create_directories(file.parent_path(), error);
        ok = WriteFileAtomically(file, std::string(kEntryHead) + "Hidden=true\n");
    }
    // Without a systemd user instance the entry alone decides; the result of
    // systemctl does not make the change fail.
    if (run_) run_({"systemctl", "--user", enabled ? "unmask" : "mask", kUnitName});
    return ok && IsEnabled() == enabled;
}

std::unique_ptr<ILoginStart> CreateLoginStart() {
    std::filesystem::path home = EnvPath("XDG_CONFIG_HOME");
    if (home.empty() && !EnvPath("HOME").empty()) home = EnvPath("HOME") / ".config";
    std::vector<std::filesystem::path> dirs;
    const char* configDirs = std::getenv("XDG_CONFIG_DIRS");
    for (const std::string_view dir : SplitSkippingEmpty(
             configDirs != nullptr && configDirs[0] != '\0' ? configDirs : "/etc/xdg", ':')) {
        if (dir.starts_with('/')) dirs.emplace_back(dir);
    }
    return std::make_unique<XdgLoginStart>(std::move(home), std::move(dirs), RunAndWait);
}

}  // namespace keydeck
