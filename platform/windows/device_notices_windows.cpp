#include <windows.h>
// dbt.h needs windows.h first.
#include <dbt.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/device_notices.h"
#include "platform/dispatcher.h"
#include "platform/hid_platform.h"
#include "platform/windows/wide_text.h"

namespace keydeck {

namespace {

// The filter record up to and including its one-character name, padded: the
// size the system checks, the same on 32- and 64-bit builds.
constexpr DWORD kDeviceInterfaceFilterSize = 32;

GUID HidClassGuid() {
    GUID guid{};
    guid.Data1 = kHidInterfaceClassGuid.data1;
    guid.Data2 = kHidInterfaceClassGuid.data2;
    guid.Data3 = kHidInterfaceClassGuid.data3;
    for (size_t i = 0; i < 8; ++i) guid.Data4[i] = kHidInterfaceClassGuid.data4[i];
    return guid;
}

// A message-only window of the UI thread receives the device notices.
class WindowNoticeSource final : public IDeviceNoticeSource {
public:
    WindowNoticeSource(IDispatcher& dispatcher, DeviceNoticeCallback callback)
        : dispatcher_(dispatcher),
          callback_(std::make_shared<DeviceNoticeCallback>(std::move(callback))),
          alive_(std::make_shared<std::atomic<bool>>(true)) {}

    bool Start() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &WindowNoticeSource::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KeyDeckDeviceNotices";
        RegisterClassExW(&wc);  // fails harmlessly when already registered
        window_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  wc.hInstance, nullptr);
        if (window_ == nullptr) return false;
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = kDeviceInterfaceFilterSize;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = HidClassGuid();
        notification_ = RegisterDeviceNotificationW(
            window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
        return true;
    }

    ~WindowNoticeSource() override {
        alive_->store(false);
        if (notification_ != nullptr) UnregisterDeviceNotification(notification_);
        if (window_ != nullptr) DestroyWindow(window_);
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_DEVICECHANGE) {
            auto* self =
                reinterpret_cast<WindowNoticeSource*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (self != nullptr) self->Deliver(static_cast<uint32_t>(wParam), lParam);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void Deliver(uint32_t event, LPARAM lParam) {
        DeviceNotice notice;
        notice.event = event;
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
        if (header != nullptr) {
            notice.deviceType = header->dbch_devicetype;
            if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
                notice.path = Utf8FromWide(
                    reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header)->dbcc_name);
            }
        }
        dispatcher_.Post([callback = callback_, alive = alive_, notice = std::move(notice)] {
            if (alive->load()) (*callback)(notice);
        });
    }

    IDispatcher& dispatcher_;
    std::shared_ptr<DeviceNoticeCallback> callback_;
    std::shared_ptr<std::atomic<bool>> alive_;
    HWND window_ = nullptr;
    HDEVNOTIFY notification_ = nullptr;
};

}  // namespace

std::unique_ptr<IDeviceNoticeSource> CreateDeviceNoticeSource(IDispatcher& dispatcher,
                                                              DeviceNoticeCallback callback) {
    auto source = std::make_unique<WindowNoticeSource>(dispatcher, std::move(callback));
    if (!source->Start()) return nullptr;
    return source;
}

}  // namespace keydeck
