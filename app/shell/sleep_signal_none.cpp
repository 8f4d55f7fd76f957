#include "app/shell/sleep_signal.h"

namespace keydeck {

// The Windows hook takes no keyboard away and holds no key across a sleep.
std::unique_ptr<QObject> WatchSystemSleep(std::function<void(bool)>) {
    return nullptr;
}

}  // namespace keydeck
