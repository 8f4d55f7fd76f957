#include "ui/macro_editor/key_and_delay_adapter.h"

#include <algorithm>
#include <array>
#include <limits>

#include "stores/macro_store.h"
#include "ui/framework/translator.h"

namespace keydeck {

namespace {

// The layout's column texts (its "col1".."col4" templates).
constexpr std::array<const char*, KeyAndDelayAdapter::kColumnCount> kHeaders{"Code", "Key", "State",
                                                                             "Delay (ms)"};

QString StateText(int32_t state) {
    if (state == 0) return Tr(QStringLiteral("key down"));
    if (state == 1) return Tr(QStringLiteral("key up"));
    return Tr(QStringLiteral("replace"));
}

}  // namespace

std::optional<int32_t> ReadDecimal(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    int64_t value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        digits = true;
        value = std::min<int64_t>(value * 10 + (text[i].unicode() - u'0'),
                                  int64_t{std::numeric_limits<int32_t>::max()} + 1);
    }
    if (!digits) return std::nullopt;
    if (negative) value = -value;
    value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(value);
}

KeyAndDelayAdapter::KeyAndDelayAdapter(MacroStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store) {}

void KeyAndDelayAdapter::SetGroup(int32_t index) {
    group_ = index >= 0 && store_.GetGroup(index) != nullptr ? index : -1;
    ownSteps_.reset();
    Refresh();
}

void KeyAndDelayAdapter::ShowSteps(std::vector<MacroStep> steps) {
    group_ = -1;
    ownSteps_ = std::move(steps);
    Refresh();
}

const std::vector<MacroStep>* KeyAndDelayAdapter::ShownSteps() const {
    if (const MacroGroup* group = Group()) return &group->steps;
    return ownSteps_ ? &*ownSteps_ : nullptr;
}

int32_t KeyAndDelayAdapter::GroupIndex() const {
    return Group() != nullptr ? group_ : -1;
}

MacroGroup* KeyAndDelayAdapter::Group() const {
    return group_ >= 0 ? store_.GetGroup(group_) : nullptr;
}

void KeyAndDelayAdapter::Refresh() {
    beginResetModel();
    endResetModel();
}

void KeyAndDelayAdapter::AddStep(int32_t code, const std::string& name, int32_t state,
                                 int32_t delay) {
    MacroGroup* group = Group();
    if (group == nullptr || code == 0) return;
    group->AppendStep(code, state, delay, name);
    Refresh();
}

bool KeyAndDelayAdapter::MoveStepUp(int32_t row) {
    MacroGroup* group = Group();
    if (group == nullptr || !group->MoveStepUp(row)) return false;
    Refresh();
    return true;
}

bool KeyAndDelayAdapter::MoveStepDown(int32_t row) {
    MacroGroup* group = Group();
    if (group == nullptr || !group->MoveStepDown(row)) return false;
    Refresh();
    return true;
}

void KeyAndDelayAdapter::DeleteStep(int32_t row) {
    MacroGroup* group = Group();
    if (group == nullptr) return;
    if (row >= 0) group->DeleteStep(row);
    Refresh();
}

void KeyAndDelayAdapter::ClearSteps() {
    MacroGroup* group = Group();
    if (group == nullptr) return;
    group->ClearSteps();
    Refresh();
}

bool KeyAndDelayAdapter::SetLastDelay(int32_t delay) {
    MacroGroup* group = Group();
    if (group == nullptr || group->steps.empty()) return false;
    group->steps.back().delay = delay;
    const QModelIndex cell = index(static_cast<int>(group->steps.size()) - 1, kDelayColumn);
    emit dataChanged(cell, cell);
    return true;
}

int32_t KeyAndDelayAdapter::StepCount() const {
    const MacroGroup* group = Group();
    return group != nullptr ? static_cast<int32_t>(group->steps.size()) : 0;
}

QString KeyAndDelayAdapter::ColumnName(int column) {
    return QStringLiteral("col%1").arg(column + 1);
}

void KeyAndDelayAdapter::Retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
    if (rowCount() > 0) emit dataChanged(index(0, 2), index(rowCount() - 1, 2));
}

int KeyAndDelayAdapter::rowCount(const QModelIndex& parent) const {
    const std::vector<MacroStep>* steps = ShownSteps();
    return parent.isValid() || steps == nullptr ? 0 : static_cast<int>(steps->size());
}

int KeyAndDelayAdapter::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant KeyAndDelayAdapter::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const std::vector<MacroStep>* steps = ShownSteps();
    if (steps == nullptr || !index.isValid() || index.row() >= rowCount()) return {};
    const MacroStep& step = (*steps)[static_cast<size_t>(index.row())];
    switch (index.column()) {
        case 0:
            return QString::number(step.code);
        case 1:
            return QString::fromStdString(step.name);
        case 2:
            return StateText(step.state);
        case kDelayColumn:
            return QString::number(step.delay);
        default:
            return {};
    }
}

bool KeyAndDelayAdapter::setData(const QModelIndex& index, const QVariant& value, int role) {
    MacroGroup* group = Group();
    if (role != Qt::EditRole || group == nullptr || !index.isValid() ||
        index.column() != kDelayColumn || index.row() >= StepCount()) {
        return false;
    }
    // Text that is no number leaves the delay, and the view shows it again.
    const std::optional<int32_t> delay = ReadDecimal(value.toString());
    if (!delay) return false;
    MacroStep& step = group->steps[static_cast<size_t>(index.row())];
    if (step.delay != *delay) {
        step.delay = *delay;
        emit dataChanged(index, index);
    }
    return true;
}

Qt::ItemFlags KeyAndDelayAdapter::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == kDelayColumn && Group() != nullptr) flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant KeyAndDelayAdapter::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
    // A column's first click shows the first sort mark; later clicks alternate.
    if (role == Qt::InitialSortOrderRole) return static_cast<int>(Qt::AscendingOrder);
    if (role != Qt::DisplayRole) return {};
    return Tr(QString::fromLatin1(kHeaders[static_cast<size_t>(section)]));
}

}  // namespace keydeck
