#pragma once

#include <filesystem>

#include "ui/framework/resource_index.h"
#include "ui/framework/timeline.h"

namespace keydeck {

// What the program's widget kinds may use of the framework.
struct UiContext {
    const ResourceIndex& resources;
    Timeline& timeline;
    // Where relative data files named by layouts (the key coordinates file) live.
    std::filesystem::path programDir;
};

}  // namespace keydeck
