// The main window and the key assignment dialog from the keyboard alone, and
// the keyboard picture as a screen reader hears it.

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest/QTest>

#include "input/keyboard_hook.h"
#include "stores/key_names.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/pixel_contrast.h"
#include "ui/macro_editor/macro_record_dlg.h"
#include "ui/widgets/coord_button_image.h"
#include "ui/widgets/key_navigation.h"
#include "ui/widgets/slider_value.h"
#include "ui/widgets/spoken_key_names.h"

namespace keydeck {
namespace {

class KeyboardAccessTest : public MainWindowTest {
protected:
    // The window as a user meets it: shown, active, focus where it starts.
    void OpenActive() {
        TestHook();  // before the window, which listens to it from the start
        Open();
        QApplication::setActiveWindow(window_.get());
        ASSERT_TRUE(PumpUntil([] { return QApplication::focusWidget() != nullptr; }));
    }
    static QWidget* Focused() { return QApplication::focusWidget(); }
    static QString FocusedName() { return Focused() ? Focused()->objectName() : QString(); }
    // A key typed on the focused control.
    static void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr) target = QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
        QCoreApplication::processEvents();
    }
    CoordButtonImage& Image() { return *Find<CoordButtonImage>("img_keyboard"); }
    QString FocusedKey() {
        const int index = Image().FocusedIndex();
        return index < 0 ? QString() : Image().Buttons()[static_cast<size_t>(index)].name;
    }
    // Runs `script` in the modal dialog that `open` brings up.
    bool InDialog(const std::function<void()>& open, const std::function<void()>& script) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            PumpUntil([] { return QApplication::activeModalWidget() != nullptr; });
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            opened = true;
            QApplication::setActiveWindow(modal);
            PumpUntil([] { return QApplication::focusWidget() != nullptr; });
            script();
            if (modal->isVisible()) {
                ADD_FAILURE() << "still open: " << modal->metaObject()->className();
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            }
        });
        open();
        QCoreApplication::processEvents();
        return opened;
    }
};

// The area a focus indicator belongs to, in window coordinates: the control,
// or on the picture the key that has the focus, and a few pixels around it.
QRect IndicatorArea(QWidget* window, QWidget* control) {
    QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
    if (auto* tabs = qobject_cast<QTabBar*>(control)) {
        const QRect tab = tabs->tabRect(tabs->currentIndex());
        area = QRect(control->mapTo(window, tab.topLeft()), tab.size());
    }
    if (auto* image = qobject_cast<CoordButtonImage*>(control);
        image && image->FocusedIndex() >= 0) {
        const CoordButton& key = image->Buttons()[static_cast<size_t>(image->FocusedIndex())];
        area = QRect(control->mapTo(window, QPoint(key.left, key.top)),
                     QSize(key.right - key.left, key.bottom - key.top));
    }
    return area.adjusted(-4, -4, 4, 4);
}

// The focused control of `window` stands out from how it looked `without`
// the focus by at least 3:1 on a ring of pixels round it.
void ExpectFocusShows(QWidget* window, const QImage& without) {
    QWidget* control = QApplication::focusWidget();
    ASSERT_NE(control, nullptr);
    const QRect area = IndicatorArea(window, control);
    const QImage now = window->grab(area).toImage();
    const int ring = 2 * (area.width() + area.height() - 16);  // one pixel round it
    EXPECT_GE(PixelsChangedBy(without.copy(area), now, 3.0), ring)
        << control->objectName().toStdString();
}

