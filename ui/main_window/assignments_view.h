#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

#include "stores/key_assignment_store.h"
#include "stores/own_key_store.h"

class QPushButton;
class QTreeWidget;

namespace keydeck {

// What an assigned key does, in the interface language: "Plays “Macro 1”
// 3 times (4 steps)", "Sends B", "Starts Editor"...
QString AssignmentEffectText(const KeyRecord& record, const OfferedKeys& offered);
// The kind of the assignment: "Macro", "Key", "Media key", "Program"...
QString AssignmentKindName(const KeyRecord& record, const OfferedKeys& offered);

// Every assignment of the keyboard in one list (key, kind, what it does);
// a row opens its key's dialog.
class AssignmentsView final : public QDialog {
    Q_OBJECT
public:
    // `open` opens the dialog of the key (code, name); false when it could not.
    using OpenKey = std::function<bool(int32_t code, const QString& name)>;
    AssignmentsView(const KeyAssignmentStore& records, OpenKey open, QWidget* owner);

    // Shows the store's records again.
    void Refresh();
    QTreeWidget* list() const { return list_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void OpenRow(int row);
    void Retranslate();

    const KeyAssignmentStore& records_;
    OpenKey open_;
    QTreeWidget* list_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

}  // namespace keydeck
