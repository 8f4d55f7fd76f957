#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace keydeck {

class IDispatcher;

// Device-change events and notice types, with the values of WM_DEVICECHANGE.
inline constexpr uint32_t kDeviceArrival = 0x8000;
inline constexpr uint32_t kDeviceQueryRemove = 0x8001;
inline constexpr uint32_t kDeviceRemoveComplete = 0x8004;
inline constexpr uint32_t kDeviceTypeVolume = 2;
inline constexpr uint32_t kDeviceTypeInterface = 5;

// One device notice as the system delivers it.
struct DeviceNotice {
    uint32_t event = 0;       // kDeviceArrival, kDeviceRemoveComplete, others
    uint32_t deviceType = 0;  // kDeviceTypeInterface for device interfaces
    std::string path;         // interface path (only for kDeviceTypeInterface)
};

// Arrival and removal notices, delivered on the UI thread. Destroying the
// source stops them; no callback runs after the destructor returns.
class IDeviceNoticeSource {
public:
    virtual ~IDeviceNoticeSource() = default;
};

using DeviceNoticeCallback = std::function<void(const DeviceNotice&)>;

// This system's notices of HID interfaces coming and going (udev on Linux, a
// message-only window of the UI thread on Windows). Callbacks run on the
// dispatcher's UI thread. Null when watching is impossible.
std::unique_ptr<IDeviceNoticeSource> CreateDeviceNoticeSource(IDispatcher& dispatcher,
                                                              DeviceNoticeCallback callback);

}  // namespace keydeck
