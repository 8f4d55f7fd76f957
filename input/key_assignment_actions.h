#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "input/hook_snapshot.h"
#include "input/key_decision.h"
#include "input/keyboard_hook.h"
#include "input/snapshot_cell.h"
#include "platform/timer_resolution.h"
#include "stores/macro_step.h"
#include "tasks/task_thread.h"

namespace keydeck {

class IKeyInjector;
class IProgramLauncher;
class IWorkstation;

// What the host does for assigned keys: the main window's hook listener and the
// player of its key-step queue, kept free of the window so that it can be
// driven directly. Events are decided on the hook's own thread from the last
// published snapshot; nothing here waits for the UI thread.
class KeyAssignmentActions final : public IKeyboardHookListener {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // Where the player's time comes from. Empty members: the steady clock, and
    // a wait that a stop or the panic cuts short. Tests give both.
    struct StepClock {
        std::function<TimePoint()> now;
        std::function<void(TimePoint)> waitUntil;
    };
    struct Services {
        IKeyInjector& injector;
        IProgramLauncher& launcher;
        IWorkstation& workstation;
        // Hook thread, after steps were appended: wakes the player.
        std::function<void()> stepQueued;
        StepClock clock = {};
        // UI thread, after every Publish: whether any event may be swallowed, so
        // that the hook leaves the keyboards alone otherwise.
        std::function<void(bool)> setCapture = SetKeyboardHookCapture;
        // Raised while steps are queued.
        std::shared_ptr<ITimerResolution> timerResolution = CreateTimerResolution();
        // Hook thread: a "switch profile" key was pressed (a name or "next").
        // The owner hands it to its own thread; the hook never waits for it.
        std::function<void(const std::string&)> switchProfile = {};
    };
    // Hook thread: an event the macro editor takes (it is swallowed). The owner
    // hands it to the UI thread; `event.time` is the event's own time stamp.
    using EditorEventSink =
        std::function<void(std::uint32_t message, const KeyboardHookEvent& event)>;

    // `keyStepLock` guards the key-step queue (the task thread's second mutex).
    KeyAssignmentActions(Services services, std::recursive_mutex& keyStepLock);
    ~KeyAssignmentActions() override;
    KeyAssignmentActions(const KeyAssignmentActions&) = delete;
    KeyAssignmentActions& operator=(const KeyAssignmentActions&) = delete;

    // UI thread: every later decision reads `snapshot`. Until the first call
    // nothing is assigned and no editor is open.
    void Publish(HookSnapshot snapshot);
    // UI thread; an empty sink drops the editor's events (they stay swallowed).
    void SetEditorSink(EditorEventSink sink);

    // Hook thread: decides the event and carries out its actions at once.
    bool OnHookEvent(int& hookCode, std::uint32_t& message, KeyboardHookEvent& event) override;

    // Task thread: plays the oldest queued step when its time comes and waits
    // out its delay. A run's steps are timed from the run's start, so delays do
    // not add up their errors.
    void PlayNextKeyStep();

    // Any thread: drops every queued step and repeating run, and releases every
    // key this object holds down on the output. The panic chord and the tray
    // menu call it.
    void Panic();

    std::vector<MacroStep> QueuedSteps() const;
    // Whether a step waits to be played; any thread.
    bool HasQueuedSteps() const;
    // Key codes (virtual key plus the extended flag) held down on the output; any thread.
    std::vector<std::int32_t> KeysHeldDown() const;
    // Hook thread only.
    const MacroStep& LastComboDownStep() const { return hookState_.lastComboDownStep; }

private:
    class QueueTail;
    struct QueuedStep {
        MacroStep step;
        std::uint64_t run = 0;    // the decision that queued it
        std::int32_t key = 0;     // the key whose run it belongs to
        bool lastOfPass = false;  // a repeating run queues its next pass after it
        std::uint64_t serial = 0;
    };
    // A run that repeats until its key ends it.
    struct Loop {
        std::uint64_t run = 0;
        std::vector<MacroStep> steps;
    };

    void CarryOut(const KeyDecision& decision, std::uint32_t message,
                  const KeyboardHookEvent& event);
    // Under keyStepLock_.
    void ReleaseTimerIfIdle();  // keyStepLock_ held
    void AppendPass(const std::vector<MacroStep>& steps, std::uint64_t run, std::int32_t key);
    void StopRunOf(std::int32_t key);
    // Under sendLock_; notes the key as held down or up.
    void SendKey(std::int32_t code, std::uint32_t flags, bool byPlayer);
    TimePoint Now() const;
    // Until `deadline`, or until `run` is stopped or a panic follows `panics`.
    void WaitUntil(TimePoint deadline, std::uint64_t run, std::uint64_t panics);

    Services services_;
    std::recursive_mutex& keyStepLock_;
    SnapshotCell<HookTable> table_;
    SnapshotCell<EditorEventSink> editorSink_;
    // Guarded by keyStepLock_:
    std::deque<QueuedStep> keyStepQueue_;
    std::map<std::int32_t, Loop> loops_;  // by key
    std::uint64_t nextRun_ = 1;
    std::uint64_t nextSerial_ = 1;
    std::set<std::uint64_t> stoppedRuns_;  // runs to end after their current step
    std::uint64_t panics_ = 0;             // counts panics, to cut a wait short
    std::uint64_t playingSerial_ = 0;      // the step the player has taken, 0 for none
    std::condition_variable_any interrupted_;
    bool timerRaised_ = false;
    // Guarded by sendLock_, taken before keyStepLock_ where both are needed: a
    // key is sent and noted as one step, so the panic never misses one.
    mutable std::mutex sendLock_;
    std::set<std::int32_t> heldDown_;        // every key sent down and not yet up
    std::set<std::int32_t> playerHeldDown_;  // those the player sent
    // Task thread only: the run being played and its time line.
    std::uint64_t playingRun_ = 0;
    TimePoint runStart_{};
    std::chrono::milliseconds runOffset_{0};
    HookThreadState hookState_;  // hook thread only
};

}  // namespace keydeck
