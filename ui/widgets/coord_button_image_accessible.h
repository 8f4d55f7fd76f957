#pragma once

namespace keydeck {

// Makes every keyboard picture known to assistive technology as a group of
// keys: each key a child with its name, place, assignment and checked mark,
// pressed by its action. Idempotent.
void InstallCoordButtonImageAccessibility();

}  // namespace keydeck
