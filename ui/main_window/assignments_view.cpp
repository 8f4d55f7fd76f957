#include "ui/main_window/assignments_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "input/key_decision.h"
#include "stores/app_settings.h"
#include "stores/key_names.h"
#include "stores/profile_library.h"
#include "ui/framework/message_box.h"
#include "ui/framework/translator.h"
#include "ui/macro_editor/assignment_choice.h"

namespace keydeck {
namespace {

QString StepKeyName(const MacroStep& step) {
    if (!step.name.empty()) return QString::fromStdString(step.name);
    // The settings file's combinations use the keys that are either side's.
    switch (step.code) {
        case 0x10:
            return QStringLiteral("Shift");
        case 0x11:
            return QStringLiteral("Ctrl");
        case 0x12:
            return QStringLiteral("Alt");
        default:
            break;
    }
    const auto name = LookupKeyName(static_cast<uint32_t>(step.code) & 0xFF,
                                    (static_cast<uint32_t>(step.code) & kExtendedKeyFlag) != 0);
    return name ? QString::fromUtf8(name->data(), static_cast<qsizetype>(name->size()))
                : QString::number(step.code);
}

const FunKeyEntry* EntryOf(const KeyRecord& record, const OfferedKeys& offered) {
    if (record.items.empty()) return nullptr;
    for (const FunKeyEntry& entry : offered.funKeys) {
        if (static_cast<int32_t>(entry.code) == record.items.front().code) return &entry;
    }
    return nullptr;
}

}  // namespace

QString AssignmentKindName(const KeyRecord& record, const OfferedKeys& offered) {
    return Tr(QString::fromStdString(AssignmentKindText(record, offered)));
}

QString AssignmentEffectText(const KeyRecord& record, const OfferedKeys& offered) {
    QString group = Tr(QString::fromStdString(record.group));
    switch (record.type) {
        case AssignmentType::Macro:
            return Tr(QStringLiteral("Plays “%1” %2 times (%3 steps)"))
                .arg(group)
                .arg(record.repeat)
                .arg(record.items.size());
        case AssignmentType::Key:
            return Tr(QStringLiteral("Sends %1")).arg(group);
        case AssignmentType::Media: {
            const int32_t code = record.items.empty() ? 0 : record.items.front().code;
            if (code < kFirstLauncherCode) return Tr(QStringLiteral("Sends %1")).arg(group);
            const FunKeyEntry* entry = EntryOf(record, offered);
            if (entry == nullptr) return Tr(QStringLiteral("Starts %1")).arg(group);
            QString program = QString::fromStdString(entry->path);
            if (!entry->argm.empty()) program += u' ' + QString::fromStdString(entry->argm);
            return Tr(QStringLiteral("Starts %1 (%2)")).arg(group, program);
        }
        case AssignmentType::Function: {
            QStringList keys;
            for (const MacroStep& step : record.items) {
                if (step.state == 0) keys << StepKeyName(step);
            }
            return Tr(QStringLiteral("Sends %1: %2")).arg(group, keys.join(QStringLiteral(" + ")));
        }
        case AssignmentType::SwitchProfile:
            if (record.group == kNextProfile)
                return Tr(QStringLiteral("Switches to the next profile"));
            return Tr(QStringLiteral("Switches to the profile %1"))
                .arg(QString::fromStdString(record.group));
    }
    return group;
}

AssignmentsView::AssignmentsView(const KeyAssignmentStore& records, OpenKey open, QWidget* owner)
    : QDialog(owner), records_(records), open_(std::move(open)) {
    setObjectName(QStringLiteral("AssignmentsView"));
    // Modal to the main window only: the demo's keyboard window stays usable.
    setWindowModality(Qt::WindowModal);
    resize(620, 420);
    auto* layout = new QVBoxLayout(this);  // owned by this dialog, as the widgets below
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("assignment_list"));
    list_->setColumnCount(3);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setStretchLastSection(true);
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    openButton_ = new QPushButton(this);
    openButton_->setObjectName(QStringLiteral("btn_open_assignment"));
    closeButton_ = new QPushButton(this);
    closeButton_->setObjectName(QStringLiteral("btn_close_assignments"));
    buttons->addWidget(openButton_);
    buttons->addWidget(closeButton_);
    connect(list_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { OpenRow(list_->indexOfTopLevelItem(item)); });
    connect(openButton_, &QPushButton::clicked, this,
            [this] { OpenRow(list_->indexOfTopLevelItem(list_->currentItem())); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
    Retranslate();
    Refresh();
}

void AssignmentsView::Refresh() {
    const int current = list_->indexOfTopLevelItem(list_->currentItem());
    list_->clear();
    const OfferedKeys offered = MakeOfferedKeys(GetAppSettings(), GetOwnKeyStore());
    for (const KeyRecord& record : records_.records()) {
        auto* item = new QTreeWidgetItem(list_);  // owned by the list
        item->setText(0, QString::fromStdString(record.name));
        item->setText(1, AssignmentKindName(record, offered));
        item->setText(2, AssignmentEffectText(record, offered));
        item->setData(0, Qt::UserRole, record.code);
    }
    if (current >= 0 && current < list_->topLevelItemCount()) {
        list_->setCurrentItem(list_->topLevelItem(current));
    }
    openButton_->setEnabled(list_->topLevelItemCount() > 0);
}

void AssignmentsView::OpenRow(int row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (item == nullptr) return;
    const int32_t code = item->data(0, Qt::UserRole).toInt();
    // The key's dialog is modal to the main window, not to this list.
    setEnabled(false);
    const bool opened = open_(code, item->text(0));
    setEnabled(true);
    if (!opened) {
        ShowWarning(this, Tr(QStringLiteral("Assignments can be changed while the keyboard is "
                                            "connected.")));
    }
    Refresh();
}

void AssignmentsView::Retranslate() {
    setWindowTitle(Tr(QStringLiteral("Key assignments")));
    list_->setHeaderLabels({Tr(QStringLiteral("Key")), Tr(QStringLiteral("Kind")),
                            Tr(QStringLiteral("What it does"))});
    list_->setAccessibleName(Tr(QStringLiteral("Key assignments")));
    openButton_->setText(Tr(QStringLiteral("Open")));
    openButton_->setAccessibleName(Tr(QStringLiteral("Open the key's assignment")));
    closeButton_->setText(Tr(QStringLiteral("Close")));
    closeButton_->setAccessibleName(Tr(QStringLiteral("Close")));
}

void AssignmentsView::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        Retranslate();
        Refresh();
    }
}

}  // namespace keydeck
