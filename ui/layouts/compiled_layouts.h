#pragma once

#include <span>

#include "ui/framework/layout_builder.h"

namespace keydeck {

// The program's layouts, uires/layout/*.ui, as uic compiled them.
std::span<const CompiledLayout> CompiledLayouts();

}  // namespace keydeck
