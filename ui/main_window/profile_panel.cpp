#include "ui/main_window/profile_panel.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "controller/keyboard_controller.h"
#include "controller/profile_automation.h"
#include "platform/text.h"
#include "ui/framework/message_box.h"
#include "ui/framework/translator.h"
#include "ui/profile_rules/profile_rules_dlg.h"

namespace keydeck {

namespace {

constexpr const char* kFileFilter = "KeyDeck profiles (*.keydeck-profile)";
constexpr const char* kFileSuffix = ".keydeck-profile";

// The box layout that holds `widget`, searched from `layout` down.
QBoxLayout* LayoutHolding(QLayout* layout, QWidget* widget, int* index) {
    if (layout == nullptr) return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget) {
            *index = i;
            return qobject_cast<QBoxLayout*>(layout);
        }
        if (QBoxLayout* inner = LayoutHolding(item->layout(), widget, index)) return inner;
    }
    return nullptr;
}

struct ActionText {
    const char* objectName;
    const char* text;
};
constexpr ActionText kActions[] = {
    {"act_profile_new_copy", "New profile from the current settings…"},
    {"act_profile_new_factory", "New profile with factory settings…"},
    {"act_profile_rename", "Rename profile…"},
    {"act_profile_delete", "Delete profile…"},
    {"act_profile_export", "Export profile…"},
    {"act_profile_import", "Import profile…"},
    {"act_profile_rules", "Profiles by application…"},
};
constexpr int kRulesAction = 6;

}  // namespace

QString ProfileDisplayName(const std::string& name) {
    return name == kDefaultProfile ? Tr(QStringLiteral("Default")) : QString::fromStdString(name);
}

ProfilePanel::ProfilePanel(Widgets widgets, KeyboardController& controller, QWidget& window)
    : w_(widgets), controller_(controller), window_(window), menu_(std::make_unique<QMenu>()) {
    menu_->setObjectName(QStringLiteral("menu_profile"));
    for (const ActionText& entry : kActions) {
        QAction* action = menu_->addAction(Tr(QString::fromUtf8(entry.text)));
        action->setObjectName(QString::fromLatin1(entry.objectName));
    }
    const QList<QAction*> actions = menu_->actions();
    connect(actions[0], &QAction::triggered, this, [this] { NewProfile(true); });
    connect(actions[1], &QAction::triggered, this, [this] { NewProfile(false); });
    connect(actions[2], &QAction::triggered, this, [this] { RenameProfile(); });
    connect(actions[3], &QAction::triggered, this, [this] { DeleteProfile(); });
    connect(actions[4], &QAction::triggered, this, [this] { ExportProfile(); });
    connect(actions[5], &QAction::triggered, this, [this] { ImportProfile(); });
    connect(actions[kRulesAction], &QAction::triggered, this, [this] { EditRules(); });
    actions[kRulesAction]->setVisible(false);  // until switching by application is attached
    // The default profile is neither renamed nor deleted.
    connect(menu_.get(), &QMenu::aboutToShow, this, [this, actions] {
        const bool other = controller_.activeProfile() != kDefaultProfile;
        actions[2]->setEnabled(other);
        actions[3]->setEnabled(other);
    });

    if (w_.box != nullptr) {
        w_.box->setVisible(true);
        int index = 0;
        QWidget* parent = w_.box->parentWidget();
        if (QBoxLayout* row = LayoutHolding(parent ? parent->layout() : nullptr, w_.box, &index)) {
            button_ = new QPushButton(parent);  // owned by the parent widget
            button_->setObjectName(QStringLiteral("btn_profile"));
            button_->setText(QStringLiteral("…"));
            button_->setMenu(menu_.get());
            row->insertWidget(index + 1, button_);
            // Tab reaches it right after the box it belongs to.
            QWidget::setTabOrder(w_.box, button_);
        }
        connect(w_.box, &QComboBox::currentIndexChanged, this, [this](int row) { OnChosen(row); });
    }
    if (w_.label != nullptr) w_.label->setVisible(true);
    Retranslate();
    Fill();
}

ProfilePanel::~ProfilePanel() {
    delete trayMenu_.data();  // its entry leaves the tray's menu with it
}

