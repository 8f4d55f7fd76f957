#include <windows.h>
// The HID headers need windows.h first.
#include <setupapi.h>
// MinGW's HID headers declare C functions without saying so.
extern "C" {
#include <hidsdi.h>
}
#ifdef interface
#undef interface
#endif

#include <memory>
#include <string>
#include <vector>

#include "platform/hid_platform.h"
#include "platform/windows/wide_text.h"

namespace keydeck {

namespace {

const GUID kHidGuid = {
    0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

HidGuid FromGuid(const GUID& g) {
    HidGuid out;
    out.data1 = g.Data1;
    out.data2 = g.Data2;
    out.data3 = g.Data3;
    for (size_t i = 0; i < 8; ++i) out.data4[i] = g.Data4[i];
    return out;
}

std::optional<HidCapabilities> ReadCaps(HANDLE handle) {
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!HidD_GetPreparsedData(handle, &preparsed)) return std::nullopt;
    HIDP_CAPS caps{};
    const NTSTATUS status = HidP_GetCaps(preparsed, &caps);
    HidD_FreePreparsedData(preparsed);
    if (status != HIDP_STATUS_SUCCESS) return std::nullopt;
    return HidCapabilities{caps.Usage, caps.UsagePage, caps.InputReportByteLength,
                           caps.OutputReportByteLength, caps.FeatureReportByteLength};
}

class HandleConnection final : public IHidConnection {
public:
    explicit HandleConnection(HANDLE handle) : handle_(handle) {}
    ~HandleConnection() override { CloseHandle(handle_); }

    uint32_t HandleValue() const override {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle_));
    }

    std::optional<HidAttributes> GetAttributes() override {
        HIDD_ATTRIBUTES attributes{};
        attributes.Size = sizeof attributes;
        if (!HidD_GetAttributes(handle_, &attributes)) return std::nullopt;
        return HidAttributes{attributes.VendorID, attributes.ProductID, attributes.VersionNumber};
    }

    std::optional<HidCapabilities> GetCapabilities() override { return ReadCaps(handle_); }

    bool SetFeature(const uint8_t* report, size_t length) override {
        std::vector<uint8_t> copy(report, report + length);
        return HidD_SetFeature(handle_, copy.data(), static_cast<ULONG>(copy.size())) != FALSE;
    }

    bool GetFeature(uint8_t* buffer, size_t length) override {
        return HidD_GetFeature(handle_, buffer, static_cast<ULONG>(length)) != FALSE;
    }

    HidWriteOutcome Write(const uint8_t* data, size_t length,
                          std::chrono::milliseconds timeout) override {
        // No event in the record: a pending write is waited for on the handle.
        OVERLAPPED overlapped{};
        DWORD transferred = 0;
        if (WriteFile(handle_, data, static_cast<DWORD>(length), nullptr, &overlapped)) {
            GetOverlappedResult(handle_, &overlapped, &transferred, TRUE);
            return {HidWriteOutcome::Kind::kCompleted, transferred, 0};
        }
        const DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) return {HidWriteOutcome::Kind::kFailed, 0, error};
        const DWORD wait =
            WaitForMultipleObjects(1, &handle_, FALSE, static_cast<DWORD>(timeout.count()));
        if (wait == WAIT_OBJECT_0 &&
            GetOverlappedResult(handle_, &overlapped, &transferred, TRUE)) {
            return {HidWriteOutcome::Kind::kCompletedPending, transferred, error};
        }
        // Still pending: cancel it and wait until the system lets go of the
        // buffer and the record, both of which die with this call.
        CancelIoEx(handle_, &overlapped);
        GetOverlappedResult(handle_, &overlapped, &transferred, TRUE);
        return {HidWriteOutcome::Kind::kTimedOut, 0, error};
    }

private:
    HANDLE handle_;
};

class WindowsHidPlatform final : public IHidPlatform {
public:
    std::vector<HidEnumeratedInterface> EnumerateInterfaces() override {
        std::vector<HidEnumeratedInterface> result;
        HDEVINFO set = SetupDiGetClassDevsW(&kHidGuid, nullptr, nullptr,
                                            DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        if (set == INVALID_HANDLE_VALUE) return result;
        for (DWORD index = 0;; ++index) {
            SP_DEVICE_INTERFACE_DATA data{};
            data.cbSize = sizeof data;
            if (!SetupDiEnumDeviceInterfaces(set, nullptr, &kHidGuid, index, &data)) break;
            HidEnumeratedInterface entry;
            entry.interfaceClass = FromGuid(data.InterfaceClassGuid);
            entry.interfaceFlags = data.Flags;
            DWORD size = 0;
            if (SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr)) {
                entry.detail = HidEnumeratedInterface::Detail::kNone;
            } else {
                std::vector<uint8_t> buffer(size + sizeof(wchar_t));
                auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
                detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
                if (size == 0 ||
                    !SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, nullptr)) {
                    entry.detail = HidEnumeratedInterface::Detail::kFailed;
                } else {
                    entry.path = Utf8FromWide(detail->DevicePath);
                }
            }
            result.push_back(std::move(entry));
        }
        SetupDiDestroyDeviceInfoList(set);
        return result;
    }

    HidOpenResult Open(const std::string& path, uint32_t access, uint32_t share) override {
        HANDLE handle =
            CreateFileW(WideFromUtf8(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                        FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            const HidOpenError reason =
                error == ERROR_ACCESS_DENIED
                    ? HidOpenError::kPermissionDenied
                    : (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                           ? HidOpenError::kNotFound
                           : HidOpenError::kOther);
            return {nullptr, reason};
        }
        return {std::make_unique<HandleConnection>(handle), HidOpenError::kNone};
    }

    std::optional<HidCapabilities> QueryCapabilities(const std::string& path) override {
        HANDLE handle =
            CreateFileW(WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
        HIDD_ATTRIBUTES attributes{};
        attributes.Size = sizeof attributes;
        HidD_GetAttributes(handle, &attributes);
        auto caps = ReadCaps(handle);
        CloseHandle(handle);
        return caps;
    }

    std::unique_ptr<IDeviceNoticeSource> WatchDeviceNotices(
        IDispatcher& dispatcher, DeviceNoticeCallback callback) override {
        return CreateDeviceNoticeSource(dispatcher, std::move(callback));
    }
};

}  // namespace

std::unique_ptr<IHidPlatform> CreateSystemHidPlatform() {
    return std::make_unique<WindowsHidPlatform>();
}

}  // namespace keydeck
