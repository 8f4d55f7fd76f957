#pragma once

#include <QObject>
#include <QTimer>
#include <vector>

namespace keydeck {

// Called once per timeline tick while it animates.
class ITimelineHandler {
public:
    virtual ~ITimelineHandler() = default;
    virtual void OnNextFrame() = 0;
    // Whether the handler needs ticks now. One that starts needing them
    // again after saying no calls Timeline::Wake().
    virtual bool IsAnimating() const { return true; }
};

// The framework's animation clock: one tick every kTickMs, but only while a
// registered handler animates, so that an idle program is not woken 100 times
// a second. Tests drive it with Tick() instead of Start().
class Timeline : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 10;

    explicit Timeline(QObject* parent = nullptr);
    void Register(ITimelineHandler* handler);
    void Unregister(ITimelineHandler* handler);
    bool IsRegistered(const ITimelineHandler* handler) const;
    // Delivers one tick to every handler registered at the time of the call.
    void Tick();
    // Start allows the timer to run, Stop ends it for good.
    void Start();
    void Stop();
    // Runs the timer if allowed and a handler animates.
    void Wake();
    // True while the timer runs.
    bool IsTicking() const { return timer_.isActive(); }

private:
    bool AnyAnimating() const;

    QTimer timer_;
    bool started_ = false;
    std::vector<ITimelineHandler*> handlers_;
};

}  // namespace keydeck
