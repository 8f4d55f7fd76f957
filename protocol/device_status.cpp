#include "protocol/device_status.h"

#include "device/device_notice_filter.h"
#include "device/hid_device.h"
#include "protocol/command_report.h"
#include "protocol/pacing.h"

namespace keydeck {

std::optional<std::string> FirmwareVersionText(int32_t version, IDeviceStatusWindow& window) {
    return FirmwareVersionText(version,
                               [&window](std::string_view text) { return window.Translate(text); });
}

std::optional<std::string> FirmwareVersionText(
    int32_t version, const std::function<std::string(std::string_view)>& translate) {
    if (version == kNoFirmwareVersion) return std::nullopt;
    std::string text = translate("Firmware");
    if (version == 0) {
        text += translate(": ");
        text += translate("Early version");
    } else {
        text += ": v" + std::to_string(version >> 8) + "." + std::to_string(version & 0xFF);
    }
    return text;
}

DeviceStatus::DeviceStatus(HidDevice& device, CommandPacer& pacer, IDeviceStatusWindow& window)
    : device_(device), pacer_(pacer), window_(window) {}

void DeviceStatus::QueryFirmwareVersion() {
    if (!device_.IsOpen()) return;
    CommandReport report = MakeVersionQueryReport();
    if (!device_.SetFeature(report.data())) return;
    if (!device_.GetFeature(report.data())) return;
    firmwareVersion = report.bytes[1] * 256 + report.bytes[2];
}

void DeviceStatus::ShowFirmwareVersion() {
    if (const auto text = FirmwareVersionText(firmwareVersion, window_)) {
        window_.SetVersionText(*text);
    }
}

FirmwareCheck DeviceStatus::CheckFirmwareUpdate(const DeviceIdentity& identity) {
    if (!device_.IsOpen()) {
        window_.ShowWarning(kInsertDeviceText, false, MessageButtons::kOk);
        return FirmwareCheck::kNotConnected;
    }
    if (firmwareVersion == kLatestFirmwareVersion) {
        window_.ShowWarning(kLatestFirmwareText, false, MessageButtons::kOk);
        return FirmwareCheck::kLatest;
    }
    device_.Close();
    FirmwareCheck result = FirmwareCheck::kReopened;
    if (device_.Open(identity, nullptr, kHidDefaultAccess)) {
        QueryFirmwareVersion();
    } else {
        firmwareVersion = kNoFirmwareVersion;
        result = FirmwareCheck::kReopenFailed;
    }
    ShowFirmwareVersion();
    return result;
}

RestoreRequest DeviceStatus::RestoreFactorySettings() {
    if (window_.ShowWarning(kRestoreQuestionText, true, MessageButtons::kOkCancel) !=
        MessageResult::kOk) {
        return RestoreRequest::kCancelled;
    }
    restoring = true;
    window_.ResetMacroEditorSettings();
    window_.ClearKeyAssignments();
    window_.ResetLedEffects();
    window_.ResetSideLight();
    window_.ShowSideLightPanel(true);
    window_.ShowMainLightingPanel(true);
    window_.ClearKeyMarks();
    const CommandReport report = MakeFactoryRestoreReport();
    return device_.Write(report.data()) ? RestoreRequest::kSent : RestoreRequest::kNotSent;
}

void DeviceStatus::OnDeviceChange(const DeviceNotice& notice, const DeviceIdentity& identity) {
    if (!DeviceNoticeMatches(notice, identity)) return;
    if (notice.event == kDeviceArrival) {
        if (!device_.Open(kHidDefaultAccess, std::string_view(notice.path))) {
            firmwareVersion = kNoFirmwareVersion;
            ShowFirmwareVersion();
            return;
        }
        QueryFirmwareVersion();
        ShowFirmwareVersion();
        pacer_.MarkNow();
        window_.ShowMainLightingPanel(true);
        window_.ShowSideLightPanel(true);
        window_.RefreshKeyMarks();
        restoring = false;
        return;
    }
    device_.Close();
    firmwareVersion = kNoFirmwareVersion;
    ShowFirmwareVersion();
    if (!restoring) window_.DestroyWindow();
}

}  // namespace keydeck