TEST_F(KeyboardAccessTest, TabVisitsEveryControlInReadingOrderAndShowsWhereItIs) {
    OpenActive();
    // Space right after the start must not switch the language.
    EXPECT_EQ(FocusedName(), QStringLiteral("cbx_color_effect"));
    // Effect 20 shows page 1 of the effect settings.
    const QStringList expected{QStringLiteral("cbx_color_effect"),
                               QStringLiteral("cbx_in_lv"),
                               QStringLiteral("btn_profile"),
                               QStringLiteral("bar_general_speed_1"),
                               QStringLiteral("bar_const_brightness_1"),
                               QStringLiteral("cbx_side_color_effect"),
                               QStringLiteral("bar_side_brightness"),
                               QStringLiteral("btn_restore_factory"),
                               QStringLiteral("zh_cn"),
                               QStringLiteral("jp"),
                               QStringLiteral("btn_more"),
                               QStringLiteral("btn_min"),
                               QStringLiteral("btn_close"),
                               QStringLiteral("img_keyboard")};
    // The window as it looks with the focus elsewhere: at the start, and for
    // the effect list once the focus has left it.
    const QImage atStart = window_->grab().toImage();
    QImage afterFirstTab;
    QStringList forward{FocusedName()};
    for (int i = 0; i < expected.size(); ++i) {
        Type(Qt::Key_Tab);
        QWidget* control = Focused();
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible() && control->width() > 0 && control->height() > 0)
            << control->objectName().toStdString();
        forward << control->objectName();
        if (i == 0) afterFirstTab = window_->grab().toImage();
    }
    EXPECT_EQ(forward, expected + QStringList{expected.front()});

    QStringList backward{FocusedName()};
    for (int i = 0; i < expected.size(); ++i) {
        Type(Qt::Key_Backtab, Qt::ShiftModifier);
        backward << FocusedName();
        // Where the focus is shows, against what was there without it.
        QWidget* control = Focused();
        ASSERT_NE(control, nullptr);
        ExpectFocusShows(window_.get(),
                         control->objectName() == expected.front() ? afterFirstTab : atStart);
    }
    QStringList reversed(expected.rbegin(), expected.rend());
    reversed.prepend(expected.front());
    EXPECT_EQ(backward, reversed);
}

TEST_F(KeyboardAccessTest, EveryPageOfEffectSettingsIsReachedWithItsRadios) {
    OpenActive();
    // The last effect has the colour radios; End on the list picks it.
    Type(Qt::Key_End);
    EXPECT_EQ(Find<QTabWidget>("tab_color_effect")->currentIndex(), 3);
    QStringList stops;
    for (int i = 0; i < 8 && FocusedName() != u"cbx_side_color_effect"; ++i) {
        Type(Qt::Key_Tab);
        stops << FocusedName();
    }
    ASSERT_GE(stops.size(), 6) << stops.join(u',').toStdString();
    // The profile box and its menu button sit beside the effect list.
    EXPECT_EQ(stops[0], QStringLiteral("cbx_in_lv"));
    EXPECT_EQ(stops[1], QStringLiteral("btn_profile"));
    EXPECT_EQ(stops[2], QStringLiteral("bar_general_speed_3"));
    EXPECT_EQ(stops[3], QStringLiteral("bar_const_brightness_3"));
    EXPECT_EQ(stops.back(), QStringLiteral("cbx_side_color_effect"));
    // The colour radios, by Tab or, within their group, by the arrows.
    for (int i = 4; i + 1 < stops.size(); ++i) EXPECT_TRUE(stops[i].startsWith(u"radio_loader_"));
    Type(Qt::Key_Backtab, Qt::ShiftModifier);
    QStringList radios{FocusedName()};
    for (int i = 0; i < 3; ++i) {
        Type(Qt::Key_Left);
        radios << FocusedName();
    }
    for (int i = 0; i < 3; ++i) {
        Type(Qt::Key_Right);
        radios << FocusedName();
    }
    for (const char* radio :
         {"radio_loader_left_3", "radio_loader_center_3", "radio_loader_right_3"})
        EXPECT_TRUE(radios.contains(QString::fromLatin1(radio))) << radio;
}

TEST_F(KeyboardAccessTest, EverySliderLabelShowsThePositionTheProgramSet) {
    OpenActive();
    const auto checkAll = [this](const char* when) {
        for (auto* slider : window_->findChildren<QSlider*>()) {
            auto* label = window_->findChild<QLabel*>(slider->objectName() + "_value");
            ASSERT_NE(label, nullptr) << slider->objectName().toStdString();
            EXPECT_EQ(label->text(), SliderValueText(*slider))
                << when << ": " << slider->objectName().toStdString();
        }
    };
    checkAll("as loaded");
    Type(Qt::Key_Up);  // another effect: its stored speed and brightness are set
    checkAll("after the effect changed");
}

