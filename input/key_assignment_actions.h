#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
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
    struct Services {
        IKeyInjector& injector;
        IProgramLauncher& launcher;
        IWorkstation& workstation;
        // Hook thread, after steps were appended: wakes the player.
        std::function<void()> stepQueued;
        SleepFunction sleep = SleepFor;
        // UI thread, after every Publish: whether any event may be swallowed, so
        // that the hook leaves the keyboards alone otherwise.
        std::function<void(bool)> setCapture = SetKeyboardHookCapture;
        // Raised while steps are queued.
        std::shared_ptr<ITimerResolution> timerResolution = CreateTimerResolution();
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

    // Task thread: plays the oldest queued step and then sleeps its delay.
    void PlayNextKeyStep();

    std::vector<MacroStep> QueuedSteps() const;
    // Whether a step waits to be played; any thread.
    bool HasQueuedSteps() const;
    // Hook thread only.
    const MacroStep& LastComboDownStep() const { return hookState_.lastComboDownStep; }

private:
    class QueueTail;

    void CarryOut(const KeyDecision& decision, std::uint32_t message,
                  const KeyboardHookEvent& event);
    void SendKey(std::int32_t code, std::uint32_t flags);

    Services services_;
    std::recursive_mutex& keyStepLock_;
    SnapshotCell<HookTable> table_;
    SnapshotCell<EditorEventSink> editorSink_;
    std::deque<MacroStep> keyStepQueue_;  // guarded by keyStepLock_
    bool timerRaised_ = false;            // guarded by keyStepLock_
    HookThreadState hookState_;           // hook thread only
};

}  // namespace keydeck
