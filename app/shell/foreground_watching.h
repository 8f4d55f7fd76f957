#pragma once

#include "controller/profile_automation.h"

namespace keydeck {

class IDispatcher;

// The watcher of the window in front that this session's environment calls
// for, made on the UI thread (KWin's reports arrive on its event loop).
ForegroundWatching WatchSessionForeground(IDispatcher& dispatcher);

}  // namespace keydeck