TEST_F(KeyboardAccessTest, EveryLightingControlAndTheRestoreFromTheKeyboard) {
    OpenActive();
    keyboard_.ClearReports();
    // Effect list: one row up is effect 19, its speed and brightness follow.
    Type(Qt::Key_Up);
    EXPECT_EQ(GetLedEffectStore().sel, 19);
    // Past the profile box and its menu button.
    Type(Qt::Key_Tab);
    Type(Qt::Key_Tab);
    Type(Qt::Key_Tab);
    auto* speed = Find<QSlider>("bar_general_speed_1");
    ASSERT_EQ(Focused(), speed);
    const int before = speed->value();
    Type(before < speed->maximum() ? Qt::Key_Right : Qt::Key_Left);
    EXPECT_NE(speed->value(), before);
    EXPECT_EQ(GetLedEffectStore().GetEntry(19)->speed, speed->value());
    // On screen and to assistive technology, the position counts from one.
    const QString said = QStringLiteral("%1 of 3").arg(speed->value() + 1);
    EXPECT_EQ(Find<QLabel>("bar_general_speed_1_value")->text(), said);
    QAccessibleInterface* speedAt = QAccessible::queryAccessibleInterface(speed);
    ASSERT_NE(speedAt, nullptr);
    EXPECT_EQ(speedAt->text(QAccessible::Name), QStringLiteral("Speed"));
    EXPECT_EQ(speedAt->text(QAccessible::Value), said);
    ASSERT_NE(speedAt->valueInterface(), nullptr);
    EXPECT_EQ(speedAt->valueInterface()->maximumValue().toInt(), 2);
    EXPECT_FALSE(speed->toolTip().isEmpty());
    Type(Qt::Key_Tab);
    Type(Qt::Key_Home);
    EXPECT_EQ(GetLedEffectStore().GetEntry(19)->brightness, 0);
    EXPECT_EQ(Find<QLabel>("bar_const_brightness_1_value")->text(), QStringLiteral("1 of 6"));
    ASSERT_FALSE(Lighting().empty());
    EXPECT_EQ(Lighting().back()[3], 19);
    EXPECT_EQ(Lighting().back()[4], 0);

    // Side light: a mode with a brightness, then the brightness.
    Type(Qt::Key_Tab);
    ASSERT_EQ(FocusedName(), QStringLiteral("cbx_side_color_effect"));
    for (int i = 0; i < 5; ++i) Type(Qt::Key_Down);
    EXPECT_EQ(GetSideLightStore().sel, 5);
    Type(Qt::Key_Tab);
    Type(Qt::Key_Left);
    EXPECT_EQ(GetSideLightStore().GetEntry(5)->level, 6);
    EXPECT_EQ(Lighting().back(), (Bytes{0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x65, 0x00}));

    // The colour radios of the last effect.
    // Back past the profile box and its menu button, and forward past them again.
    for (int i = 0; i < 6; ++i) Type(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(FocusedName(), QStringLiteral("cbx_color_effect"));
    Type(Qt::Key_End);
    for (int i = 0; i < 5; ++i) Type(Qt::Key_Tab);
    for (int i = 0; i < 3 && FocusedName() != u"radio_loader_right_3"; ++i) Type(Qt::Key_Right);
    ASSERT_EQ(FocusedName(), QStringLiteral("radio_loader_right_3"));
    Type(Qt::Key_Space);
    EXPECT_TRUE(Find<QRadioButton>("radio_loader_right_3")->isChecked());
    EXPECT_EQ(GetLedEffectStore().GetEntry(21)->selection, 3);

    // Restore factory settings, answered from the keyboard too.
    for (int i = 0; i < 6 && FocusedName() != u"btn_restore_factory"; ++i) Type(Qt::Key_Tab);
    ASSERT_EQ(FocusedName(), QStringLiteral("btn_restore_factory"));
    QString question;
    ASSERT_TRUE(InDialog([] { Type(Qt::Key_Space); },
                         [&] {
                             auto* box =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                             ASSERT_NE(box, nullptr);
                             question = box->text();
                             // Cancel has the focus; the user moves to OK.
                             ASSERT_EQ(Focused(), box->button(QMessageBox::Cancel));
                             QAbstractButton* ok = box->button(QMessageBox::Ok);
                             for (int i = 0; i < 3 && Focused() != ok; ++i) Type(Qt::Key_Tab);
                             ASSERT_EQ(Focused(), ok);
                             Type(Qt::Key_Space);
                         }));
    EXPECT_TRUE(question.startsWith(QStringLiteral("All settings will be restored")));
    EXPECT_TRUE(window_->restoring());
    EXPECT_EQ(GetLedEffectStore().sel, 20);
    EXPECT_EQ(GetSideLightStore().sel, 0);
    EXPECT_EQ(keyboard_.restoreCount(), 1);
    ASSERT_TRUE(PumpUntil([&] { return keyboard_.plugged() && !window_->restoring(); }));
}

TEST_F(KeyboardAccessTest, AKeyIsAssignedThroughThePictureAndTheDialog) {
    OpenActive();
    Type(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(Focused(), &Image());
    EXPECT_EQ(FocusedKey(), QStringLiteral("Esc"));  // nothing assigned yet
    // Down the left edge, then along the row to C.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down,
                        Qt::Key_Right, Qt::Key_Right}) {
        Type(key);
    }
    ASSERT_EQ(FocusedKey(), QStringLiteral("C"));
    Type(Qt::Key_End);
    EXPECT_EQ(FocusedKey(), QStringLiteral("Pad Enter"));
    Type(Qt::Key_Home);
    EXPECT_EQ(FocusedKey(), QStringLiteral("ShiftLeft"));
    for (int i = 0; i < 3; ++i) Type(Qt::Key_Right);
    ASSERT_EQ(FocusedKey(), QStringLiteral("C"));
    SimKeyboardHook& hook = TestHook();
    QStringList dialogStops;
    ASSERT_TRUE(InDialog([] { Type(Qt::Key_Return); },
                         [&] {
                             // The dialog starts at its page tabs; the Key page,
                             // the key B pressed, then OK.
                             dialogStops << FocusedName();
                             Type(Qt::Key_Right);
                             hook.Feed(kWmKeyDown, KeyboardHookEvent{0x42, 0x30, 0, 1, 0});
                             hook.Feed(kWmKeyUp, KeyboardHookEvent{0x42, 0x30, kLlkhfUp, 2, 0});
                             PumpUntil([] { return false; }, std::chrono::milliseconds(20));
                             Type(Qt::Key_Return);
                         }));
    EXPECT_EQ(dialogStops, QStringList{QStringLiteral("qt_tabwidget_tabbar")});
    ASSERT_EQ(GetKeyAssignmentStore().records().size(), 1u);
    const KeyRecord& record = GetKeyAssignmentStore().records().front();
    EXPECT_EQ(record.code, 0x43);
    EXPECT_EQ(record.type, AssignmentType::Key);
    EXPECT_EQ(record.group, "B");
    CoordButton c;
    ASSERT_TRUE(Image().GetButton(0x43, &c));
    EXPECT_TRUE(c.checked);
    // Screen readers now hear the key with its assignment.
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(&Image());
    ASSERT_NE(picture, nullptr);
    QStringList names;
    for (int i = 0; i < picture->childCount(); ++i)
        names << picture->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(names.contains(QStringLiteral("C, assigned: key B")));
    // Back in the window (the window manager activates the dialog's owner),
    // the focus is on the picture, on the key just assigned.
    QApplication::setActiveWindow(window_.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(Focused(), &Image());
    EXPECT_EQ(FocusedKey(), QStringLiteral("C"));
}

TEST_F(KeyboardAccessTest, TheDialogsTabOrderVisitsEveryVisibleControl) {
    OpenActive();
    Type(Qt::Key_Backtab, Qt::ShiftModifier);
    QStringList forward;
    QStringList backward;
    ASSERT_TRUE(InDialog(
        [] { Type(Qt::Key_Space); },
        [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            for (int i = 0; i < 3; ++i) Type(Qt::Key_Left);  // the Macro page
            const QImage atStart = dialog->grab().toImage();
            QImage afterFirstTab;
            forward << FocusedName();
            for (int i = 0; i < 40 && (forward.size() < 2 || forward.back() != forward.front());
                 ++i) {
                Type(Qt::Key_Tab);
                QWidget* at = Focused();
                if (at == nullptr || !at->isVisible() || at->width() == 0)
                    ADD_FAILURE() << "hidden stop";
                forward << FocusedName();
                if (i == 0) afterFirstTab = dialog->grab().toImage();
            }
            backward << FocusedName();
            for (int i = 1; i < forward.size(); ++i) {
                Type(Qt::Key_Backtab, Qt::ShiftModifier);
                backward << FocusedName();
                ExpectFocusShows(dialog,
                                 FocusedName() == forward.front() ? afterFirstTab : atStart);
            }
            Type(Qt::Key_Escape);
        }));
    ASSERT_GE(forward.size(), 3);
    EXPECT_EQ(forward.front(), QStringLiteral("qt_tabwidget_tabbar"));
    EXPECT_EQ(forward.back(), forward.front());
    for (const char* control :
         {"chk_macro_record", "macro_group", "key_info", "groupAdd", "item_clear",
          "edit_macro_repeat_times", "btnDelete", "btnOK", "btnMin", "btnRestore", "btnCancel"}) {
        EXPECT_TRUE(forward.contains(QString::fromLatin1(control))) << control;
    }
    EXPECT_TRUE(forward.contains(QStringLiteral("chk_macro_realy_delay")) ||
                forward.contains(QStringLiteral("chk_macro_fixed_delay")) ||
                forward.contains(QStringLiteral("chk_macro_no_delay")));
    // The templates the lists copy their rows from are never a stop.
    EXPECT_FALSE(forward.contains(QStringLiteral("group_name")));
    const QStringList reversed(forward.rbegin(), forward.rend());
    EXPECT_EQ(backward, reversed) << forward.join(u',').toStdString();
}

// Typed keys, as the hook reports them, find their key on the picture.
TEST_F(KeyboardAccessTest, PressingAKeyFindsItOnThePicture) {
    OpenActive();
    SimKeyboardHook& hook = TestHook();
    auto typed = [&](uint32_t vk, uint32_t flags = 0) {
        hook.Feed(kWmKeyDown, KeyboardHookEvent{vk, 0, flags, 1, 0});
        hook.Feed(kWmKeyUp, KeyboardHookEvent{vk, 0, flags | kLlkhfUp, 2, 0});
        PumpUntil([] { return false; }, std::chrono::milliseconds(20));
    };
    typed(0x76);  // F7, while the picture has no focus: nothing
    Type(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(Focused(), &Image());
    const QString start = FocusedKey();
    typed(0x76);
    EXPECT_EQ(FocusedKey(), QStringLiteral("F7"));
    typed(0x0D, kLlkhfExtended);  // the pad's Enter moves nothing: Enter is the picture's
    EXPECT_EQ(FocusedKey(), QStringLiteral("F7"));
    typed(0xA1);  // Right Shift tapped alone
    EXPECT_EQ(FocusedKey(), QStringLiteral("ShiftRight"));
    // Shift held for a key: the key, not Shift.
    hook.Feed(kWmKeyDown, KeyboardHookEvent{0xA0, 0, 0, 3, 0});
    typed(0x51);
    hook.Feed(kWmKeyUp, KeyboardHookEvent{0xA0, 0, kLlkhfUp, 4, 0});
    PumpUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(FocusedKey(), QStringLiteral("Q"));
    // Left, the picture's own.
    Type(Qt::Key_Right);
    EXPECT_EQ(FocusedKey(), QStringLiteral("W"));
    EXPECT_NE(start, QString());
}

TEST_F(KeyboardAccessTest, ArrowsThroughThePictureAnnounceEachKeyWithItsAssignment) {
    KeyRecord greeting;
    greeting.code = 0x53;  // S
    greeting.type = AssignmentType::Macro;
    greeting.name = "S";
    greeting.group = "Greeting";
    greeting.items = {MacroStep{0x48, 0, 0, "H"}, MacroStep{0x48, 1, 0, "H"}};
    GetKeyAssignmentStore().Upsert(greeting);
    OpenActive();
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(&Image());
    ASSERT_NE(picture, nullptr);
    // What a screen reader reads for the focus after each move: the picture's
    // focused key (Qt's offscreen platform delivers no accessibility events).
    auto heard = [picture] {
        QAccessibleInterface* key = picture->focusChild();
        return key != nullptr && key->state().focused ? key->text(QAccessible::Name) : QString();
    };
    Type(Qt::Key_Backtab, Qt::ShiftModifier);
    QStringList focus{heard()};
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Home}) {
        Type(key);
        focus << heard();
    }
    EXPECT_EQ(focus, (QStringList{"S, assigned: macro Greeting", "A", "S, assigned: macro Greeting",
                                  "D", "X", "Left Shift"}));
    ASSERT_NE(picture->focusChild(), nullptr);
    EXPECT_EQ(picture->focusChild()->text(QAccessible::Name), QStringLiteral("Left Shift"));
    EXPECT_EQ(picture->focusChild()->text(QAccessible::Description),
              QStringLiteral("row 5, key 1 of 17"));
    EXPECT_TRUE(picture->focusChild()->state().focused);
}

