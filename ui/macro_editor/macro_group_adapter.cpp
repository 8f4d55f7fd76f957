#include "ui/macro_editor/macro_group_adapter.h"

#include "stores/macro_store.h"

namespace keydeck {

MacroGroupAdapter::MacroGroupAdapter(MacroStore& store, QObject* parent)
    : QAbstractListModel(parent), store_(store) {}

void MacroGroupAdapter::OnRowClicked(int32_t row) {
    const MacroGroup* group = store_.GetGroup(row);
    if (group != nullptr && listener_ != nullptr) {
        listener_->OnMacroGroupClicked(row, QString::fromStdString(group->name));
    }
}

void MacroGroupAdapter::Refresh() {
    beginResetModel();
    endResetModel();
}

int MacroGroupAdapter::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(store_.groups().size());
}

QVariant MacroGroupAdapter::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    const MacroGroup* group = index.isValid() ? store_.GetGroup(index.row()) : nullptr;
    if (group == nullptr) return {};
    return QString::fromStdString(group->name);
}

bool MacroGroupAdapter::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    // The same name (or a bad row) saves nothing.
    if (!store_.RenameGroup(index.row(), value.toString().toStdString())) return false;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags MacroGroupAdapter::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

}  // namespace keydeck
