#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace keydeck {

// Owns one file descriptor and closes it when it goes.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd = -1);
    // Closes now; false when the close reports an error (a write-back that
    // failed), which the destructor cannot tell.
    bool Close();

private:
    int fd_;
};

// This user's folder for sockets and lock files: the session's runtime folder
// itself for an empty `suffix`, else its subfolder "keydeck-<suffix>"; without a
// session (a bare ssh or CI shell) a folder in /tmp named after the suffix and
// the user. A folder made here is created 0700 and must be a real folder of
// this user's that no one else may enter; empty when it is not.
std::string UserRuntimeFolder(std::string_view suffix);

// `name` with every character that does not belong in a file name replaced by
// '_'; "keydeck" for an empty name.
std::string SafeFileName(std::string_view name);

}  // namespace keydeck