// Moves on the shipped picture, by the keys' areas.
TEST(KeyNavigationTest, ArrowsGoToTheNearestKeyInTheirDirection) {
    const auto keys = ReadCoordButtons(std::filesystem::path(KEYDECK_SOURCE_DIR) /
                                       "uires/keyboard/positions.xml");
    ASSERT_FALSE(keys.empty());
    auto index = [&](const char* name) {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].name == QString::fromUtf8(name)) return i;
        }
        ADD_FAILURE() << name;
        return size_t{0};
    };
    const struct {
        const char* from;
        KeyStep step;
        const char* to;  // empty: nothing that way
    } rows[] = {
        {"Esc", KeyStep::kDown, "~"},
        {"5", KeyStep::kUp, "F4"},
        {"Esc", KeyStep::kLeft, ""},
        {"Esc", KeyStep::kUp, ""},
        {"F12", KeyStep::kRight, "PrintScreen"},
        {"Enter", KeyStep::kRight, "Pad 4"},
        {"Pad 6", KeyStep::kRight, "Pad +"},
        {"Pad +", KeyStep::kLeft, "Pad 9"},
        {"Pad +", KeyStep::kUp, "Pad -"},
        {"Pad +", KeyStep::kDown, "Pad Enter"},
        {"Pad 2", KeyStep::kUp, "Pad 5"},
        {"SpaceBar", KeyStep::kUp, "B"},
        {"ArrowUp", KeyStep::kDown, "ArrowDown"},
        {"A", KeyStep::kDown, "Z"},
        {"C", KeyStep::kRowStart, "ShiftLeft"},
        {"C", KeyStep::kRowEnd, "Pad Enter"},
        {"Pad +", KeyStep::kRowStart, "Tab"},
        {"C", KeyStep::kFirst, "Esc"},
        {"C", KeyStep::kLast, "Pad ."},
    };
    for (const auto& row : rows) {
        const auto next = NextKey(keys, index(row.from), row.step);
        SCOPED_TRACE(std::string(row.from) + " " + std::to_string(static_cast<int>(row.step)));
        if (*row.to == '\0') {
            EXPECT_FALSE(next.has_value());
        } else {
            ASSERT_TRUE(next.has_value());
            EXPECT_EQ(keys[*next].name, QString::fromUtf8(row.to));
        }
    }
    // Every key is in one row, and a key without an area in none.
    size_t inRows = 0;
    for (const auto& row : KeyRows(keys)) inRows += row.size();
    EXPECT_EQ(inRows, keys.size());
    std::vector<CoordButton> withBlank = keys;
    withBlank.push_back(CoordButton{});
    inRows = 0;
    for (const auto& row : KeyRows(withBlank)) inRows += row.size();
    EXPECT_EQ(inRows, keys.size());
    EXPECT_FALSE(NextKey(withBlank, keys.size(), KeyStep::kLeft).has_value());
}

TEST(SpokenKeyNameTest, EveryKeyOfTheTableIsSaidInWords) {
    for (const KeyNameEntry& entry : KeyNameTable) {
        const std::string_view spoken = SpokenKeyName(entry.name);
        const bool words = std::any_of(spoken.begin(), spoken.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c));
        });
        EXPECT_TRUE(words) << entry.name;
    }
    const struct {
        int32_t code;
        const char* spoken;
    } rows[] = {{0xA0, "Left Shift"}, {0x20, "Space"},       {0x5D, "Menu"}, {0xDE, "Apostrophe"},
                {0x10D, "Pad Enter"}, {0x1A3, "Right Ctrl"}, {0x41, "A"}};
    for (const auto& row : rows) {
        EXPECT_EQ(SpokenKeyName(row.code, QStringLiteral("x")), QString::fromUtf8(row.spoken))
            << row.code;
    }
    // A key the table does not know keeps the picture's name.
    EXPECT_EQ(SpokenKeyName(0xFF, QStringLiteral("Fn")), QStringLiteral("Fn"));
}

}  // namespace
}  // namespace keydeck
