#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace keydeck {

// A file's whole content; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces a file's content with `bytes`, creating it when it is missing.
inline void Write(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace keydeck
