#pragma once

#include <cstdint>
#include <string>

namespace keydeck {

// The window in front, as a watcher saw it.
struct ForegroundWindow {
    // The system's handle of the window (X11 window, sway container id, HWND);
    // 0 when the watcher has none. Two events with the same nonzero id are the
    // same window, whatever its title says now.
    std::uint64_t id = 0;
    std::string program;      // executable file name: "game.exe", "firefox"
    std::string programPath;  // empty when unknown
    std::string windowClass;  // X11 WM_CLASS class, Wayland app_id, Win32 class name
    std::string title;        // for showing only

    friend bool operator==(const ForegroundWindow&, const ForegroundWindow&) = default;
};

// Whether two reports are of the same window: by id when both have one,
// otherwise by program and class (a title changes while the window stays).
inline bool SameWindow(const ForegroundWindow& a, const ForegroundWindow& b) {
    if (a.id != 0 && b.id != 0) return a.id == b.id;
    return a.program == b.program && a.programPath == b.programPath &&
           a.windowClass == b.windowClass;
}

}  // namespace keydeck
