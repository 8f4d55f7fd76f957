#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace keydeck {

// Text is UTF-8 in the core; paths are native (wide on Windows).
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// The non-empty pieces of `text` between `sep`s; they point into `text`.
std::vector<std::string_view> SplitSkippingEmpty(std::string_view text, char sep);

}  // namespace keydeck
