#include "input/key_assignment_actions.h"

#include <chrono>
#include <utility>

#include "platform/key_injector.h"
#include "platform/program_launcher.h"
#include "platform/virtual_keys.h"
#include "platform/workstation.h"

namespace keydeck {

class KeyAssignmentActions::QueueTail final : public IKeyStepQueueTail {
public:
    explicit QueueTail(const KeyAssignmentActions& owner) : owner_(owner) {}
    bool EndsWith(const MacroStep& step) const override {
        std::lock_guard lock(owner_.keyStepLock_);
        const auto& queue = owner_.keyStepQueue_;
        if (queue.empty()) return false;
        const MacroStep& last = queue.back();
        return last.code == step.code && last.state == step.state && last.delay == step.delay;
    }

private:
    const KeyAssignmentActions& owner_;
};

KeyAssignmentActions::KeyAssignmentActions(Services services, std::recursive_mutex& keyStepLock)
    : services_(std::move(services)),
      keyStepLock_(keyStepLock),
      table_(std::make_shared<const HookTable>()) {}

KeyAssignmentActions::~KeyAssignmentActions() {
    std::lock_guard lock(keyStepLock_);
    if (timerRaised_ && services_.timerResolution) services_.timerResolution->Release();
}

void KeyAssignmentActions::Publish(HookSnapshot snapshot) {
    const bool capture = MaySwallow(snapshot);
    table_.Store(std::make_shared<const HookTable>(std::move(snapshot)));
    if (services_.setCapture) services_.setCapture(capture);
}

void KeyAssignmentActions::SetEditorSink(EditorEventSink sink) {
    editorSink_.Store(sink ? std::make_shared<const EditorEventSink>(std::move(sink)) : nullptr);
}

bool KeyAssignmentActions::OnHookEvent(int&, std::uint32_t& message, KeyboardHookEvent& event) {
    const QueueTail tail(*this);
    const KeyDecision decision = DecideKeyEvent(table_.Load(), hookState_, message, event, tail);
    CarryOut(decision, message, event);
    return decision.swallow;
}

void KeyAssignmentActions::CarryOut(const KeyDecision& decision, std::uint32_t message,
                                    const KeyboardHookEvent& event) {
    if (decision.toEditor) {
        if (const auto sink = editorSink_.Load()) (*sink)(message, event);
        return;
    }
    for (std::size_t i = 0; i < decision.sendCount; ++i) {
        SendKey(decision.sends[i].code, decision.sends[i].flags);
    }
    if (decision.launch) services_.launcher.Open(decision.launch->path, decision.launch->argm);
    if (!decision.queued.empty()) {
        {
            std::lock_guard lock(keyStepLock_);
            keyStepQueue_.insert(keyStepQueue_.end(), decision.queued.begin(),
                                 decision.queued.end());
            if (!timerRaised_ && services_.timerResolution) {
                services_.timerResolution->Raise();
                timerRaised_ = true;
            }
        }
        if (services_.stepQueued) services_.stepQueued();
    }
}

void KeyAssignmentActions::PlayNextKeyStep() {
    MacroStep step;
    {
        // Looked at under the lock: the hook thread appends at the same time.
        std::lock_guard lock(keyStepLock_);
        if (keyStepQueue_.empty()) return;
        step = keyStepQueue_.front();
    }
    if (step.code == kLockWorkstationCode) {
        services_.workstation.Lock();
    } else {
        std::uint32_t flags = step.state == 1 ? kKeyEventFKeyUp : 0;
        if (step.code == static_cast<std::int32_t>(kVkLeftWindows) ||
            step.code == static_cast<std::int32_t>(kVkRightWindows)) {
            flags |= kKeyEventFExtendedKey;
        }
        SendKey(step.code, flags);
        if (services_.sleep) services_.sleep(std::chrono::milliseconds(step.delay));
    }
    std::lock_guard lock(keyStepLock_);
    keyStepQueue_.pop_front();
    if (keyStepQueue_.empty() && timerRaised_) {
        services_.timerResolution->Release();
        timerRaised_ = false;
    }
}

bool KeyAssignmentActions::HasQueuedSteps() const {
    std::lock_guard lock(keyStepLock_);
    return !keyStepQueue_.empty();
}

std::vector<MacroStep> KeyAssignmentActions::QueuedSteps() const {
    std::lock_guard lock(keyStepLock_);
    return {keyStepQueue_.begin(), keyStepQueue_.end()};
}

void KeyAssignmentActions::SendKey(std::int32_t code, std::uint32_t flags) {
    IKeyInjector& injector = services_.injector;
    const auto vk = static_cast<std::uint32_t>(code);
    injector.SendKeyEvent(static_cast<std::uint8_t>(vk & 0xFF),
                          static_cast<std::uint8_t>(injector.VirtualKeyToScanCode(vk) & 0xFF),
                          flags, kInjectedEventMarker);
}

}  // namespace keydeck
