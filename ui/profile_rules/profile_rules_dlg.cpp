#include "ui/profile_rules/profile_rules_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/framework/named_button.h"
#include "ui/framework/translator.h"

namespace keydeck {
namespace {

QString MatchText(RuleMatch match) {
    return match == RuleMatch::Program ? Tr(QStringLiteral("Program"))
                                       : Tr(QStringLiteral("Window class"));
}

QString WindowText(const ForegroundWindow& w) {
    QStringList parts;
    if (!w.program.empty()) parts << QString::fromStdString(w.program);
    if (!w.windowClass.empty()) parts << QString::fromStdString(w.windowClass);
    if (!w.title.empty()) parts << QStringLiteral("\"%1\"").arg(QString::fromStdString(w.title));
    return parts.join(QStringLiteral(" - "));
}

}  // namespace

ProfileRulesDlg::ProfileRulesDlg(QWidget* owner, ProfileRules rules, const QStringList& profiles,
                                 std::vector<ForegroundWindow> recentWindows,
                                 const QString& watcherLine)
    : QDialog(owner), rules_(std::move(rules)), windows_(std::move(recentWindows)) {
    setObjectName(QStringLiteral("ProfileRulesDlg"));
    setWindowTitle(Tr(QStringLiteral("Profiles by application")));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);  // owned by the dialog, as all below

    auto* watcher = new QLabel(watcherLine, this);
    watcher->setObjectName(QStringLiteral("lbl_rules_watcher"));
    watcher->setAccessibleName(Tr(QStringLiteral("Window watcher")));
    watcher->setWordWrap(true);
    layout->addWidget(watcher);

    table_ = new QTableWidget(0, 3, this);
    table_->setObjectName(QStringLiteral("tbl_rules"));
    table_->setAccessibleName(Tr(QStringLiteral("Rules, the first that matches applies")));
    table_->setHorizontalHeaderLabels({Tr(QStringLiteral("Match")),
                                       Tr(QStringLiteral("Application")),
                                       Tr(QStringLiteral("Profile"))});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each column as wide as what it holds; the application takes the rest.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->verticalHeader()->setVisible(false);
    layout->addWidget(table_);

    auto* rowButtons = new QHBoxLayout;
    remove_ = NamedButton(this, "btn_rule_remove", Tr(QStringLiteral("Remove")));
    up_ = NamedButton(this, "btn_rule_up", Tr(QStringLiteral("Move up")));
    down_ = NamedButton(this, "btn_rule_down", Tr(QStringLiteral("Move down")));
    rowButtons->addWidget(up_);
    rowButtons->addWidget(down_);
    rowButtons->addStretch();
    rowButtons->addWidget(remove_);
    layout->addLayout(rowButtons);

    auto* form = new QFormLayout;
    window_ = new QComboBox(this);
    window_->setObjectName(QStringLiteral("cbx_rule_window"));
    window_->setAccessibleName(Tr(QStringLiteral("Recent windows")));
    window_->addItem(Tr(QStringLiteral("(type the application below)")));
    for (const ForegroundWindow& w : windows_) window_->addItem(WindowText(w));
    form->addRow(Tr(QStringLiteral("Recent windows")), window_);
    match_ = new QComboBox(this);
    match_->setObjectName(QStringLiteral("cbx_rule_match"));
    match_->setAccessibleName(Tr(QStringLiteral("Match by")));
    match_->addItem(MatchText(RuleMatch::Program));
    match_->addItem(MatchText(RuleMatch::WindowClass));
    form->addRow(Tr(QStringLiteral("Match by")), match_);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("edt_rule_text"));
    text_->setAccessibleName(Tr(QStringLiteral("Application")));
    form->addRow(Tr(QStringLiteral("Application")), text_);
    profile_ = new QComboBox(this);
    profile_->setObjectName(QStringLiteral("cbx_rule_profile"));
    profile_->setAccessibleName(Tr(QStringLiteral("Profile")));
    profile_->addItems(profiles);
    form->addRow(Tr(QStringLiteral("Profile")), profile_);
    layout->addLayout(form);
    add_ = NamedButton(this, "btn_rule_add", Tr(QStringLiteral("Add rule")));
    layout->addWidget(add_);

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = NamedButton(this, "btn_rules_ok", Tr(QStringLiteral("OK")));
    QPushButton* cancel = NamedButton(this, "btn_rules_cancel", Tr(QStringLiteral("Cancel")));
    box->addButton(ok, QDialogButtonBox::AcceptRole);
    box->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);

    connect(window_, &QComboBox::currentIndexChanged, this, [this] { TakeFromWindow(); });
    connect(match_, &QComboBox::currentIndexChanged, this, [this] { TakeFromWindow(); });
    connect(text_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(add_, &QPushButton::clicked, this, [this] { Add(); });
    connect(remove_, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(up_, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    ShowRules(-1);
    // Room for a few rules and a program path without scrolling sideways.
    resize(sizeHint().expandedTo(QSize(560, 460)));
}

void ProfileRulesDlg::ShowRules(int selectRow) {
    table_->setRowCount(static_cast<int>(rules_.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const ProfileRule& rule = rules_[static_cast<std::size_t>(row)];
        table_->setItem(row, 0, new QTableWidgetItem(MatchText(rule.match)));
        table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(rule.text)));
        table_->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(rule.profile)));
    }
    if (selectRow >= 0 && selectRow < table_->rowCount()) {
        table_->selectRow(selectRow);
    } else {
        table_->clearSelection();
    }
    UpdateButtons();
}

// A window picked from the list fills in its program or its class, whichever
// the rule is to match.
void ProfileRulesDlg::TakeFromWindow() {
    const int index = window_->currentIndex() - 1;
    if (index < 0 || index >= static_cast<int>(windows_.size())) return;
    const ForegroundWindow& w = windows_[static_cast<std::size_t>(index)];
    const bool byProgram = match_->currentIndex() == 0;
    text_->setText(QString::fromStdString(byProgram ? w.program : w.windowClass));
}

void ProfileRulesDlg::Add() {
    const QString text = text_->text().trimmed();
    if (text.isEmpty() || profile_->currentIndex() < 0) return;
    ProfileRule rule;
    rule.match = match_->currentIndex() == 0 ? RuleMatch::Program : RuleMatch::WindowClass;
    rule.text = text.toStdString();
    rule.profile = profile_->currentText().toStdString();
    rules_.push_back(std::move(rule));
    text_->clear();
    window_->setCurrentIndex(0);
    ShowRules(static_cast<int>(rules_.size()) - 1);
}

void ProfileRulesDlg::RemoveSelected() {
    const int row = SelectedRow();
    if (row < 0) return;
    rules_.erase(rules_.begin() + row);
    ShowRules(std::min(row, static_cast<int>(rules_.size()) - 1));
}

void ProfileRulesDlg::MoveSelected(int step) {
    const int row = SelectedRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= static_cast<int>(rules_.size())) return;
    std::swap(rules_[static_cast<std::size_t>(row)], rules_[static_cast<std::size_t>(to)]);
    ShowRules(to);
}

void ProfileRulesDlg::UpdateButtons() {
    const int row = SelectedRow();
    remove_->setEnabled(row >= 0);
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row + 1 < static_cast<int>(rules_.size()));
    add_->setEnabled(!text_->text().trimmed().isEmpty() && profile_->count() > 0);
}

int ProfileRulesDlg::SelectedRow() const {
    const auto rows = table_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

}  // namespace keydeck
