#include "platform/linux/watcher_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace keydeck {

bool WatcherThread::Start(ForegroundCallback onChange, Body body) {
    Stop();
    wake_ = UniqueFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake_.valid()) return false;
    delivery_.Open(std::move(onChange));
    thread_ = std::thread([body = std::move(body), wakeFd = wake_.get()] { body(wakeFd); });
    return true;
}

void WatcherThread::Stop() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = write(wake_.get(), &one, sizeof one);
        thread_.join();
    }
    delivery_.Close();
    wake_.Reset();
}

void WatcherError::Set(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
}

std::string WatcherError::Get() const {
    std::lock_guard lock(mutex_);
    return text_;
}

}  // namespace keydeck
