#include "controller/program_version.h"

namespace keydeck {

const char* ProgramVersion() {
    return KEYDECK_VERSION;
}

}  // namespace keydeck
