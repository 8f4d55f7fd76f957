#include "platform/linux/window_properties_linux.h"

#include <cstring>
#include <system_error>

#include "platform/file_bytes.h"

namespace keydeck {

std::string WmClassName(std::string_view bytes) {
    const std::size_t end = bytes.find('\0');
    if (end == std::string_view::npos) return std::string(bytes);
    std::string_view rest = bytes.substr(end + 1);
    rest = rest.substr(0, rest.find('\0'));
    return std::string(rest.empty() ? bytes.substr(0, end) : rest);
}

std::optional<std::uint32_t> FirstWord32(std::string_view bytes, int format) {
    if (format != 32 || bytes.size() < 4) return std::nullopt;
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data(), sizeof word);
    return word;
}

std::string PropertyText(std::string_view bytes) {
    return std::string(bytes.substr(0, bytes.find('\0')));
}

std::string ProgramFromExeLink(std::string_view link) {
    constexpr std::string_view kDeleted = " (deleted)";
    if (link.size() > kDeleted.size() && link.ends_with(kDeleted)) {
        link.remove_suffix(kDeleted.size());
    }
    const std::size_t slash = link.rfind('/');
    return std::string(slash == std::string_view::npos ? link : link.substr(slash + 1));
}

std::string ProgramFromComm(std::string_view comm) {
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.remove_suffix(1);
    return std::string(comm);
}

void FillProgramFromProcess(ForegroundWindow& window, long pid,
                            const std::filesystem::path& procRoot) {
    if (pid <= 0) return;
    const auto dir = procRoot / std::to_string(pid);
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink(dir / "exe", ec);
    if (!ec && !exe.empty()) {
        std::string link = exe.string();
        window.program = ProgramFromExeLink(link);
        constexpr std::string_view kDeleted = " (deleted)";
        if (link.ends_with(kDeleted)) link.resize(link.size() - kDeleted.size());
        window.programPath = link;
        return;
    }
    window.program = ProgramFromComm(ReadFileBytes(dir / "comm").value_or(std::string()));
}

}  // namespace keydeck
