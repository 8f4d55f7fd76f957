#pragma once

#include <string>
#include <string_view>

namespace keydeck {

// The file name of a process image path as QueryFullProcessImageNameW gives it
// ("C:\Games\game.exe" -> "game.exe").
std::string ProgramFromImagePath(std::string_view path);

}  // namespace keydeck
