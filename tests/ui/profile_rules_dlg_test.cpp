#include "ui/profile_rules/profile_rules_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace keydeck {
namespace {

ForegroundWindow Window(const char* program, const char* cls, const char* title) {
    ForegroundWindow w;
    w.program = program;
    w.windowClass = cls;
    w.title = title;
    return w;
}

class ProfileRulesDlgTest : public testing::Test {
protected:
    void Open(ProfileRules rules) {
        dlg_ = std::make_unique<ProfileRulesDlg>(
            nullptr, std::move(rules), QStringList{"Default", "Games", "Work"},
            std::vector<ForegroundWindow>{Window("game.exe", "GameWindow", "The Game"),
                                          Window("kwrite", "org.kde.kwrite", "notes")},
            QStringLiteral("Following the window in front: X11"));
        dlg_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg_.get()));
    }
    template <typename T>
    T* Find(const char* name) {
        T* widget = dlg_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Click(const char* button) {
        auto* b = Find<QPushButton>(button);
        ASSERT_TRUE(b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Picks a combo box entry with the keyboard, as a user does.
    void Choose(const char* combo, int index) {
        auto* box = Find<QComboBox>(combo);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentIndex(), index) << combo;
    }
    void ClickRow(int row) {
        auto* table = Find<QTableWidget>("tbl_rules");
        const QRect cell = table->visualItemRect(table->item(row, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void Type(const QString& text) {
        auto* edit = Find<QLineEdit>("edt_rule_text");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    std::unique_ptr<ProfileRulesDlg> dlg_;
};

TEST_F(ProfileRulesDlgTest, ShowsTheRulesInOrderAndNamesEveryControl) {
    Open({{RuleMatch::Program, "game.exe", "Games"}, {RuleMatch::WindowClass, "Editor", "Work"}});
    auto* table = Find<QTableWidget>("tbl_rules");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), "Program");
    EXPECT_EQ(table->item(0, 1)->text(), "game.exe");
    EXPECT_EQ(table->item(0, 2)->text(), "Games");
    EXPECT_EQ(table->item(1, 0)->text(), "Window class");
    EXPECT_EQ(Find<QLabel>("lbl_rules_watcher")->text(), "Following the window in front: X11");
    for (QWidget* w : dlg_->findChildren<QWidget*>()) {
        if (qobject_cast<QPushButton*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QLineEdit*>(w) || qobject_cast<QTableWidget*>(w)) {
            if (w->parent() != dlg_.get()) continue;  // a combo box's own inner parts
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
    // Nothing selected: nothing to remove or move; nothing typed: nothing to add.
    EXPECT_FALSE(Find<QPushButton>("btn_rule_remove")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("btn_rule_up")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("btn_rule_add")->isEnabled());
    Type("   ");
    EXPECT_FALSE(Find<QPushButton>("btn_rule_add")->isEnabled());
}

TEST_F(ProfileRulesDlgTest, AddsRulesTypedOrTakenFromARecentWindow) {
    Open({});
    // Typed: a window class, for the profile Work.
    Choose("cbx_rule_match", 1);
    Type("  Editor ");
    Choose("cbx_rule_profile", 2);
    Click("btn_rule_add");
    // From the list: the game's program, then its class once "Window class" is chosen.
    Choose("cbx_rule_match", 0);
    Choose("cbx_rule_window", 1);
    EXPECT_EQ(Find<QLineEdit>("edt_rule_text")->text(), "game.exe");
    Choose("cbx_rule_match", 1);
    EXPECT_EQ(Find<QLineEdit>("edt_rule_text")->text(), "GameWindow");
    Choose("cbx_rule_match", 0);
    Choose("cbx_rule_profile", 1);
    Click("btn_rule_add");
    EXPECT_EQ(Find<QLineEdit>("edt_rule_text")->text(), "");
    EXPECT_EQ(Find<QComboBox>("cbx_rule_window")->currentIndex(), 0);

    EXPECT_EQ(dlg_->rules(), (ProfileRules{{RuleMatch::WindowClass, "Editor", "Work"},
                                           {RuleMatch::Program, "game.exe", "Games"}}));
    EXPECT_EQ(Find<QTableWidget>("tbl_rules")->rowCount(), 2);
    Click("btn_rules_ok");
    EXPECT_EQ(dlg_->result(), QDialog::Accepted);
}

TEST_F(ProfileRulesDlgTest, MovesAndRemovesTheSelectedRule) {
    Open({{RuleMatch::Program, "a", "Games"},
          {RuleMatch::Program, "b", "Work"},
          {RuleMatch::Program, "c", "Default"}});
    ClickRow(2);
    EXPECT_FALSE(Find<QPushButton>("btn_rule_down")->isEnabled());
    Click("btn_rule_up");
    Click("btn_rule_up");
    EXPECT_FALSE(Find<QPushButton>("btn_rule_up")->isEnabled());
    auto texts = [&] {
        std::string out;
        for (const ProfileRule& r : dlg_->rules()) out += r.text;
        return out;
    };
    EXPECT_EQ(texts(), "cab");
    ClickRow(1);
    Click("btn_rule_down");
    EXPECT_EQ(texts(), "cba");
    Click("btn_rule_remove");  // "a", still selected after its move
    EXPECT_EQ(texts(), "cb");
    Click("btn_rule_remove");  // the selection moved to the last row left
    Click("btn_rule_remove");
    EXPECT_TRUE(dlg_->rules().empty());
    EXPECT_FALSE(Find<QPushButton>("btn_rule_remove")->isEnabled());
    Click("btn_rules_cancel");
    EXPECT_EQ(dlg_->result(), QDialog::Rejected);
}

}  // namespace
}  // namespace keydeck
