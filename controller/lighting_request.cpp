#include "controller/lighting_request.h"

#include "stores/side_light_store.h"

namespace keydeck {

namespace {

constexpr int32_t kLastSpeedEffect = 20;

uint8_t Byte(int32_t value, uint8_t stored) {
    return value == kKeep ? stored : static_cast<uint8_t>(value);
}

std::optional<std::string> OutOfRange(const char* what, int32_t value, int32_t low, int32_t high) {
    if (value == kKeep || (value >= low && value <= high)) return std::nullopt;
    return std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(low) +
           ".." + std::to_string(high);
}

}  // namespace

LedEffectEntry ApplyMainLighting(int32_t effect, const LedEffectEntry& stored,
                                 const MainLightingValues& values) {
    LedEffectEntry entry = stored;
    entry.brightness = Byte(values.brightness, stored.brightness);
    entry.deriction = Byte(values.direction, stored.deriction);
    if (effect == 0) {
        entry.selection = 0;
        return entry;
    }
    entry.speed = Byte(values.speed, stored.speed);
    if (effect <= kLastSpeedEffect) {
        entry.selection = 0;
    } else {
        entry.selection = Byte(values.variant, stored.selection);
    }
    return entry;
}

std::optional<std::string> CheckMainLighting(int32_t effect, const MainLightingValues& values) {
    if (effect < 0 || effect >= kEffectCount) {
        return "effect " + std::to_string(effect) + " is outside 0.." +
               std::to_string(kEffectCount - 1);
    }
    if (auto why = OutOfRange("brightness", values.brightness, 0, kMaxBrightness)) return why;
    if (auto why = OutOfRange("speed", values.speed, 0, kMaxSpeed)) return why;
    if (auto why = OutOfRange("direction", values.direction, 0, kMaxDirection)) return why;
    return OutOfRange("variant", values.variant, 1, kVariantCount);
}

std::optional<std::string> CheckSideLight(int32_t mode, int32_t level) {
    if (mode < 0 || mode >= kSideModeCount) {
        return "side mode " + std::to_string(mode) + " is outside 0.." +
               std::to_string(kSideModeCount - 1);
    }
    return OutOfRange("level", level, 0, kMaxSideLevel);
}

}  // namespace keydeck
