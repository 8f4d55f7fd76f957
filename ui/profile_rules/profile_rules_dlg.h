#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

#include "focus/profile_rules.h"
#include "platform/foreground_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace keydeck {

// Edits the per-application rules: a table in the order they are tried, rows
// added from the windows seen in front lately or typed, removed and moved.
// The caller saves what rules() gives after the dialog is accepted.
class ProfileRulesDlg final : public QDialog {
    Q_OBJECT
public:
    // `watcherLine` says which watcher follows the window in front, or why
    // none can.
    ProfileRulesDlg(QWidget* owner, ProfileRules rules, const QStringList& profiles,
                    std::vector<ForegroundWindow> recentWindows, const QString& watcherLine);

    const ProfileRules& rules() const { return rules_; }

private:
    void ShowRules(int selectRow);
    void TakeFromWindow();
    void Add();
    void RemoveSelected();
    void MoveSelected(int step);
    void UpdateButtons();
    int SelectedRow() const;

    ProfileRules rules_;
    std::vector<ForegroundWindow> windows_;
    QTableWidget* table_ = nullptr;
    QComboBox* window_ = nullptr;
    QComboBox* match_ = nullptr;
    QLineEdit* text_ = nullptr;
    QComboBox* profile_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
};

}  // namespace keydeck
