#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace keydeck {

// Asks for a program of the user's own: a name, the program (typed or chosen
// with a file dialog) and its arguments.
class ProgramEntryDlg final : public QDialog {
    Q_OBJECT
public:
    explicit ProgramEntryDlg(QWidget* owner);

    QString name() const;
    QString program() const;
    QString arguments() const;

private:
    void Browse();
    void UpdateOk();

    QLineEdit* name_ = nullptr;
    QLineEdit* program_ = nullptr;
    QLineEdit* arguments_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// Asks for a key combination of the user's own: a name and its keys, chosen
// one by one from the key list or pressed on the keyboard.
class CombinationEntryDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CombinationEntryDlg(QWidget* owner);

    QString name() const;
    // (virtual-key code, delay after it) in the order the keys go down.
    const std::vector<std::pair<int32_t, int32_t>>& keys() const { return keys_; }
    // Whether key presses are to be taken as the combination's keys.
    bool capturing() const;
    // A key pressed while capturing; repeats of a key already in are ignored.
    void AddKey(int32_t code);
    // Called when capturing starts or stops.
    void SetCaptureListener(std::function<void()> listener) {
        captureChanged_ = std::move(listener);
    }

private:
    void ShowKeys();
    void UpdateOk();

    std::vector<std::pair<int32_t, int32_t>> keys_;
    std::function<void()> captureChanged_;
    QLineEdit* name_ = nullptr;
    QComboBox* keyList_ = nullptr;
    QLabel* shownKeys_ = nullptr;
    QPushButton* capture_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace keydeck
