#include "input/key_assignment_actions.h"

#include <algorithm>
#include <utility>

#include "platform/key_injector.h"
#include "platform/program_launcher.h"
#include "platform/virtual_keys.h"
#include "platform/workstation.h"
#include "stores/key_names.h"

namespace keydeck {

class KeyAssignmentActions::QueueTail final : public IKeyStepQueueTail {
public:
    explicit QueueTail(const KeyAssignmentActions& owner) : owner_(owner) {}
    bool EndsWith(const MacroStep& step) const override {
        std::lock_guard lock(owner_.keyStepLock_);
        const auto& queue = owner_.keyStepQueue_;
        if (queue.empty()) return false;
        const MacroStep& last = queue.back().step;
        return last.code == step.code && last.state == step.state && last.delay == step.delay;
    }
    bool HasRunOf(std::int32_t key) const override {
        std::lock_guard lock(owner_.keyStepLock_);
        if (owner_.loops_.count(key) != 0) return true;
        return std::any_of(owner_.keyStepQueue_.begin(), owner_.keyStepQueue_.end(),
                           [key](const QueuedStep& q) { return q.key == key; });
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
    if (decision.panic) {
        Panic();
        return;
    }
    if (decision.stopRun) StopRunOf(decision.key);
    if (decision.sendCount > 0) {
        std::lock_guard send(sendLock_);
        for (std::size_t i = 0; i < decision.sendCount; ++i) {
            SendKey(decision.sends[i].code, decision.sends[i].flags, false);
        }
    }
    if (decision.launch) services_.launcher.Open(decision.launch->path, decision.launch->argm);
    if (decision.switchProfile && services_.switchProfile) {
        services_.switchProfile(*decision.switchProfile);
    }
    if (decision.endLoop) {
        std::lock_guard lock(keyStepLock_);
        loops_.erase(decision.key);
    }
    if (!decision.queued.empty()) {
        {
            std::lock_guard lock(keyStepLock_);
            const std::uint64_t run = nextRun_++;
            if (decision.loop) loops_[decision.key] = Loop{run, decision.queued};
            AppendPass(decision.queued, run, decision.key);
            if (!timerRaised_ && services_.timerResolution) {
                services_.timerResolution->Raise();
                timerRaised_ = true;
            }
        }
        if (services_.stepQueued) services_.stepQueued();
    }
}

void KeyAssignmentActions::AppendPass(const std::vector<MacroStep>& steps, std::uint64_t run,
                                      std::int32_t key) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        keyStepQueue_.push_back(
            QueuedStep{steps[i], run, key, i + 1 == steps.size(), nextSerial_++});
    }
}

void KeyAssignmentActions::StopRunOf(std::int32_t key) {
    std::lock_guard send(sendLock_);
    bool stoppedBetweenSteps = false;
    {
        std::lock_guard lock(keyStepLock_);
        stoppedBetweenSteps = loops_.erase(key) != 0;
        auto& queue = keyStepQueue_;
        // The step in play stays until the player is done with it; the player
        // then releases what the run holds down.
        const bool inPlay =
            !queue.empty() && queue.front().key == key && queue.front().serial == playingSerial_;
        if (inPlay) stoppedRuns_.insert(queue.front().run);
        const auto from = queue.begin() + (inPlay ? 1 : 0);
        const auto end =
            std::remove_if(from, queue.end(), [key](const QueuedStep& q) { return q.key == key; });
        stoppedBetweenSteps = !inPlay && (stoppedBetweenSteps || end != queue.end());
        queue.erase(end, queue.end());
        ReleaseTimerIfIdle();
        interrupted_.notify_all();
    }
    if (stoppedBetweenSteps) {
        const std::set<std::int32_t> held = playerHeldDown_;
        for (const std::int32_t k : held) SendKey(k, kKeyEventFKeyUp, true);
    }
}

void KeyAssignmentActions::ReleaseTimerIfIdle() {
    if (keyStepQueue_.empty() && timerRaised_) {
        services_.timerResolution->Release();
        timerRaised_ = false;
    }
}

void KeyAssignmentActions::Panic() {
    std::lock_guard send(sendLock_);
    {
        std::lock_guard lock(keyStepLock_);
        keyStepQueue_.clear();
        loops_.clear();
        stoppedRuns_.clear();
        ++panics_;
        ReleaseTimerIfIdle();
        interrupted_.notify_all();
    }
    const std::set<std::int32_t> held = heldDown_;
    for (const std::int32_t key : held) {
        SendKey(key, kKeyEventFKeyUp, false);
    }
    playerHeldDown_.clear();
}

