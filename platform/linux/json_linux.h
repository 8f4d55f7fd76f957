#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keydeck {

// Just enough JSON for the compositor's replies: a tree of values, parsed
// whole; nesting deeper than 512 levels is refused rather than recursed into.
struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<std::string> keys;  // an object's, matching `items`
    std::vector<JsonValue> items;   // an array's elements or an object's values

    // The member `key` of an object; null when there is none or this is no object.
    const JsonValue* Find(std::string_view key) const;
    // A member's text or number, when it is one.
    std::optional<std::string> String(std::string_view key) const;
    std::optional<double> Number(std::string_view key) const;
};

std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace keydeck
