#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/hook_snapshot.h"
#include "platform/keyboard_hook_platform.h"
#include "stores/macro_step.h"

namespace keydeck {

// A step code that locks the workstation instead of sending a key.
inline constexpr std::int32_t kLockWorkstationCode = 11111;
// Media codes from here on name a "funkey" program launcher.
inline constexpr std::int32_t kFirstLauncherCode = 10000;
// Key codes of hook events: the low 8 bits of the virtual key plus the extended flag.
inline constexpr std::size_t kHookKeyCodeCount = 0x200;

// A published snapshot with the record codes laid out for the hook thread's scan.
class HookTable {
public:
    HookTable() = default;
    explicit HookTable(HookSnapshot snapshot);

    const HookSnapshot& snapshot() const { return snapshot_; }
    // codes()[i] is snapshot().records[i].code.
    const std::vector<std::int32_t>& codes() const { return codes_; }

private:
    HookSnapshot snapshot_;
    std::vector<std::int32_t> codes_;
};

// The key-step queue as the decision may look at it.
class IKeyStepQueueTail {
public:
    virtual ~IKeyStepQueueTail() = default;
    // True when the queue is not empty and its last step equals `step` in code,
    // state and delay.
    virtual bool EndsWith(const MacroStep& step) const = 0;
    // True while steps queued for `key` wait or play, or its repeating run lasts.
    virtual bool HasRunOf(std::int32_t key) const = 0;
};

// The panic chord: Escape pressed while both Shift keys are down. Ordinary
// typing never holds both Shifts.
inline constexpr std::uint32_t kPanicKeyVk = 0x1B;

// What the hook thread remembers between events; touched by that thread only.
struct HookThreadState {
    // The last key-down step a Function assignment queued.
    MacroStep lastComboDownStep;
    // The table each held key's press was decided with: its repeats and its
    // release follow the same table, so a new snapshot cannot leave a key down.
    std::array<std::shared_ptr<const HookTable>, kHookKeyCodeCount> heldWith;
    // Keys physically down, so that an auto-repeated press is told from a new one.
    std::bitset<kHookKeyCodeCount> down;
    // Keys whose press stopped their run: the release that follows starts none.
    std::bitset<kHookKeyCodeCount> releaseStops;
};

struct KeySend {
    std::int32_t code = 0;
    std::uint32_t flags = 0;  // kKeyEventFKeyUp for a release

    friend bool operator==(const KeySend&, const KeySend&) = default;
};

// The verdict on one event and what to carry out for it.
struct KeyDecision {
    bool swallow = false;
    bool toEditor = false;  // the macro editor takes the event
    std::array<KeySend, 2> sends{};
    std::size_t sendCount = 0;
    const FunKeyEntry* launch = nullptr;  // points into the deciding table
    std::vector<MacroStep> queued;        // steps to append, in order
    std::int32_t key = 0;                 // the event's key code
    bool loop = false;                    // `queued` is one pass of a run that repeats until ended
    bool stopRun = false;                 // stop the run of `key` after its current step
    bool endLoop = false;                 // the repeating run of `key` ends after its current pass
    bool panic = false;                   // drop every queued step and release every key held
    // A "switch profile" key was pressed: the profile's name, or "next".
    const std::string* switchProfile = nullptr;  // points into the deciding table
    // The table that decided; keeps `launch` valid.
    std::shared_ptr<const HookTable> table;
};

// Whether any event could be swallowed under `snapshot`: the keyboard is
// connected and has assignments, or the open macro editor takes events.
bool MaySwallow(const HookSnapshot& snapshot);

bool IsKeyDownMessage(std::uint32_t message);
bool IsKeyUpMessage(std::uint32_t message);

// Decides one hook event from `current` (or the table its press was decided
// with) and the hook thread's own state. No I/O: the caller carries the result out.
KeyDecision DecideKeyEvent(const std::shared_ptr<const HookTable>& current, HookThreadState& state,
                           std::uint32_t message, const KeyboardHookEvent& event,
                           const IKeyStepQueueTail& queue);

// The decision proper, against one table; for benchmarks and the above.
void DecideWithTable(const HookTable& table, HookThreadState& state, std::uint32_t message,
                     const KeyboardHookEvent& event, const IKeyStepQueueTail& queue,
                     KeyDecision& decision);

}  // namespace keydeck
