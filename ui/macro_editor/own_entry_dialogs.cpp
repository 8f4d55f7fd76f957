#include "ui/macro_editor/own_entry_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "stores/key_names.h"
#include "ui/framework/named_button.h"
#include "ui/framework/translator.h"
#include "ui/macro_editor/key_display_name.h"

namespace keydeck {
namespace {

// Keys after the first wait this long after the one before, as the shipped
// combinations do, so that programs see the modifiers first.
constexpr int32_t kCombinationKeyGap = 10;

QLineEdit* NamedEdit(QWidget* owner, const char* object, const QString& accessible) {
    auto* edit = new QLineEdit(owner);  // owned by `owner`
    edit->setObjectName(QString::fromLatin1(object));
    edit->setAccessibleName(accessible);
    return edit;
}

QPushButton* AddOkCancel(QDialog* dialog, QLayout* layout, const char* ok, const char* cancel) {
    auto* box = new QDialogButtonBox(dialog);  // owned by the dialog
    QPushButton* okButton = NamedButton(dialog, ok, Tr(QStringLiteral("OK")));
    QPushButton* cancelButton = NamedButton(dialog, cancel, Tr(QStringLiteral("Cancel")));
    box->addButton(okButton, QDialogButtonBox::AcceptRole);
    box->addButton(cancelButton, QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(box);
    return okButton;
}

}  // namespace

ProgramEntryDlg::ProgramEntryDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ProgramEntryDlg"));
    setWindowTitle(Tr(QStringLiteral("Add program")));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);  // owned by the dialog, as all below
    auto* form = new QFormLayout;
    layout->addLayout(form);
    name_ = NamedEdit(this, "edit_program_name", Tr(QStringLiteral("Name")));
    program_ = NamedEdit(this, "edit_program_path", Tr(QStringLiteral("Program")));
    arguments_ = NamedEdit(this, "edit_program_arguments", Tr(QStringLiteral("Arguments")));
    auto* programRow = new QHBoxLayout;
    programRow->addWidget(program_);
    QPushButton* browse = NamedButton(this, "btn_browse_program", Tr(QStringLiteral("Choose")));
    programRow->addWidget(browse);
    form->addRow(Tr(QStringLiteral("Name")), name_);
    form->addRow(Tr(QStringLiteral("Program")), programRow);
    form->addRow(Tr(QStringLiteral("Arguments")), arguments_);
    ok_ = AddOkCancel(this, layout, "btn_program_ok", "btn_program_cancel");
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(name_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(program_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    UpdateOk();
}

QString ProgramEntryDlg::name() const {
    return name_->text().trimmed();
}
QString ProgramEntryDlg::program() const {
    return program_->text().trimmed();
}
QString ProgramEntryDlg::arguments() const {
    return arguments_->text().trimmed();
}

void ProgramEntryDlg::Browse() {
    QFileDialog dialog(this, Tr(QStringLiteral("Choose the program")));
    dialog.setObjectName(QStringLiteral("programFile"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    program_->setText(QDir::toNativeSeparators(dialog.selectedFiles().front()));
    // A program chosen without a name is named after its file.
    if (name_->text().trimmed().isEmpty()) {
        name_->setText(QFileInfo(dialog.selectedFiles().front()).completeBaseName());
    }
}

void ProgramEntryDlg::UpdateOk() {
    ok_->setEnabled(!name().isEmpty() && !program().isEmpty());
}

CombinationEntryDlg::CombinationEntryDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("CombinationEntryDlg"));
    setWindowTitle(Tr(QStringLiteral("Add combination")));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);  // owned by the dialog, as all below
    auto* form = new QFormLayout;
    layout->addLayout(form);
    name_ = NamedEdit(this, "edit_combination_name", Tr(QStringLiteral("Name")));
    form->addRow(Tr(QStringLiteral("Name")), name_);
    shownKeys_ = new QLabel(this);
    shownKeys_->setObjectName(QStringLiteral("text_combination_keys"));
    shownKeys_->setAccessibleName(Tr(QStringLiteral("Keys of the combination")));
    form->addRow(Tr(QStringLiteral("Keys")), shownKeys_);
    auto* chooseRow = new QHBoxLayout;
    keyList_ = new QComboBox(this);
    keyList_->setObjectName(QStringLiteral("cmb_combination_key"));
    keyList_->setAccessibleName(Tr(QStringLiteral("Key to add")));
    for (const auto& [code, keyName] : ChoosableKeys()) keyList_->addItem(keyName, code);
    chooseRow->addWidget(keyList_);
    QPushButton* add = NamedButton(this, "btn_add_combination_key", Tr(QStringLiteral("Add key")));
    chooseRow->addWidget(add);
    QPushButton* clear =
        NamedButton(this, "btn_clear_combination_keys", Tr(QStringLiteral("Clear")));
    chooseRow->addWidget(clear);
    form->addRow(Tr(QStringLiteral("Choose")), chooseRow);
    capture_ = NamedButton(this, "btn_capture_combination", Tr(QStringLiteral("Press the keys")));
    capture_->setCheckable(true);
    layout->addWidget(capture_);
    ok_ = AddOkCancel(this, layout, "btn_combination_ok", "btn_combination_cancel");
    connect(add, &QPushButton::clicked, this, [this] { AddKey(keyList_->currentData().toInt()); });
    connect(clear, &QPushButton::clicked, this, [this] {
        keys_.clear();
        ShowKeys();
    });
    connect(capture_, &QPushButton::toggled, this, [this] {
        if (captureChanged_) captureChanged_();
    });
    connect(name_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    // Capture ends with the dialog, however it closes.
    connect(this, &QDialog::finished, this, [this] { capture_->setChecked(false); });
    ShowKeys();
}

QString CombinationEntryDlg::name() const {
    return name_->text().trimmed();
}

bool CombinationEntryDlg::capturing() const {
    return capture_->isChecked();
}

void CombinationEntryDlg::AddKey(int32_t code) {
    if (code <= 0) return;
    const bool known = std::any_of(keys_.begin(), keys_.end(),
                                   [code](const auto& key) { return key.first == code; });
    if (known) return;
    keys_.emplace_back(code, keys_.empty() ? 0 : kCombinationKeyGap);
    ShowKeys();
}

void CombinationEntryDlg::ShowKeys() {
    QStringList names;
    for (const auto& [code, delay] : keys_) {
        const auto name = LookupKeyName(static_cast<uint32_t>(code) & 0xFF,
                                        (static_cast<uint32_t>(code) & kExtendedKeyFlag) != 0);
        names << (name ? QString::fromUtf8(name->data(), static_cast<qsizetype>(name->size()))
                       : QString::number(code));
    }
    shownKeys_->setText(names.join(QStringLiteral(" + ")));
    UpdateOk();
}

void CombinationEntryDlg::UpdateOk() {
    ok_->setEnabled(!name().isEmpty() && !keys_.empty());
}

}  // namespace keydeck
