#include "platform/file_bytes.h"

#include <cstdio>
#include <memory>

namespace keydeck {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

FileHandle Open(const std::filesystem::path& file, bool write) {
#ifdef _WIN32
    return FileHandle(_wfopen(file.c_str(), write ? L"wb" : L"rb"));
#else
    return FileHandle(std::fopen(file.c_str(), write ? "wb" : "rb"));
#endif
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::filesystem::path& file) {
    const FileHandle in = Open(file, false);
    if (!in) return std::nullopt;
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, in.get());
        bytes.append(buffer, got);
        if (got < sizeof buffer) break;
    }
    if (std::ferror(in.get())) return std::nullopt;
    return bytes;
}

bool WriteFileBytes(const std::filesystem::path& file, std::string_view bytes) {
    FileHandle out = Open(file, true);
    if (!out) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
    // The close flushes: its result is the write's.
    return std::fclose(out.release()) == 0 && written;
}

}  // namespace keydeck
