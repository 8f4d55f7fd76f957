#pragma once

namespace keydeck {

// A windowed program started from a console answers there: standard output
// and error that lead nowhere are joined to the starting console, if there
// is one. A stream already going to a file or a pipe stays as it is.
void UseCallersConsole();

}  // namespace keydeck