void ProfilePanel::Retranslate() {
    if (w_.box != nullptr) w_.box->setAccessibleName(Tr(QStringLiteral("Profile")));
    if (button_ != nullptr) {
        button_->setAccessibleName(Tr(QStringLiteral("Profile actions")));
        button_->setToolTip(Tr(QStringLiteral("Profile actions")));
    }
    const QList<QAction*> actions = menu_->actions();
    for (int i = 0; i < actions.size(); ++i) {
        actions[i]->setText(Tr(QString::fromUtf8(kActions[i].text)));
    }
    if (trayMenu_) trayMenu_->setTitle(Tr(QStringLiteral("Profile")));
    Fill();
    ShowWatcherState();
}

void ProfilePanel::AttachAutomation(ProfileAutomation* automation) {
    automation_ = automation;
    menu_->actions()[kRulesAction]->setVisible(automation_ != nullptr);
    FillTrayMenu();
    ShowWatcherState();
}

// On the box the user switches with: whether the window in front switches too.
void ProfilePanel::ShowWatcherState() {
    if (w_.box == nullptr) return;
    const QString line =
        automation_ ? Tr(QString::fromStdString(automation_->statusLine())) : QString();
    w_.box->setToolTip(line);
    w_.box->setAccessibleDescription(line);
}

void ProfilePanel::EditRules() {
    if (automation_ == nullptr) return;
    QStringList profiles;
    for (const std::string& name : controller_.Profiles()) profiles << QString::fromStdString(name);
    ProfileRulesDlg dialog(&window_, automation_->rules(), profiles, automation_->recentWindows(),
                           Tr(QString::fromStdString(automation_->statusLine())));
    if (dialog.exec() != QDialog::Accepted || automation_ == nullptr) return;
    const ProfileAutomation::RulesSaved saved = automation_->SetRules(dialog.rules());
    if (!saved.ok) ShowWarning(&window_, QString::fromStdString(saved.message));
}

void ProfilePanel::Fill() {
    if (w_.box != nullptr) {
        filling_ = true;
        w_.box->clear();
        for (const std::string& name : controller_.Profiles()) {
            w_.box->addItem(ProfileDisplayName(name), QString::fromStdString(name));
            if (name == controller_.activeProfile()) w_.box->setCurrentIndex(w_.box->count() - 1);
        }
        filling_ = false;
    }
    FillTrayMenu();
}

void ProfilePanel::AttachTray(QMenu* trayMenu) {
    if (trayMenu == nullptr) return;
    trayMenu_ = new QMenu(Tr(QStringLiteral("Profile")), trayMenu);
    trayMenu_->setObjectName(QStringLiteral("menu_tray_profile"));
    const QList<QAction*> existing = trayMenu->actions();
    trayMenu->insertMenu(existing.size() > 1 ? existing[1] : nullptr, trayMenu_);
    // Folders made by hand appear the next time the menu opens.
    connect(trayMenu_, &QMenu::aboutToShow, this, [this] { FillTrayMenu(); });
    FillTrayMenu();
}

void ProfilePanel::FillTrayMenu() {
    if (!trayMenu_) return;
    trayMenu_->clear();
    auto* group = new QActionGroup(trayMenu_);  // owned by the menu
    for (const std::string& name : controller_.Profiles()) {
        QAction* action = trayMenu_->addAction(ProfileDisplayName(name));
        action->setCheckable(true);
        action->setChecked(name == controller_.activeProfile());
        action->setData(QString::fromStdString(name));
        group->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, name] { Report(controller_.SwitchProfile(name), {}); });
    }
    if (automation_ != nullptr) {
        trayMenu_->addSeparator();
        QAction* rules = trayMenu_->addAction(Tr(QString::fromUtf8(kActions[kRulesAction].text)));
        rules->setObjectName(QString::fromLatin1(kActions[kRulesAction].objectName));
        connect(rules, &QAction::triggered, this, [this] { EditRules(); });
    }
}

void ProfilePanel::OnChosen(int row) {
    if (filling_ || row < 0 || w_.box == nullptr) return;
    const std::string name = w_.box->itemData(row).toString().toStdString();
    if (name == controller_.activeProfile()) return;
    // A folder deleted by hand meanwhile: the box shows what is there again.
    if (!Report(controller_.SwitchProfile(name), Tr(QStringLiteral("KeyDeck could not switch to "
                                                                   "that profile.")))) {
        Fill();
    }
}

