#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/atomic_file_detail.h"
#include "platform/linux/posix_util.h"

namespace keydeck {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::filesystem::path DirOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// The file a chain of links ends at, which need not exist yet. Empty for a
// loop or an unreadable link.
std::filesystem::path FollowLinks(std::filesystem::path file) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) return file;
        const std::filesystem::path next = std::filesystem::read_symlink(file, ec);
        if (ec) return {};
        file = next.is_absolute() ? next : DirOf(file) / next;
    }
    return {};
}

bool IsReadOnly(const std::filesystem::path& file, const struct stat& st) {
    // The write bits count even for root, as the read-only attribute does on
    // Windows.
    return (st.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0;
}

void SyncDir(const std::filesystem::path& dir) {
    const UniqueFd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dfd.get() >= 0) ::fsync(dfd.get());
}

bool WriteInPlace(const std::filesystem::path& file, std::string_view bytes) {
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) return false;
    // Write first and cut afterwards, so that a failure part-way never leaves
    // a file shorter than what was written.
    const bool ok = WriteAll(fd.get(), bytes) &&
                    ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) == 0 &&
                    ::fsync(fd.get()) == 0;
    if (!fd.Close() || !ok) return false;
    std::fprintf(stderr,
                 "keydeck: saved %s in place; its folder is not writable, so this save is "
                 "not crash-safe\n",
                 file.c_str());
    return true;
}

}  // namespace

namespace atomic_file_detail {

bool ProcessMayRun(long pid) {
    if (pid <= 0) return true;
    return !(::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

long CurrentProcessId() {
    return static_cast<long>(::getpid());
}

}  // namespace atomic_file_detail

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path file = FollowLinks(target);
    if (file.empty()) return false;
    const std::filesystem::path dir = DirOf(file);

    struct stat st {};
    const bool exists = ::stat(file.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && (!S_ISREG(st.st_mode) || IsReadOnly(file, st))) return false;

    RemoveSaveLeftovers(file);

    std::string tmp =
        (dir / (atomic_file_detail::TemporaryStem(file.filename().string(),
                                                  atomic_file_detail::CurrentProcessId()) +
                "XXXXXX"))
            .string();
    UniqueFd fd(::mkostemp(tmp.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        const bool folder_refused = errno == EACCES || errno == EPERM || errno == EROFS;
        return exists && folder_refused && WriteInPlace(file, bytes);
    }
    // mkstemp made the file 0600, the right mode for a new store (it may hold
    // recorded keystrokes). An existing store keeps its mode and owner; where
    // the owner cannot be kept, the file is rewritten in place instead.
    bool ok = true;
    if (exists) {
        ok = ::fchmod(fd.get(), st.st_mode & 07777) == 0;
        struct stat mine {};
        if (ok && ::fstat(fd.get(), &mine) == 0 &&
            (mine.st_uid != st.st_uid || mine.st_gid != st.st_gid) &&
            ::fchown(fd.get(), st.st_uid, st.st_gid) != 0) {
            fd.Close();
            ::unlink(tmp.c_str());
            return WriteInPlace(file, bytes);
        }
    }
    ok = ok && WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    if (!fd.Close() || !ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    SyncDir(dir);
    return true;
}

}  // namespace keydeck
