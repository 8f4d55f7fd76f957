#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace keydeck {

// Whole-file reads and small writes through C stdio. The C++ file streams are
// avoided on purpose: their first use sets up the library's locale machinery,
// about half a MiB, and these run on the way to the first window.

// The whole of `file`; nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);

// Creates or truncates `file` and writes `bytes`; true only when all of them
// reached the file and it closed without error. Not crash-safe: stores are
// saved with WriteFileAtomically.
bool WriteFileBytes(const std::filesystem::path& file, std::string_view bytes);

}  // namespace keydeck
