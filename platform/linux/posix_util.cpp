#include "platform/linux/posix_util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace keydeck {

void UniqueFd::Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

bool UniqueFd::Close() {
    const int fd = Release();
    return fd < 0 || ::close(fd) == 0;
}

namespace {

// Another user could make the folder first in a shared /tmp and read or plant
// the sockets and locks inside, so it is only used when it is ours alone.
bool IsPrivateFolder(const std::string& dir) {
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

}  // namespace

std::string UserRuntimeFolder(std::string_view suffix) {
    const std::string name =
        suffix.empty() ? std::string("keydeck") : "keydeck-" + std::string(suffix);
    std::string dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && runtime[0] == '/') {
        // The session's own folder is private to this user already.
        if (suffix.empty()) return runtime;
        dir = std::string(runtime) + "/" + name;
    } else {
        dir = "/tmp/" + name + "-" + std::to_string(::getuid());
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return IsPrivateFolder(dir) ? dir : std::string();
}

std::string SafeFileName(std::string_view name) {
    std::string safe;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        safe.push_back(plain ? c : '_');
    }
    return safe.empty() ? std::string("keydeck") : safe;
}

}  // namespace keydeck
