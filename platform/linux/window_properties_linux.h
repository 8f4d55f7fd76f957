#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foreground_window.h"

namespace keydeck {

// WM_CLASS holds "instance\0class\0"; the class part names the application
// ("Firefox", "Game"). A window that sets only one string gets that one.
std::string WmClassName(std::string_view bytes);

// The first 32-bit item of a property (a WINDOW or CARDINAL); none when the
// property is of another format or empty. `bytes` are as the X server sent them,
// in this machine's byte order.
std::optional<std::uint32_t> FirstWord32(std::string_view bytes, int format);

// A title property's text up to the first NUL.
std::string PropertyText(std::string_view bytes);

// The program's file name from the target of /proc/<pid>/exe, which the kernel
// marks " (deleted)" when the file was replaced since (an update while running).
std::string ProgramFromExeLink(std::string_view link);
// /proc/<pid>/comm without its line end.
std::string ProgramFromComm(std::string_view comm);

// Fills program and programPath from the process: the executable's link, or
// its command name when the link cannot be read (another user's process).
void FillProgramFromProcess(ForegroundWindow& window, long pid,
                            const std::filesystem::path& procRoot = "/proc");

}  // namespace keydeck
