#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace keydeck {

// Calls `notice` on this thread with true before the system sleeps and false
// after it woke (logind's PrepareForSleep on Linux). Holds a delay lock while
// awake so that the notice is handled before the system goes. Null where the
// system gives no such notice or its bus cannot be reached.
std::unique_ptr<QObject> WatchSystemSleep(std::function<void(bool sleeping)> notice);

}  // namespace keydeck
