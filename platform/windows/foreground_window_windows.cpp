#include "platform/windows/foreground_window_windows.h"

namespace keydeck {

std::string ProgramFromImagePath(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace keydeck
