#pragma once

#include <QAbstractListModel>
#include <QString>
#include <cstdint>

namespace keydeck {

class MacroStore;

class IOnMacroGroupClickedListener {
public:
    virtual ~IOnMacroGroupClickedListener() = default;
    virtual void OnMacroGroupClicked(int32_t row, QString name) = 0;
};

// The group list ("macro_group"): one row per macro of the store, its name
// edited in place. A rename is saved at once.
class MacroGroupAdapter final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MacroGroupAdapter(MacroStore& store, QObject* parent = nullptr);

    void SetListener(IOnMacroGroupClickedListener* listener) { listener_ = listener; }
    // A row was clicked; a negative row means the store's selected group.
    void OnRowClicked(int32_t row);
    // The store's groups changed: the view asks again for everything.
    void Refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    MacroStore& store_;
    IOnMacroGroupClickedListener* listener_ = nullptr;  // not owned
};

}  // namespace keydeck
