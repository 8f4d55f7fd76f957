#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "stores/led_effect_store.h"

namespace keydeck {

inline constexpr int32_t kMaxBrightness = 5;
inline constexpr int32_t kMaxSpeed = 2;
inline constexpr int32_t kMaxDirection = 1;
inline constexpr int32_t kVariantCount = 3;
inline constexpr int32_t kMaxSideLevel = 7;  // the side slider's range
inline constexpr int32_t kKeep = -1;         // a value left as stored

// A main-lighting change as a user asks for it; kKeep leaves the stored value.
struct MainLightingValues {
    int32_t brightness = kKeep;
    int32_t speed = kKeep;
    int32_t direction = kKeep;
    int32_t variant = kKeep;  // colour choice counted from 1 (effect 21)

    friend bool operator==(const MainLightingValues&, const MainLightingValues&) = default;
};

// The record `effect` gets from `values` over `stored`, as the window stores
// its controls: effect 0 keeps only a brightness, effects 1..20 a speed and
// a brightness and no colour, effect 21 all of them.
LedEffectEntry ApplyMainLighting(int32_t effect, const LedEffectEntry& stored,
                                 const MainLightingValues& values);

// Why a change from outside the window cannot be made; none when it can.
std::optional<std::string> CheckMainLighting(int32_t effect, const MainLightingValues& values);
std::optional<std::string> CheckSideLight(int32_t mode, int32_t level);

}  // namespace keydeck
