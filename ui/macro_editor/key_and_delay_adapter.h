#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stores/macro_step.h"

namespace keydeck {

class MacroStore;
struct MacroGroup;

// A text read as C's "%d" does: leading blanks, a sign, the digits up to the
// first other character. None when no digit follows.
std::optional<int32_t> ReadDecimal(const QString& text);

// The step list ("key_info"): the steps of one macro with code, name,
// direction and delay, the delay edited in place. Nothing here saves the
// store; the steps reach the file with its next save.
class KeyAndDelayAdapter final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 4;
    static constexpr int kDelayColumn = 3;

    explicit KeyAndDelayAdapter(MacroStore& store, QObject* parent = nullptr);

    // The macro shown, by its place in the store (-1: none). The store keeps
    // its macros in one array, so a pointer would not outlive an addition;
    // the dialog points the list again after every removal.
    void SetGroup(int32_t index);
    // Shows steps that belong to no macro of the library (a key's own copy),
    // read only, until the next SetGroup.
    void ShowSteps(std::vector<MacroStep> steps);
    int32_t GroupIndex() const;
    MacroGroup* Group() const;
    void Refresh();

    // Each does nothing when no macro is shown; AddStep also for code 0.
    void AddStep(int32_t code, const std::string& name, int32_t state, int32_t delay);
    bool MoveStepUp(int32_t row);
    bool MoveStepDown(int32_t row);
    void DeleteStep(int32_t row);
    void ClearSteps();
    // Sets the delay of the last step; false when there is none.
    bool SetLastDelay(int32_t delay);
    int32_t StepCount() const;

    // "col1" for the first column.
    static QString ColumnName(int column);
    // The interface language changed: headers and directions are shown again.
    void Retranslate();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<MacroStep>* ShownSteps() const;

    MacroStore& store_;
    int32_t group_ = -1;
    std::optional<std::vector<MacroStep>> ownSteps_;  // shown while no macro is
};

}  // namespace keydeck
