#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace keydeck {

struct CoordButton;

// Where a navigation key moves the focus on the keyboard picture.
enum class KeyStep { kLeft, kRight, kUp, kDown, kRowStart, kRowEnd, kFirst, kLast };

// The picture's rows, top to bottom, each a list of key indices left to right.
// A row is the keys whose top edges lie within half a key of the row's first;
// keys without an area belong to none.
std::vector<std::vector<std::size_t>> KeyRows(const std::vector<CoordButton>& keys);

// The key `step` leads to from key `from`, by the keys' areas alone: left and
// right to the nearest key beside it that shares some of its height, up and
// down to the nearest row wholly above or below and in it the key nearest to
// its middle; the row's ends; the first and last keys. None where nothing lies
// in that direction.
std::optional<std::size_t> NextKey(const std::vector<CoordButton>& keys, std::size_t from,
                                   KeyStep step);

}  // namespace keydeck
