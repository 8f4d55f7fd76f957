#include "input/key_decision.h"

#include <algorithm>
#include <utility>

#include "platform/key_injector.h"
#include "platform/virtual_keys.h"
#include "stores/key_names.h"

namespace keydeck {
namespace {

void Send(KeyDecision& decision, std::int32_t code, std::uint32_t flags) {
    decision.sends[decision.sendCount++] = {code, flags};
}

// The editor is asked, and nothing else acts, while the store records or its
// type is Key.
bool EditorEngaged(const MacroEditorHookState& editor) {
    return editor.open && (editor.storeRecording || editor.storeType == AssignmentType::Key ||
                           editor.capturingKeys);
}

// The macro editor's own rule: on the Macro page it takes every event while its
// record box is checked, on the Key page every press, on the others nothing.
bool EditorTakes(const MacroEditorHookState& editor, std::uint32_t message) {
    // A combination being pressed takes releases too, so no half of it leaks.
    if (editor.capturingKeys) return IsKeyDownMessage(message) || IsKeyUpMessage(message);
    switch (editor.page) {
        case 0:
            return editor.recordBoxChecked;
        case 1:
            return IsKeyDownMessage(message);
        default:
            return false;
    }
}

bool RepeatedPress(const HookThreadState& state, std::int32_t key) {
    return state.down.test(static_cast<std::size_t>(key));
}

void QueueTimes(const KeyRecord& record, std::int32_t times, KeyDecision& decision) {
    for (std::int32_t i = 0; i < times; ++i) {
        decision.queued.insert(decision.queued.end(), record.items.begin(), record.items.end());
    }
}

// A press while the key's own run plays stops it; otherwise each mode starts
// its run on its own message.
void ActMacro(const KeyRecord& record, HookThreadState& state, std::uint32_t message,
              const IKeyStepQueueTail& queue, KeyDecision& decision) {
    const auto key = static_cast<std::size_t>(decision.key);
    const bool press = IsKeyDownMessage(message) && !RepeatedPress(state, decision.key);
    if (press && queue.HasRunOf(decision.key)) {
        decision.stopRun = true;
        state.releaseStops.set(key);
        return;
    }
    if (press) state.releaseStops.reset(key);
    switch (record.play) {
        case PlayMode::Release:
            if (message == kWmKeyUp && !state.releaseStops.test(key)) {
                QueueTimes(record, record.repeat, decision);
            }
            break;
        case PlayMode::Press:
            if (press) QueueTimes(record, record.repeat, decision);
            break;
        case PlayMode::Held:
            if (press) {
                QueueTimes(record, 1, decision);
                decision.loop = true;
            } else if (IsKeyUpMessage(message)) {
                decision.endLoop = true;
            }
            break;
        case PlayMode::Toggle:
            if (press) {
                QueueTimes(record, 1, decision);
                decision.loop = true;
            }
            break;
    }
    if (IsKeyUpMessage(message)) state.releaseStops.reset(key);
}

// One record; false when it is passed over and the walk goes on.
bool Act(const KeyRecord& record, const HookSnapshot& snapshot, HookThreadState& state,
         std::uint32_t message, const KeyboardHookEvent& event, const IKeyStepQueueTail& queue,
         KeyDecision& decision) {
    switch (record.type) {
        case AssignmentType::Macro:
            ActMacro(record, state, message, queue, decision);
            return true;
        case AssignmentType::Key: {
            if (record.items.empty()) return false;
            const std::int32_t code = record.items.front().code;
            if ((event.scanCode & kScanCodeSyntheticBit) != 0) return true;
            if (IsKeyDownMessage(message)) {
                Send(decision, code, 0);
            } else if (IsKeyUpMessage(message)) {
                Send(decision, code, kKeyEventFKeyUp);
                if (event.vkCode == kVkShift) {
                    Send(decision, static_cast<std::int32_t>(kVkShift), kKeyEventFKeyUp);
                }
            }
            return true;
        }
        case AssignmentType::Media: {
            if (record.items.empty()) return false;
            const std::int32_t code = record.items.front().code;
            if (code < kFirstLauncherCode) {
                if (IsKeyDownMessage(message)) Send(decision, code, 0);
                if (IsKeyUpMessage(message)) Send(decision, code, kKeyEventFKeyUp);
                return true;
            }
            const auto entry = std::find_if(snapshot.funKeys.begin(), snapshot.funKeys.end(),
                                            [code](const FunKeyEntry& e) {
                                                return e.code == static_cast<std::uint32_t>(code);
                                            });
            if (entry == snapshot.funKeys.end()) return false;
            // Once per press: auto-repeated presses start nothing more.
            if (IsKeyDownMessage(message) && !RepeatedPress(state, decision.key)) {
                decision.launch = &*entry;
            }
            return true;
        }
        case AssignmentType::Function:
            if (IsKeyDownMessage(message)) {
                // An auto-repeated press while the earlier press's steps still wait.
                if (queue.EndsWith(state.lastComboDownStep)) return true;
                for (const MacroStep& step : record.items) {
                    if (step.state != 0) continue;
                    decision.queued.push_back(step);
                    state.lastComboDownStep = step;
                }
            } else if (IsKeyUpMessage(message)) {
                for (const MacroStep& step : record.items) {
                    if (step.state != 0) decision.queued.push_back(step);
                }
                state.lastComboDownStep.code = 0;
                state.lastComboDownStep.state = 1;
                state.lastComboDownStep.delay = 0;
            }
            return true;
        case AssignmentType::SwitchProfile:
            // Once per press; the release finishes with the table of its press.
            if (IsKeyDownMessage(message) && !RepeatedPress(state, decision.key)) {
                decision.switchProfile = &record.group;
            }
            return true;
    }
    return false;  // types unknown to this program are skipped
}

}  // namespace

HookTable::HookTable(HookSnapshot snapshot) : snapshot_(std::move(snapshot)) {
    codes_.reserve(snapshot_.records.size());
    for (const KeyRecord& record : snapshot_.records) codes_.push_back(record.code);
}

bool MaySwallow(const HookSnapshot& snapshot) {
    const MacroEditorHookState& editor = snapshot.editor;
    if (EditorEngaged(editor))
        return editor.capturingKeys || editor.page == 1 ||
               (editor.page == 0 && editor.recordBoxChecked);
    return snapshot.connected && !snapshot.records.empty();
}

bool IsKeyDownMessage(std::uint32_t message) {
    return message == kWmKeyDown || message == kWmSysKeyDown;
}
bool IsKeyUpMessage(std::uint32_t message) {
    return message == kWmKeyUp || message == kWmSysKeyUp;
}

void DecideWithTable(const HookTable& table, HookThreadState& state, std::uint32_t message,
                     const KeyboardHookEvent& event, const IKeyStepQueueTail& queue,
                     KeyDecision& decision) {
    const HookSnapshot& snapshot = table.snapshot();
    const MacroEditorHookState& editor = snapshot.editor;
    // The editor comes before the connected test: it records without a keyboard.
    if (EditorEngaged(editor)) {
        decision.swallow = decision.toEditor = EditorTakes(editor, message);
        return;
    }
    if (!snapshot.connected) return;

    const auto keyCode =
        static_cast<std::int32_t>(MakeKeyCode(event.vkCode, (event.flags & kLlkhfExtended) != 0));
    decision.key = keyCode;
    const std::vector<std::int32_t>& codes = table.codes();
    for (auto it = std::find(codes.begin(), codes.end(), keyCode); it != codes.end();
         it = std::find(it + 1, codes.end(), keyCode)) {
        const KeyRecord& record = snapshot.records[static_cast<std::size_t>(it - codes.begin())];
        if (Act(record, snapshot, state, message, event, queue, decision)) {
            decision.swallow = true;
            return;
        }
    }
}

KeyDecision DecideKeyEvent(const std::shared_ptr<const HookTable>& current, HookThreadState& state,
                           std::uint32_t message, const KeyboardHookEvent& event,
                           const IKeyStepQueueTail& queue) {
    KeyDecision decision;
    // Our own injections and those of other programs pass untouched.
    if ((event.flags & kLlkhfInjected) != 0 || event.extraInfo == kInjectedEventMarker) {
        return decision;
    }
    const std::size_t key = MakeKeyCode(event.vkCode, (event.flags & kLlkhfExtended) != 0);
    decision.key = static_cast<std::int32_t>(key);
    if (IsKeyDownMessage(message) && (event.vkCode & 0xFF) == kPanicKeyVk &&
        state.down.test(kVkLeftShift) && state.down.test(kVkRightShift)) {
        decision.panic = decision.swallow = true;
        return decision;
    }
    std::shared_ptr<const HookTable>& held = state.heldWith[key];
    if (held) {
        decision.table = held;
    } else {
        decision.table = current;
        if (IsKeyDownMessage(message)) held = current;
    }
    if (IsKeyUpMessage(message)) held.reset();
    if (decision.table) DecideWithTable(*decision.table, state, message, event, queue, decision);
    // After the decision, which tells a new press from an auto-repeated one.
    if (IsKeyDownMessage(message)) state.down.set(key);
    if (IsKeyUpMessage(message)) state.down.reset(key);
    return decision;
}

}  // namespace keydeck
