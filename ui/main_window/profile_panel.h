#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "controller/controller_observer.h"

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace keydeck {

class KeyboardController;
class ProfileAutomation;
struct ProfileResult;

// The profile box of the main window ("cbx_in_lv" with "lbl_in_lv"), the menu
// of profile actions beside it and the tray's "Profile" submenu. Choosing a
// profile switches to it; the actions ask what they need in dialogs and leave
// the work to the controller.
class ProfilePanel final : public QObject, public IControllerObserver {
    Q_OBJECT
public:
    struct Widgets {
        QComboBox* box = nullptr;
        QLabel* label = nullptr;
    };
    ProfilePanel(Widgets widgets, KeyboardController& controller, QWidget& window);
    ~ProfilePanel() override;

    // Adds the "Profile" submenu to the tray's menu, after its first item.
    void AttachTray(QMenu* trayMenu);
    // Per-application switching: its rules editor in the menus and its
    // watcher's state on the profile box. Null takes them away.
    void AttachAutomation(ProfileAutomation* automation);
    // Texts again, in the language now set.
    void Retranslate();

    QPushButton* actionsButton() const { return button_; }
    QMenu* actionsMenu() const { return menu_.get(); }
    QMenu* trayMenu() const { return trayMenu_; }

    // The actions, as the menu runs them.
    void NewProfile(bool fromCurrent);
    void RenameProfile();
    void DeleteProfile();
    void ExportProfile();
    void ImportProfile();
    // "Profiles by application…": the rules editor; accepted rules apply and are saved.
    void EditRules();

    // IControllerObserver
    void OnProfileChanged() override;

private:
    void Fill();
    void FillTrayMenu();
    void ShowWatcherState();
    void OnChosen(int row);
    // The name the user typed, or empty when cancelled.
    QString AskName(const QString& title, const QString& prompt, const QString& suggestion);
    // A failure with its reason; false for a failure.
    bool Report(const ProfileResult& result, const QString& lead);

    Widgets w_;
    KeyboardController& controller_;
    QWidget& window_;
    QPushButton* button_ = nullptr;  // owned by the box's parent
    std::unique_ptr<QMenu> menu_;
    QPointer<QMenu> trayMenu_;  // owned by the tray's menu
    ProfileAutomation* automation_ = nullptr;
    bool filling_ = false;
};

// How a profile's name is shown: the default profile's is translated.
QString ProfileDisplayName(const std::string& name);

}  // namespace keydeck
