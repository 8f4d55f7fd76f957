#include <cctype>
#include <string>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/atomic_file_detail.h"
#include "platform/text.h"

namespace keydeck {
namespace {

constexpr std::string_view kMarker = ".keydeck-save-";

// UTF-8 on every system; string() may throw on Windows for names outside the
// code page.
std::string NameOf(const std::filesystem::path& p) {
    return PathToUtf8(p.filename());
}

}  // namespace

namespace atomic_file_detail {

std::string TemporaryStem(const std::string& target_name, long pid) {
    return "." + target_name + std::string(kMarker) + std::to_string(pid) + "-";
}

}  // namespace atomic_file_detail

bool IsSaveLeftoverName(std::string_view name, std::string_view target_name, long* pid) {
    if (name.size() < 1 + target_name.size() + kMarker.size() || name[0] != '.') return false;
    name.remove_prefix(1);
    if (name.substr(0, target_name.size()) != target_name) return false;
    name.remove_prefix(target_name.size());
    if (name.substr(0, kMarker.size()) != kMarker) return false;
    name.remove_prefix(kMarker.size());
    long value = 0;
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) {
        if (digits >= 10) return false;
        value = value * 10 + (name[digits] - '0');
        ++digits;
    }
    if (digits == 0 || digits >= name.size() || name[digits] != '-') return false;
    name.remove_prefix(digits + 1);
    if (name.empty()) return false;
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    if (pid != nullptr) *pid = value;
    return true;
}

int RemoveSaveLeftovers(const std::filesystem::path& target) {
    const std::filesystem::path dir =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::string target_name = NameOf(target);
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) return 0;
    int removed = 0;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        long pid = 0;
        if (!IsSaveLeftoverName(NameOf(it->path()), target_name, &pid)) continue;
        // A link or folder of that name was not made by a save.
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec) || it->is_symlink(type_ec)) continue;
        if (atomic_file_detail::ProcessMayRun(pid)) continue;
        std::error_code rm_ec;
        if (std::filesystem::remove(it->path(), rm_ec)) ++removed;
    }
    return removed;
}

}  // namespace keydeck
