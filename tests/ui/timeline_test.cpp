// The animation clock runs only while something animates.
#include <QCoreApplication>
#include <QEnterEvent>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

#include "tests/ui/ui_fixture.h"
#include "ui/framework/timeline.h"
#include "ui/widgets/anim_img.h"

namespace keydeck {
namespace {

using TimelineTest = UiFixture;

// Runs due events for about `ms` milliseconds. (A nested event loop would
// return at once once an earlier test has quit the application.)
void Spin(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class FakeHandler final : public ITimelineHandler {
public:
    void OnNextFrame() override {
        ++frames;
        if (frames >= stopAfter) animating = false;
    }
    bool IsAnimating() const override { return animating; }

    bool animating = true;
    int frames = 0;
    int stopAfter = 1 << 30;
};

TEST_F(TimelineTest, TicksOnlyWhileAHandlerAnimates) {
    Timeline timeline;
    timeline.Start();
    EXPECT_FALSE(timeline.IsTicking());  // nobody registered

    FakeHandler idle;
    idle.animating = false;
    timeline.Register(&idle);
    EXPECT_FALSE(timeline.IsTicking());

    FakeHandler busy;
    busy.stopAfter = 3;
    timeline.Register(&busy);
    EXPECT_TRUE(timeline.IsTicking());
    // Real ticks until the handler is done; then the timer stops by itself.
    for (int i = 0; i < 500 && timeline.IsTicking(); ++i) {
        Spin(5);
    }
    EXPECT_FALSE(timeline.IsTicking());
    EXPECT_EQ(busy.frames, 3);
    EXPECT_EQ(idle.frames, 3);  // every registered handler sees each tick

    busy.animating = true;
    EXPECT_FALSE(timeline.IsTicking());  // not until woken
    timeline.Wake();
    EXPECT_TRUE(timeline.IsTicking());
    timeline.Unregister(&busy);
    timeline.Tick();
    EXPECT_FALSE(timeline.IsTicking());

    // Stopped, nothing starts it again.
    timeline.Stop();
    timeline.Register(&busy);
    timeline.Wake();
    EXPECT_FALSE(timeline.IsTicking());
}

TEST(AnimationStateTest, NeedsTicksOnlyForFramesAndExits) {
    AnimationState anim;
    anim.interval = 20;
    anim.entryFrames = 3;
    anim.exitFrames = 2;
    EXPECT_FALSE(anim.NeedsTicks());  // at rest
    anim.Hover();
    EXPECT_TRUE(anim.NeedsTicks());
    for (int i = 0; i < 10; ++i) anim.Tick(10);
    EXPECT_EQ(anim.phase(), AnimationState::kEntry);
    EXPECT_FALSE(anim.NeedsTicks());  // holding the last frame under the mouse
    anim.Leave();
    EXPECT_TRUE(anim.NeedsTicks());  // the exit begins with the next tick
    for (int i = 0; i < 10; ++i) anim.Tick(10);
    EXPECT_EQ(anim.phase(), AnimationState::kRest);
    EXPECT_FALSE(anim.NeedsTicks());

    AnimationState autorun;
    autorun.entryFrames = 2;
    autorun.autorunSeconds = 2;
    autorun.Start();
    EXPECT_FALSE(autorun.NeedsTicks());  // a wait needs no frames
    EXPECT_EQ(autorun.WaitLeftMs(), 2000);
    autorun.Tick(500);
    EXPECT_EQ(autorun.WaitLeftMs(), 1500);
    autorun.Tick(autorun.WaitLeftMs());
    EXPECT_EQ(autorun.phase(), AnimationState::kEntry);
    EXPECT_TRUE(autorun.NeedsTicks());
    EXPECT_EQ(autorun.WaitLeftMs(), 0);
}

TEST_F(TimelineTest, AnAutorunImageWaitsWithoutTicksAndNotAtAllWhileHidden) {
    Timeline timeline;
    UiContext context{resources_, timeline, KEYDECK_SOURCE_DIR};
    timeline.Start();
    QWidget window;
    auto* image = new SAnimImg(context, &window);
    ASSERT_EQ(image->SetAttribute(u"ani_in", QStringLiteral("skin_logo_glow")),
              AttributeResult::kApplied);
    ASSERT_EQ(image->SetAttribute(u"interval", QStringLiteral("10")), AttributeResult::kApplied);
    ASSERT_EQ(image->SetAttribute(u"autorun", QStringLiteral("0")), AttributeResult::kApplied);
    image->OnCreated();
    // Not shown: no wait, no frames.
    EXPECT_FALSE(image->WaitTimer().isActive());
    EXPECT_FALSE(timeline.IsTicking());

    window.show();
    EXPECT_TRUE(image->WaitTimer().isActive());
    EXPECT_FALSE(timeline.IsTicking());
    // The wait (0 s) ends: the entry plays on the timeline's ticks, then the
    // next wait begins and the ticks stop.
    bool played = false;
    for (int i = 0; i < 500; ++i) {
        Spin(5);
        if (image->State().phase() == AnimationState::kEntry) {
            played = true;
            EXPECT_TRUE(timeline.IsTicking());
        }
        if (played && image->State().phase() == AnimationState::kRest) break;
    }
    EXPECT_TRUE(played);
    EXPECT_EQ(image->State().phase(), AnimationState::kRest);
    EXPECT_FALSE(timeline.IsTicking());

    window.hide();
    EXPECT_FALSE(image->WaitTimer().isActive());
    EXPECT_FALSE(timeline.IsTicking());
    // A hover while hidden (a stale enter) plays nothing either.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(image, &enter);
    EXPECT_FALSE(timeline.IsTicking());
}

}  // namespace
}  // namespace keydeck
