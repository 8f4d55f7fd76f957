#include "platform/linux/foreground_watcher_sway.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/linux/i3_ipc_linux.h"
#include "platform/linux/posix_util.h"
#include "platform/linux/watcher_thread.h"
#include "platform/linux/window_properties_linux.h"

namespace keydeck {

namespace {

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

class SwayForegroundWatcher final : public IForegroundWatcher {
public:
    SwayForegroundWatcher(IDispatcher& dispatcher, std::string socketPath)
        : socketPath_(std::move(socketPath)), thread_(dispatcher) {}
    ~SwayForegroundWatcher() override { Stop(); }

    bool Start(ForegroundCallback onChange) override {
        Stop();
        if (!Connect()) return false;
        if (!thread_.Start(std::move(onChange), [this](int wakeFd) { Run(wakeFd); })) {
            SetError("no event descriptor for the sway watcher");
            socket_.Reset();
            return false;
        }
        return true;
    }

    void Stop() override {
        thread_.Stop();
        socket_.Reset();
    }

    std::string name() const override { return "sway"; }
    std::string error() const override { return error_.Get(); }

private:
    void SetError(std::string text) { error_.Set(std::move(text)); }

    bool Connect() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socketPath_.empty() || socketPath_.size() >= sizeof address.sun_path) {
            SetError("no usable sway socket (SWAYSOCK)");
            return false;
        }
        std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
        socket_ = UniqueFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!socket_.valid() || connect(socket_.get(), reinterpret_cast<const sockaddr*>(&address),
                                        sizeof address) != 0) {
            SetError("cannot connect to sway at " + socketPath_ + ": " + std::strerror(errno));
            socket_.Reset();
            return false;
        }
        // The window in front now, then every focus change.
        if (!SendAll(socket_.get(), EncodeI3Message(kI3GetTree, "")) ||
            !SendAll(socket_.get(), EncodeI3Message(kI3Subscribe, R"(["window"])"))) {
            SetError("cannot talk to sway at " + socketPath_);
            socket_.Reset();
            return false;
        }
        SetError({});
        return true;
    }

    void Report(const std::optional<I3Window>& found) {
        if (!found) return;
        if (reported_ && found->window.id == lastId_) return;
        reported_ = true;
        lastId_ = found->window.id;
        // KeyDeck's own windows are not applications to switch for.
        if (found->pid == static_cast<long>(getpid())) return;
        ForegroundWindow window = found->window;
        FillProgramFromProcess(window, found->pid);
        thread_.Deliver(std::move(window));
    }

    void Run(int wakeFd) {
        reported_ = false;
        I3MessageReader reader;
        pollfd fds[2] = {{socket_.get(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        char buffer[65536];
        for (;;) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                SetError("the sway watcher cannot wait for events");
                return;
            }
            if (fds[1].revents & POLLIN) return;
            if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = recv(socket_.get(), buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                SetError("sway closed the connection");
                return;
            }
            reader.Append(std::string_view(buffer, static_cast<std::size_t>(n)));
            while (auto message = reader.Next()) {
                if (message->type == kI3GetTree) {
                    Report(FocusedWindowFromTree(message->payload));
                } else if (message->type == kI3WindowEvent) {
                    Report(FocusedWindowFromEvent(message->payload));
                }
            }
            if (reader.broken()) {
                SetError("sway sent something that is not its IPC");
                return;
            }
        }
    }

    std::string socketPath_;
    UniqueFd socket_;
    // Touched only by the watcher thread.
    bool reported_ = false;
    std::uint64_t lastId_ = 0;
    WatcherError error_;
    // Last: it goes first, ending the thread before what the thread reads.
    WatcherThread thread_;
};

}  // namespace

std::unique_ptr<IForegroundWatcher> CreateSwayForegroundWatcher(IDispatcher& dispatcher,
                                                                std::string socketPath) {
    return std::make_unique<SwayForegroundWatcher>(dispatcher, std::move(socketPath));
}

}  // namespace keydeck
