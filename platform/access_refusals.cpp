#include "platform/access_refusals.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace keydeck {

void AccessRefusals::Record(DeviceAccess access, std::string node) {
    std::function<void()> listener;
    {
        std::lock_guard lock(mutex_);
        const bool known =
            std::any_of(refusals_.begin(), refusals_.end(),
                        [access](const AccessRefusal& r) { return r.access == access; });
        if (known) return;
        refusals_.push_back({access, std::move(node)});
        listener = listener_;
    }
    // Outside the lock: the listener may read the record.
    if (listener) listener();
}

void AccessRefusals::SetListener(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

std::vector<AccessRefusal> AccessRefusals::TakeNew() {
    std::lock_guard lock(mutex_);
    std::vector<AccessRefusal> fresh(refusals_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                     refusals_.end());
    taken_ = refusals_.size();
    return fresh;
}

std::vector<AccessRefusal> AccessRefusals::All() const {
    std::lock_guard lock(mutex_);
    return refusals_;
}

AccessRefusals& GetAccessRefusals() {
    static AccessRefusals refusals;
    return refusals;
}

void NoteRefusedOpen(DeviceAccess access, std::string node, int error) {
    if (error == EACCES || error == EPERM) GetAccessRefusals().Record(access, std::move(node));
}

void NoteFailedOutputOpen(std::string node, int error) {
    if (error == ENOENT || error == ENODEV || error == ENXIO) {
        GetAccessRefusals().Record(DeviceAccess::kKeyOutputMissing, std::move(node));
    } else {
        NoteRefusedOpen(DeviceAccess::kKeyOutput, std::move(node), error);
    }
}

const char* AccessRefusalText(DeviceAccess access) {
    switch (access) {
        case DeviceAccess::kKeyboard:
            return "KeyDeck may not open the keyboard: lighting, the firmware version and the "
                   "factory restore do not work. Install the KeyDeck package, or copy "
                   "70-keydeck.rules into /etc/udev/rules.d and run udevadm trigger, then "
                   "start KeyDeck again.";
        case DeviceAccess::kKeyOutput:
            return "KeyDeck may not open /dev/uinput: key assignments and macros do not work. "
                   "Install the KeyDeck package, or copy 70-keydeck.rules into "
                   "/etc/udev/rules.d and run udevadm trigger, then start KeyDeck again.";
        case DeviceAccess::kKeyboards:
            return "KeyDeck may not read the keyboards (/dev/input/event*): key assignments and "
                   "macros do not work. Install the KeyDeck package, or copy 70-keydeck.rules "
                   "into /etc/udev/rules.d and run udevadm trigger, then start KeyDeck "
                   "again.";
        case DeviceAccess::kKeyOutputMissing:
            return "There is no /dev/uinput (the uinput module is not loaded): key assignments "
                   "and macros do not work. Run sudo modprobe uinput, then start KeyDeck again. "
                   "The KeyDeck package loads the module at every start of the system.";
        case DeviceAccess::kKeyboardsMissing:
            return "KeyDeck found no keyboard event node (/dev/input/event*): key assignments "
                   "and macros do not work. Check that the keyboard is plugged in and that the "
                   "evdev module is loaded (sudo modprobe evdev); KeyDeck takes a keyboard as "
                   "soon as it appears.";
        case DeviceAccess::kKeyboardHeld:
            return "Another program holds the keyboard %1, so its keys are not reassigned. "
                   "Stop the other key remapper; KeyDeck takes the keyboard within a few "
                   "seconds after it lets go.";
    }
    return "";
}

}  // namespace keydeck
