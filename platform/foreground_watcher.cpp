#include "platform/foreground_watcher.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace keydeck {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME").
bool DesktopIs(const std::string& desktops, std::string_view name) {
    const std::string list = Lower(desktops);
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (std::string_view(list).substr(start, end - start) == name) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

ForegroundWatcherChoice ChooseForegroundWatcher(const EnvLookup& env, bool windowsPlatform) {
    using Kind = ForegroundWatcherKind;
    if (windowsPlatform) return {Kind::Windows, {}};
    auto get = [&](const char* name) {
        auto value = env ? env(name) : std::nullopt;
        return value ? *value : std::string{};
    };
    const std::string session = Lower(get("XDG_SESSION_TYPE"));
    const std::string desktop = get("XDG_CURRENT_DESKTOP");
    // A compositor started from a console leaves XDG_SESSION_TYPE at "tty".
    const bool wayland =
        session == "wayland" || (session != "x11" && !get("WAYLAND_DISPLAY").empty());
    if (wayland) {
        // Every compositor that speaks the i3 IPC publishes its socket here.
        if (!get("SWAYSOCK").empty()) return {Kind::Sway, {}};
        if (DesktopIs(desktop, "kde")) return {Kind::KWin, {}};
        if (DesktopIs(desktop, "gnome")) {
            return {Kind::None,
                    "Per-application switching is not available on GNOME Wayland: GNOME tells "
                    "other programs which window is in front only through a shell extension."};
        }
        // An X11 watcher would see only the Xwayland windows, so it would switch
        // for some programs and silently not for others.
        return {Kind::None,
                "Per-application switching is not available on this Wayland desktop: it does "
                "not tell other programs which window is in front."};
    }
    if (session == "x11" || !get("DISPLAY").empty()) return {Kind::X11, {}};
    return {Kind::None, "Per-application switching needs a graphical session."};
}

std::string ForegroundWatcherName(ForegroundWatcherKind kind) {
    switch (kind) {
        case ForegroundWatcherKind::Windows:
            return "Windows";
        case ForegroundWatcherKind::X11:
            return "X11";
        case ForegroundWatcherKind::Sway:
            return "sway";
        case ForegroundWatcherKind::KWin:
            return "KWin";
        case ForegroundWatcherKind::None:
            break;
    }
    return {};
}

void ForegroundDelivery::Open(ForegroundCallback callback) {
    Close();
    target_ = std::make_shared<Target>();
    target_->callback = std::move(callback);
}

void ForegroundDelivery::Close() {
    if (target_) target_->open = false;
    target_.reset();
}

void ForegroundDelivery::Deliver(ForegroundWindow window) {
    std::shared_ptr<Target> target = target_;
    if (!target) return;
    dispatcher_.Post([target, window = std::move(window)] {
        if (target->open && target->callback) target->callback(window);
    });
}

}  // namespace keydeck