void ProfilePanel::OnProfileChanged() {
    Fill();
}

QString ProfilePanel::AskName(const QString& title, const QString& prompt,
                              const QString& suggestion) {
    QInputDialog dialog(&window_);
    dialog.setObjectName(QStringLiteral("profile_name_dialog"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(suggestion);
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.textValue().trimmed();
}

bool ProfilePanel::Report(const ProfileResult& result, const QString& lead) {
    if (result.ok()) return true;
    QString text = lead.isEmpty() ? QString() : lead + QStringLiteral("\n");
    ShowWarning(&window_, text + QString::fromStdString(result.message));
    return false;
}

void ProfilePanel::NewProfile(bool fromCurrent) {
    QString suggestion;
    for (;;) {
        const QString name = AskName(Tr(QStringLiteral("New profile")),
                                     Tr(QStringLiteral("Name of the new profile:")), suggestion);
        if (name.isEmpty()) return;
        const ProfileResult made = controller_.CreateProfile(name.toStdString(), fromCurrent);
        if (made.ok()) {
            Report(controller_.SwitchProfile(made.name), {});
            return;
        }
        Report(made, Tr(QStringLiteral("The profile was not made.")));
        suggestion = name;  // asked again, with what was typed
    }
}

void ProfilePanel::RenameProfile() {
    const std::string from = controller_.activeProfile();
    if (from == kDefaultProfile) return;
    const QString name =
        AskName(Tr(QStringLiteral("Rename profile")),
                Tr(QStringLiteral("New name of the profile:")), QString::fromStdString(from));
    if (name.isEmpty() || name.toStdString() == from) return;
    if (!Report(controller_.RenameProfile(from, name.toStdString()),
                Tr(QStringLiteral("The profile was not renamed.")))) {
        return;
    }
    if (automation_ == nullptr) return;
    if (auto failed = automation_->TakeRenameSaveFailure())
        ShowWarning(&window_, QString::fromStdString(failed->message));
}

void ProfilePanel::DeleteProfile() {
    const std::string name = controller_.activeProfile();
    if (name == kDefaultProfile) return;
    const QString question =
        Tr(QStringLiteral("Delete the profile \"%1\"? Its lighting, side light and key "
                          "assignments are deleted with it; KeyDeck goes back to the default "
                          "profile."))
            .arg(QString::fromStdString(name));
    if (!AskWarning(&window_, question, {}, true)) return;
    Report(controller_.DeleteProfile(name), Tr(QStringLiteral("The profile was not deleted.")));
}

void ProfilePanel::ExportProfile() {
    const std::string name = controller_.activeProfile();
    QString file = QFileDialog::getSaveFileName(
        &window_, Tr(QStringLiteral("Export profile")),
        QString::fromStdString(name) + QString::fromLatin1(kFileSuffix),
        Tr(QString::fromLatin1(kFileFilter)));
    if (file.isEmpty()) return;
    Report(controller_.ExportProfile(name, PathFromUtf8(file.toStdString())),
           Tr(QStringLiteral("The profile was not exported.")));
}

void ProfilePanel::ImportProfile() {
    const QString file = QFileDialog::getOpenFileName(
        &window_, Tr(QStringLiteral("Import profile")), {}, Tr(QString::fromLatin1(kFileFilter)));
    if (file.isEmpty()) return;
    const std::filesystem::path path = PathFromUtf8(file.toStdString());
    ProfileResult imported = controller_.ImportProfile(path);
    // The name inside is taken or unusable here: the user names it; nothing is replaced.
    while (imported.error == ProfileError::kExists || imported.error == ProfileError::kBadName) {
        ShowWarning(&window_, QString::fromStdString(imported.message));
        const QString name = AskName(Tr(QStringLiteral("Import profile")),
                                     Tr(QStringLiteral("Name of the imported profile:")), {});
        if (name.isEmpty()) return;
        imported = controller_.ImportProfile(path, name.toStdString());
    }
    if (Report(imported, Tr(QStringLiteral("The profile was not imported.")))) {
        Report(controller_.SwitchProfile(imported.name), {});
    }
}

}  // namespace keydeck
