#include "ui/framework/timeline.h"

#include <algorithm>

namespace keydeck {

Timeline::Timeline(QObject* parent) : QObject(parent) {
    timer_.setInterval(kTickMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Timeline::Tick);
}

void Timeline::Register(ITimelineHandler* handler) {
    if (handler != nullptr && !IsRegistered(handler)) handlers_.push_back(handler);
    Wake();
}

void Timeline::Unregister(ITimelineHandler* handler) {
    std::erase(handlers_, handler);
}

bool Timeline::IsRegistered(const ITimelineHandler* handler) const {
    return std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end();
}

void Timeline::Tick() {
    // A handler may unregister itself or others while being called.
    const auto snapshot = handlers_;
    for (auto* handler : snapshot) {
        if (IsRegistered(handler)) handler->OnNextFrame();
    }
    if (!AnyAnimating()) timer_.stop();
}

bool Timeline::AnyAnimating() const {
    return std::any_of(handlers_.begin(), handlers_.end(),
                       [](const ITimelineHandler* h) { return h->IsAnimating(); });
}

void Timeline::Wake() {
    if (started_ && !timer_.isActive() && AnyAnimating()) timer_.start();
}

void Timeline::Start() {
    started_ = true;
    Wake();
}

void Timeline::Stop() {
    started_ = false;
    timer_.stop();
}

}  // namespace keydeck
