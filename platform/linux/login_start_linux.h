#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/login_start.h"

namespace keydeck {

// Start at login on Linux. The package's autostart entry starts KeyDeck at
// login; the user turns it off with an entry of the same name in their own
// autostart folder that says Hidden=true. The user unit that udev asks for on
// every plug-in is masked with it, since a plug-in would start KeyDeck anyway.
class XdgLoginStart final : public ILoginStart {
public:
    using Runner = std::function<bool(const std::vector<std::string>&)>;

    // `configHome` is $XDG_CONFIG_HOME (or ~/.config), `configDirs` the
    // system's ones ($XDG_CONFIG_DIRS, /etc/xdg); `run` runs a command.
    XdgLoginStart(std::filesystem::path configHome, std::vector<std::filesystem::path> configDirs,
                  Runner run);

    bool IsEnabled() const override;
    bool SetEnabled(bool enabled) override;

    std::filesystem::path OverrideFile() const;

    static constexpr const char* kEntryName = "keydeck-autostart.desktop";
    static constexpr const char* kUnitName = "keydeck.service";

private:
    bool SystemEntryExists() const;

    std::filesystem::path configHome_;
    std::vector<std::filesystem::path> configDirs_;
    Runner run_;
};

}  // namespace keydeck
