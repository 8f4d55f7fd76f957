#pragma once

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace keydeck {

class CoordButtonImage;

// The name of the key `code`: the picture's, else the key name table's; empty
// when neither knows it.
QString KeyDisplayName(const CoordButtonImage& image, int32_t code);

// The keys one can choose from a list: every code of the key name table once,
// with the name its first row gives, in the table's order.
std::vector<std::pair<int32_t, QString>> ChoosableKeys();

}  // namespace keydeck
