#include "platform/linux/i3_ipc_linux.h"

#include <cstring>

#include "platform/linux/json_linux.h"

namespace keydeck {

namespace {

constexpr std::string_view kMagic = "i3-ipc";
constexpr std::size_t kHeader = kMagic.size() + 8;

std::optional<I3Window> WindowFromContainer(const JsonValue& node) {
    if (node.type != JsonValue::Type::Object) return std::nullopt;
    I3Window w;
    const auto id = node.Number("id");
    if (id && *id > 0) w.window.id = static_cast<std::uint64_t>(*id);
    w.window.title = node.String("name").value_or("");
    // Wayland clients carry an app_id; Xwayland ones the X11 class instead.
    w.window.windowClass = node.String("app_id").value_or("");
    if (w.window.windowClass.empty()) {
        if (const JsonValue* props = node.Find("window_properties")) {
            w.window.windowClass = props->String("class").value_or("");
        }
    }
    const auto pid = node.Number("pid");
    if (pid && *pid > 0) w.pid = static_cast<long>(*pid);
    return w;
}

const JsonValue* FindFocused(const JsonValue& node, int depth) {
    if (node.type != JsonValue::Type::Object || depth > 256) return nullptr;
    if (const JsonValue* focused = node.Find("focused");
        focused && focused->type == JsonValue::Type::Bool && focused->boolean) {
        return &node;
    }
    for (const char* list : {"nodes", "floating_nodes"}) {
        const JsonValue* children = node.Find(list);
        if (!children || children->type != JsonValue::Type::Array) continue;
        for (const JsonValue& child : children->items) {
            if (const JsonValue* found = FindFocused(child, depth + 1)) return found;
        }
    }
    return nullptr;
}

}  // namespace

std::string EncodeI3Message(std::uint32_t type, std::string_view payload) {
    std::string out(kMagic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(reinterpret_cast<const char*>(&type), sizeof type);
    out.append(payload);
    return out;
}

std::optional<I3Message> I3MessageReader::Next() {
    if (broken_ || buffer_.size() < kHeader) {
        // A wrong start shows before the header is whole.
        if (!broken_ && std::string_view(buffer_).substr(0, kMagic.size()) !=
                            kMagic.substr(0, buffer_.size())) {
            broken_ = true;
        }
        return std::nullopt;
    }
    if (std::string_view(buffer_).substr(0, kMagic.size()) != kMagic) {
        broken_ = true;
        return std::nullopt;
    }
    std::uint32_t length = 0;
    std::uint32_t type = 0;
    std::memcpy(&length, buffer_.data() + kMagic.size(), sizeof length);
    std::memcpy(&type, buffer_.data() + kMagic.size() + 4, sizeof type);
    if (length > kMaxPayload) {
        broken_ = true;
        return std::nullopt;
    }
    if (buffer_.size() < kHeader + length) return std::nullopt;
    I3Message message{type, buffer_.substr(kHeader, length)};
    buffer_.erase(0, kHeader + length);
    return message;
}

std::optional<I3Window> FocusedWindowFromEvent(std::string_view json) {
    const auto doc = ParseJson(json);
    if (!doc || doc->String("change") != "focus") return std::nullopt;
    const JsonValue* container = doc->Find("container");
    return container ? WindowFromContainer(*container) : std::nullopt;
}

std::optional<I3Window> FocusedWindowFromTree(std::string_view json) {
    const auto doc = ParseJson(json);
    if (!doc) return std::nullopt;
    const JsonValue* focused = FindFocused(*doc, 0);
    return focused ? WindowFromContainer(*focused) : std::nullopt;
}

}  // namespace keydeck
