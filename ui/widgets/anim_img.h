#pragma once

#include <algorithm>

#include <QTimer>
#include <QWidget>
#include <optional>

#include "ui/framework/resource_index.h"
#include "ui/framework/timeline.h"
#include "ui/framework/widget_kind.h"

namespace keydeck {

struct UiContext;

// The animation of "anmimg" without the widget: hover, leave and the
// timeline's 10 ms ticks in, phase and frame out.
class AnimationState {
public:
    enum Phase { kRest = 0, kEntry = 1, kExit = 2 };

    int interval = 50;        // ms per frame
    int autorunSeconds = -1;  // -1: no automatic run
    int entryFrames = 0;
    int exitFrames = 0;

    void Start();  // creation: begins the first wait when autorun is on
    void Hover();
    void Leave();
    void Tick(int elapsedMs);

    Phase phase() const { return phase_; }
    int frame() const { return frame_; }
    bool waiting() const { return waiting_; }
    // What is left of the autorun wait (0 when not waiting).
    int WaitLeftMs() const { return waiting_ ? std::max(0, autorunSeconds * 1000 - waited_) : 0; }
    // Whether a tick can change anything but the wait: frames to step, or an
    // exit to begin once the mouse has gone.
    bool NeedsTicks() const;
    int hoverCount() const { return hoverCount_; }

private:
    void StartEntry();
    void Rest();

    Phase phase_ = kRest;
    int frame_ = 0;
    int sinceFrame_ = 0;
    int hoverCount_ = 0;
    bool waiting_ = false;
    int waited_ = 0;
};

// "anmimg": a picture that plays an entry animation on hover (or by itself
// every "autorun" seconds) and an exit animation after.
class SAnimImg final : public QWidget, public IWidgetKind, public ITimelineHandler {
    Q_OBJECT
public:
    explicit SAnimImg(QWidget* parent = nullptr);
    SAnimImg(UiContext& context, QWidget* parent) : SAnimImg(parent) { SetContext(context); }
    void SetContext(UiContext& context) override { context_ = &context; }
    ~SAnimImg() override;

    bool IsClass(QStringView tag) const override;
    AttributeResult SetAttribute(QStringView name, const QString& value) override;
    void OnCreated() override;
    void OnNextFrame() override;
    // Frames only while shown: the autorun wait runs on a timer of its own.
    bool IsAnimating() const override;

    const AnimationState& State() const { return state_; }
    const QTimer& WaitTimer() const { return waitTimer_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // After every change of the state: the wait timer runs while the state
    // waits and the widget shows; the timeline is woken for frames.
    void Follow();

    UiContext* context_ = nullptr;
    AnimationState state_;
    QTimer waitTimer_;
    std::optional<Skin> in_;
    std::optional<Skin> out_;
};

}  // namespace keydeck
