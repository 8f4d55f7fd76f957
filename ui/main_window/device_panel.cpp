#include "ui/main_window/device_panel.h"

#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QVBoxLayout>

#include "controller/keyboard_controller.h"
#include "platform/text.h"
#include "ui/framework/message_box.h"
#include "ui/framework/translator.h"

namespace keydeck {

namespace {

// Green and red that both read on the theme's light and dark panels.
constexpr const char* kConnectedStyle = "color: #2e9d4f;";
constexpr const char* kDisconnectedStyle = "color: #c0392b;";

constexpr const char* kRestoreResetText =
    "Lighting, the side light and every key assignment go back to their factory "
    "settings. Macro groups are kept.";
constexpr const char* kRestoreProfileResetText =
    "Lighting, the side light and every key assignment of the profile \"%1\" go back to "
    "their factory settings. The other profiles and the macro groups are kept.";
constexpr const char* kRestoreReachedText =
    "Factory settings sent. The keyboard restarts and comes back in a few seconds.";
constexpr const char* kRestoreNotConnectedText =
    "No keyboard was connected: the settings on this computer were reset, the keyboard's "
    "were not.";
constexpr const char* kRestoreBackText = "The keyboard is back with its factory settings.";
constexpr const char* kReportRefusedText =
    "The keyboard did not take the last change. Reconnect it and try again.";

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString SaveFailureText(const std::filesystem::path& file) {
    const QString path = QString::fromStdString(PathToUtf8(file));
    const QString folder = QString::fromStdString(PathToUtf8(file.parent_path()));
    return Tr(QStringLiteral("KeyDeck could not save %1.")).arg(path) + QStringLiteral("\n\n") +
           Tr(QStringLiteral("The change is kept until KeyDeck ends. Make sure the folder %1 "
                             "exists and can be written and the disk has space; the next "
                             "change saves the file again."))
               .arg(folder);
}

DevicePanel::DevicePanel(Widgets widgets, KeyboardController& controller, QWidget& window)
    : w_(widgets), controller_(controller), window_(window) {
    if (w_.group == nullptr) return;
    auto* notice = new QLabel;  // owned by the layout's widget
    notice->setObjectName(QStringLiteral("device_notice"));
    notice->setAccessibleName(Tr(QStringLiteral("Device notice")));
    notice->setWordWrap(true);
    notice->setProperty("class", QStringLiteral("notice"));
    notice->hide();
    // After the version line.
    const int at = w_.version != nullptr ? w_.group->indexOf(w_.version) + 1 : 0;
    w_.group->insertWidget(at, notice);
    notice_ = notice;
}

void DevicePanel::OnConnectionChanged() {
    if (w_.version == nullptr) return;
    const int32_t version = controller_.firmwareVersion();
    if (const auto text = FirmwareVersionText(
            version, [](std::string_view t) { return Tr(FromUtf8(t)).toStdString(); })) {
        w_.version->setText(FromUtf8(*text));
    }
    const bool connected = controller_.connected();
    w_.version->setProperty("connected", connected);
    w_.version->setStyleSheet(
        QString::fromLatin1(connected ? kConnectedStyle : kDisconnectedStyle));
    const QString state =
        Tr(connected ? QStringLiteral("Connected") : QStringLiteral("Not connected"));
    w_.version->setAccessibleDescription(state);
    w_.version->setToolTip(state);
}

void DevicePanel::OnStoreSaveFailed(StoreKind, const std::filesystem::path& file) {
    // Not modal: the window goes on taking changes while the box is open.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"),
                                SaveFailureText(file), QMessageBox::Ok, &window_);
    box->setObjectName(QStringLiteral("save_failure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void DevicePanel::OnReportRefused(ReportKind) {
    ShowNotice(kReportRefusedText);
}

void DevicePanel::OnRestoreProgress(RestoreStage stage) {
    switch (stage) {
        case RestoreStage::kReachedKeyboard:
            ShowNotice(kRestoreReachedText);
            break;
        case RestoreStage::kNotConnected:
            ShowNotice(kRestoreNotConnectedText);
            break;
        case RestoreStage::kKeyboardBack:
            ShowNotice(kRestoreBackText);
            break;
    }
}

void DevicePanel::OnAccessRefused() {
    ShowAccessNotice();
}

void DevicePanel::ShowNotice(const char* text) {
    noticeText_ = text;
    if (notice_ == nullptr) return;
    notice_->setText(Tr(QString::fromUtf8(text)));
    notice_->show();
}

void DevicePanel::ShowAccessNotice() {
    if (w_.accessNotice == nullptr) return;
    QStringList texts;
    for (const AccessRefusal& refusal : controller_.accessRefusals()) {
        QString text = Tr(QString::fromUtf8(AccessRefusalText(refusal.access)));
        if (text.contains(QStringLiteral("%1")))
            text = text.arg(QString::fromStdString(refusal.node));
        texts << text;
    }
    w_.accessNotice->setText(texts.join(QStringLiteral("\n\n")));
    if (w_.accessArea != nullptr) w_.accessArea->setVisible(!texts.empty());
}

void DevicePanel::Retranslate() {
    OnConnectionChanged();
    ShowAccessNotice();
    if (noticeText_ != nullptr) ShowNotice(noticeText_);
    if (notice_ != nullptr) notice_->setAccessibleName(Tr(QStringLiteral("Device notice")));
}

void DevicePanel::CheckFirmwareUpdate() {
    const FirmwareCheck result = controller_.CheckFirmwareUpdate();
    if (result == FirmwareCheck::kNotConnected || result == FirmwareCheck::kLatest) return;
    QString text;
    if (result == FirmwareCheck::kReopened) {
        const int32_t v = controller_.firmwareVersion();
        const QString version = v == 0 ? Tr(QStringLiteral("Early version"))
                                       : QStringLiteral("v%1.%2").arg(v >> 8).arg(v & 0xFF);
        text = Tr(QStringLiteral("The keyboard runs firmware %1.")).arg(version);
    } else {
        text = Tr(QStringLiteral("The keyboard did not answer when it was opened again."));
    }
    text += QStringLiteral(" ") +
            Tr(QStringLiteral("KeyDeck carries no firmware images: updates come from the "
                              "keyboard's maker."));
    keydeck::ShowWarning(&window_, text);
}

void DevicePanel::RestoreFactorySettings() {
    controller_.RestoreFactorySettings();
}

MessageResult DevicePanel::Ask(std::string_view text, bool ownedByWindow, MessageButtons buttons) {
    QWidget* owner = ownedByWindow ? &window_ : nullptr;
    if (buttons == MessageButtons::kOk) {
        keydeck::ShowWarning(owner, FromUtf8(text));
        return MessageResult::kOk;
    }
    // The restore question says what it resets and does nothing unless chosen.
    const bool restore = text == kRestoreQuestionText;
    QString details;
    if (restore) {
        // With several profiles, only the active one is reset: say which.
        details = controller_.Profiles().size() > 1
                      ? Tr(QString::fromUtf8(kRestoreProfileResetText))
                            .arg(QString::fromStdString(controller_.activeProfile()))
                      : Tr(QString::fromUtf8(kRestoreResetText));
    }
    const bool ok = AskWarning(owner, FromUtf8(text), details, restore);
    return ok ? MessageResult::kOk : MessageResult::kCancel;
}

}  // namespace keydeck
