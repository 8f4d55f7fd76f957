#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace keydeck {

// Holds the current immutable value of something that one side publishes and
// another reads on a thread that must never wait (the hook thread). Reading is
// wait-free: two counter updates, a pointer load and a reference count. A
// writer waits, after the swap, only until no reader is inside Load any more:
// a few instructions, never anything a reader could block on.
template <typename T>
class SnapshotCell {
public:
    explicit SnapshotCell(std::shared_ptr<const T> value = nullptr)
        : owned_(std::make_unique<const Node>(std::move(value))), current_(owned_.get()) {}
    SnapshotCell(const SnapshotCell&) = delete;
    SnapshotCell& operator=(const SnapshotCell&) = delete;

    std::shared_ptr<const T> Load() const {
        readers_.fetch_add(1);
        std::shared_ptr<const T> value = current_.load()->value;
        readers_.fetch_sub(1);
        return value;
    }

    void Store(std::shared_ptr<const T> value) {
        auto fresh = std::make_unique<const Node>(std::move(value));
        std::lock_guard lock(writeLock_);
        current_.store(fresh.get());
        // A reader that came in before the swap may still copy the old node.
        while (readers_.load() != 0) std::this_thread::yield();
        owned_ = std::move(fresh);
    }

private:
    struct Node {
        explicit Node(std::shared_ptr<const T> v) : value(std::move(v)) {}
        std::shared_ptr<const T> value;
    };

    std::mutex writeLock_;               // between writers only
    std::unique_ptr<const Node> owned_;  // the node current_ points at; writers only
    std::atomic<const Node*> current_;
    mutable std::atomic<int> readers_{0};
};

}  // namespace keydeck
