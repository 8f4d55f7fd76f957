// Every program here has the streams it was started with.
#include "platform/console.h"

namespace keydeck {

void UseCallersConsole() {}

}  // namespace keydeck
