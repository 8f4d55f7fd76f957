#pragma once

#include <QString>

#include "controller/controller_observer.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace keydeck {

class KeyboardController;

// The "Device" group of the main window: the connection and version line,
// the access notice, and the notices of what the keyboard and the files did.
// Also the controller's prompt, as message boxes owned by the window.
class DevicePanel final : public IControllerObserver, public IUserPrompt {
public:
    struct Widgets {
        QLabel* version = nullptr;
        QScrollArea* accessArea = nullptr;
        QLabel* accessNotice = nullptr;
        QVBoxLayout* group = nullptr;  // where the device notice goes
    };

    DevicePanel(Widgets widgets, KeyboardController& controller, QWidget& window);

    // Menu command 1, answered in every case.
    void CheckFirmwareUpdate();
    void RestoreFactorySettings();
    // Texts again, in the language now set.
    void Retranslate();

    QLabel* notice() const { return notice_; }

    // IControllerObserver
    void OnConnectionChanged() override;
    void OnStoreSaveFailed(StoreKind store, const std::filesystem::path& file) override;
    void OnReportRefused(ReportKind report) override;
    void OnRestoreProgress(RestoreStage stage) override;
    void OnAccessRefused() override;

    // IUserPrompt
    MessageResult Ask(std::string_view text, bool ownedByWindow, MessageButtons buttons) override;

private:
    void ShowNotice(const char* text);
    void ShowAccessNotice();

    Widgets w_;
    KeyboardController& controller_;
    QWidget& window_;
    QLabel* notice_ = nullptr;          // owned by the window's layout
    const char* noticeText_ = nullptr;  // untranslated, for a language change
};

// The text of a failed save: which file, that the change is kept until the
// program ends, and what to do.
QString SaveFailureText(const std::filesystem::path& file);

}  // namespace keydeck
