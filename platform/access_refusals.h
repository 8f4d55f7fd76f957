#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace keydeck {

// Device accesses the system may withhold from the user.
enum class DeviceAccess {
    kKeyboard,   // the keyboard's HID interface (hidraw): lighting, version, restore
    kKeyOutput,  // the output keyboard (/dev/uinput): injected and passed-on keys
    kKeyboards,  // the keyboards' event nodes: reading and grabbing their keys
    // Not refused but missing or taken, told the same way with their own fix:
    kKeyOutputMissing,  // no /dev/uinput: the uinput module is not loaded
    kKeyboardsMissing,  // no keyboard event node at all
    kKeyboardHeld,      // another program holds a keyboard's grab; the node names it
};

struct AccessRefusal {
    DeviceAccess access = DeviceAccess::kKeyboard;
    std::string node;  // the device node that could not be opened, as the log names it
};

// Which accesses were refused in this run. Filled where an open fails for lack
// of permission (any thread); read by the window, which tells the user once
// per start. The log line at the failure site stays.
class AccessRefusals {
public:
    // Keeps the first refused node of each access; later ones add nothing.
    void Record(DeviceAccess access, std::string node);
    // The refusals not handed out before, in the order they happened.
    std::vector<AccessRefusal> TakeNew();
    std::vector<AccessRefusal> All() const;
    // Called, on the recording thread, after each new record: the window
    // hears of a keyboard another program holds while it is open. Empty for none.
    void SetListener(std::function<void()> listener);

private:
    mutable std::mutex mutex_;
    std::function<void()> listener_;
    std::vector<AccessRefusal> refusals_;
    std::size_t taken_ = 0;
};

AccessRefusals& GetAccessRefusals();

// Records an open that failed with `error` (an errno value) in the process's
// record when it was a lack of permission, which is what the udev rules mend.
void NoteRefusedOpen(DeviceAccess access, std::string node, int error);

// Records an open of /dev/uinput that failed with `error`: refused, or missing
// when the node does not exist.
void NoteFailedOutputOpen(std::string node, int error);

// The user-facing text for a refusal: what does not work and how to fix it.
// Fixed English source strings, translated by the interface's tables; "%1"
// stands for the refusal's node where the text names it.
const char* AccessRefusalText(DeviceAccess access);

}  // namespace keydeck