void KeyAssignmentActions::PlayNextKeyStep() {
    QueuedStep played;
    std::uint64_t panics = 0;
    {
        // The step is taken and sent as one, so that a panic meanwhile either
        // finds the queue full or the key noted as down.
        std::lock_guard send(sendLock_);
        {
            std::lock_guard lock(keyStepLock_);
            if (keyStepQueue_.empty()) return;
            played = keyStepQueue_.front();
            playingSerial_ = played.serial;
            panics = panics_;
        }
        if (played.run != playingRun_) {
            playingRun_ = played.run;
            runStart_ = Now();
            runOffset_ = std::chrono::milliseconds(0);
        }
        if (played.step.code == kLockWorkstationCode) {
            services_.workstation.Lock();
        } else {
            const std::int32_t code = played.step.code;
            std::uint32_t flags = played.step.state == 1 ? kKeyEventFKeyUp : 0;
            if (code == static_cast<std::int32_t>(kVkLeftWindows) ||
                code == static_cast<std::int32_t>(kVkRightWindows)) {
                flags |= kKeyEventFExtendedKey;
            }
            SendKey(code, flags, true);
        }
    }
    if (played.step.code != kLockWorkstationCode) {
        runOffset_ += std::chrono::milliseconds(std::max(played.step.delay, 0));
        WaitUntil(runStart_ + runOffset_, played.run, panics);
    }
    bool stopped = false;
    {
        std::lock_guard lock(keyStepLock_);
        playingSerial_ = 0;
        // A panic or a stop may have emptied the queue meanwhile.
        if (!keyStepQueue_.empty() && keyStepQueue_.front().serial == played.serial) {
            keyStepQueue_.pop_front();
            const auto loop = loops_.find(played.key);
            if (played.lastOfPass && loop != loops_.end() && loop->second.run == played.run) {
                // A pass without delays still leaves the others a moment.
                bool anyDelay = false;
                for (const MacroStep& s : loop->second.steps) anyDelay |= s.delay > 0;
                if (!anyDelay) runOffset_ += std::chrono::milliseconds(1);
                AppendPass(loop->second.steps, played.run, played.key);
            }
        }
        stopped = stoppedRuns_.erase(played.run) != 0;
        ReleaseTimerIfIdle();
    }
    if (stopped) {
        // Keys the stopped run left down come up.
        std::lock_guard send(sendLock_);
        const std::set<std::int32_t> held = playerHeldDown_;
        for (const std::int32_t key : held) SendKey(key, kKeyEventFKeyUp, true);
    }
}

bool KeyAssignmentActions::HasQueuedSteps() const {
    std::lock_guard lock(keyStepLock_);
    return !keyStepQueue_.empty();
}

std::vector<MacroStep> KeyAssignmentActions::QueuedSteps() const {
    std::lock_guard lock(keyStepLock_);
    std::vector<MacroStep> steps;
    steps.reserve(keyStepQueue_.size());
    for (const QueuedStep& q : keyStepQueue_) steps.push_back(q.step);
    return steps;
}

std::vector<std::int32_t> KeyAssignmentActions::KeysHeldDown() const {
    std::lock_guard send(sendLock_);
    return {heldDown_.begin(), heldDown_.end()};
}

KeyAssignmentActions::TimePoint KeyAssignmentActions::Now() const {
    return services_.clock.now ? services_.clock.now() : std::chrono::steady_clock::now();
}

void KeyAssignmentActions::WaitUntil(TimePoint deadline, std::uint64_t run, std::uint64_t panics) {
    if (services_.clock.waitUntil) {
        services_.clock.waitUntil(deadline);
        return;
    }
    std::unique_lock lock(keyStepLock_);
    interrupted_.wait_until(lock, deadline,
                            [&] { return panics_ != panics || stoppedRuns_.count(run) != 0; });
}

void KeyAssignmentActions::SendKey(std::int32_t code, std::uint32_t flags, bool byPlayer) {
    // A code with the extended flag names the extended key of its virtual key.
    if ((static_cast<std::uint32_t>(code) & kExtendedKeyFlag) != 0) flags |= kKeyEventFExtendedKey;
    const auto key = static_cast<std::int32_t>(
        MakeKeyCode(static_cast<std::uint32_t>(code), (flags & kKeyEventFExtendedKey) != 0));
    if ((flags & kKeyEventFKeyUp) != 0) {
        heldDown_.erase(key);
        playerHeldDown_.erase(key);
    } else {
        heldDown_.insert(key);
        if (byPlayer) playerHeldDown_.insert(key);
    }
    IKeyInjector& injector = services_.injector;
    const auto vk = static_cast<std::uint32_t>(code);
    injector.SendKeyEvent(
        static_cast<std::uint8_t>(vk & 0xFF),
        static_cast<std::uint8_t>(injector.VirtualKeyToScanCode(vk & 0xFF) & 0xFF), flags,
        kInjectedEventMarker);
}

}  // namespace keydeck
