#pragma once

#include <memory>

namespace keydeck {

// Whether KeyDeck starts, hidden, when the user logs in.
class ILoginStart {
public:
    virtual ~ILoginStart() = default;
    virtual bool IsEnabled() const = 0;
    // False when the change could not be made; IsEnabled tells what holds then.
    virtual bool SetEnabled(bool enabled) = 0;
};

// Linux: the user's override of the XDG autostart entry and the user unit;
// Windows: the Run value of the user's registry.
std::unique_ptr<ILoginStart> CreateLoginStart();

}  // namespace keydeck
