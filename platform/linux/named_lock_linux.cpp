#include "platform/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/linux/posix_util.h"

namespace keydeck {

namespace {

// A lock file's flock excludes other processes; threads of this process queue
// on the entry first, so a name is taken at most once per process and the
// owning thread may nest.
struct LocalEntry {
    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner;
    int depth = 0;
    int fd = -1;
};

struct LocalRegistry {
    std::mutex mutex;
    std::map<std::string, LocalEntry> entries;
};

LocalRegistry& Registry() {
    static LocalRegistry registry;
    return registry;
}

LocalEntry& EntryFor(const std::string& name) {
    LocalRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    return registry.entries[name];  // std::map keeps references stable
}

int LockFile(const std::string& name) {
    const std::string dir = UserRuntimeFolder("locks");
    if (dir.empty()) return -1;
    const std::string path = dir + "/" + SafeFileName(name) + ".lock";
    UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) return -1;
    while (flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return -1;
    }
    return fd.Release();
}

class LinuxNamedLock final : public INamedLock {
public:
    explicit LinuxNamedLock(const std::string& name) : entry_(EntryFor(name)) {
        std::unique_lock lock(entry_.mutex);
        const auto self = std::this_thread::get_id();
        entry_.released.wait(lock, [&] { return entry_.depth == 0 || entry_.owner == self; });
        if (entry_.depth == 0) {
            entry_.owner = self;
            entry_.fd = LockFile(name);
        }
        ++entry_.depth;
        held_ = entry_.fd >= 0;
    }

    ~LinuxNamedLock() override {
        std::lock_guard lock(entry_.mutex);
        if (--entry_.depth == 0) {
            if (entry_.fd >= 0) {
                flock(entry_.fd, LOCK_UN);
                close(entry_.fd);
                entry_.fd = -1;
            }
            entry_.owner = {};
            entry_.released.notify_all();
        }
    }

    bool Held() const override { return held_; }

private:
    LocalEntry& entry_;
    bool held_ = false;
};

}  // namespace

std::unique_ptr<INamedLock> AcquireNamedLock(const std::string& name) {
    return std::make_unique<LinuxNamedLock>(name);
}

}  // namespace keydeck
