#pragma once

namespace keydeck {

// The program's version, as the build gives it ("0.1.0").
const char* ProgramVersion();

}  // namespace keydeck
