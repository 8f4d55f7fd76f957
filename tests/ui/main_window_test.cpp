#include <QAccessible>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest/QTest>
#include <map>
#include <thread>

#include <QSet>
#include <cmath>
#include "app/shell/demo_panel.h"
#include "controller/program_version.h"
#include "input/keyboard_hook.h"
#include "platform/key_injector.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/pixel_contrast.h"
#include "ui/widgets/coord_button_image.h"
#include "ui/widgets/shell_notify_icon.h"

namespace keydeck {

void MainWindowTest::Slide(const char* name, int position) {
    auto* slider = Find<QSlider>(name);
    if (slider == nullptr) return;
    slider->setFocus();
    while (slider->value() < position) QTest::keyClick(slider, Qt::Key_Right);
    while (slider->value() > position) QTest::keyClick(slider, Qt::Key_Left);
    QCoreApplication::processEvents();
}

namespace {

const Bytes kVersionQuery{0x07, 0xF1, 0, 0, 0, 0, 0, 0};
const Bytes kFactoryEffect20{0x07, 0xFF, 0xFF, 0x14, 0x05, 0x01, 0x00, 0x00};

LedEffectStore ReloadedEffects(const std::filesystem::path& file) {
    LedEffectStore store;
    EXPECT_TRUE(store.Load(file));
    return store;
}

SideLightStore ReloadedSideLight(const std::filesystem::path& file) {
    SideLightStore store;
    EXPECT_TRUE(store.Load(file));
    return store;
}

KeyRecord AssignedKey() {
    KeyRecord record;
    record.code = 0x41;
    record.type = AssignmentType::Key;
    record.name = "A";
    record.group = "Copy";
    return record;
}

TEST_F(MainWindowTest, StartWithTheKeyboardShowsVersionMarksAndSendsTheStartupReportLater) {
    GetKeyAssignmentStore().Upsert(AssignedKey());
    CMainDlg& window = Open();
    EXPECT_TRUE(window.device().IsOpen());
    EXPECT_EQ(Find<QLabel>("version")->text(), QStringLiteral("Firmware: v1.2"));
    auto* image = Find<CoordButtonImage>("img_keyboard");
    CoordButton key;
    ASSERT_TRUE(image->GetButton(0x41, &key));
    EXPECT_TRUE(key.checked);
    EXPECT_EQ(key.text, QStringLiteral("A : Copy"));
    CoordButton other;
    ASSERT_TRUE(image->GetButton(0x42, &other));
    EXPECT_FALSE(other.checked);
    // The list moved from its first row to the stored effect 20: that report
    // leaves at once; the start-up report waits for the worker's 2 s.
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0], kVersionQuery);
    EXPECT_EQ(Sent()[1], kFactoryEffect20);
    ASSERT_TRUE(PumpUntil([&] { return sleep_.delays() == 1; }));
    EXPECT_EQ(Lighting().size(), 1u);
    sleep_.Release();
    ASSERT_TRUE(PumpUntil([&] { return Lighting().size() == 2; }));
    // The window's byte layout: selection translated, then direction.
    EXPECT_EQ(Lighting()[1], kFactoryEffect20);
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(Lighting().size(), 2u);
}

TEST_F(MainWindowTest, StartupReportCarriesTheEffectChosenBeforeItLeaves) {
    Open();
    Choose("cbx_color_effect", 7);
    keyboard_.ClearReports();
    sleep_.Release();
    ASSERT_TRUE(PumpUntil([&] { return !Lighting().empty(); }));
    EXPECT_EQ(Lighting()[0], (Bytes{0x07, 0xFF, 0xFF, 0x07, 0x05, 0x01, 0x00, 0x00}));
}

TEST_F(MainWindowTest, ChoosingAnEffectStoresItShowsItsPageAndSendsOneReport) {
    Open();
    keyboard_.ClearReports();
    Choose("cbx_color_effect", 5);
    EXPECT_EQ(ReloadedEffects(StoreFile("ledeffect.xml")).sel, 5);
    EXPECT_EQ(Find<QTabWidget>("tab_color_effect")->currentIndex(), 1);
    EXPECT_EQ(Find<QSlider>("bar_general_speed_1")->value(), 1);
    EXPECT_EQ(Find<QSlider>("bar_const_brightness_1")->value(), 5);
    // Showing the record's positions is not a change of the user's.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0x07, 0xFF, 0xFF, 0x05, 0x05, 0x01, 0x00, 0x00}}));
    Choose("cbx_color_effect", 0);
    EXPECT_EQ(Find<QTabWidget>("tab_color_effect")->currentIndex(), 2);
    EXPECT_EQ(Find<QSlider>("bar_const_brightness_2")->value(), 5);
}

TEST_F(MainWindowTest, MovingBrightnessOnEffect5SavesAndSends) {
    Open();
    Choose("cbx_color_effect", 5);
    keyboard_.ClearReports();
    Slide("bar_const_brightness_1", 3);
    const LedEffectEntry stored = *ReloadedEffects(StoreFile("ledeffect.xml")).GetEntry(5);
    EXPECT_EQ(stored.brightness, 3);
    EXPECT_EQ(stored.selection, 0);
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent().back(), (Bytes{0x07, 0xFF, 0xFF, 0x05, 0x03, 0x01, 0x00, 0x00}));
    // A screen reader moving the speed slider is the user's change too.
    QAccessibleInterface* speed =
        QAccessible::queryAccessibleInterface(Find<QSlider>("bar_general_speed_1"));
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(speed->valueInterface(), nullptr);
    speed->valueInterface()->setCurrentValue(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(ReloadedEffects(StoreFile("ledeffect.xml")).GetEntry(5)->speed, 2);
    EXPECT_EQ(Sent().back(), (Bytes{0x07, 0xFF, 0xFF, 0x05, 0x03, 0x02, 0x00, 0x00}));
}

TEST_F(MainWindowTest, WithoutTheKeyboardChangesAreStoredWithoutWaitingForAGap) {
    keyboard_.Unplug();
    Open();
    // Start-up, an effect and three slider moves: none sleeps out a report gap.
    Choose("cbx_color_effect", 5);
    for (int brightness : {1, 2, 3}) Slide("bar_const_brightness_1", brightness);
    Slide("bar_side_brightness", 4);
    EXPECT_EQ(clock_.sleeps(), 0);
    EXPECT_EQ(ReloadedEffects(StoreFile("ledeffect.xml")).GetEntry(5)->brightness, 3);
    EXPECT_TRUE(Sent().empty());
    // With the keyboard back the reports are paced again.
    keyboard_.Plug();
    ASSERT_TRUE(PumpUntil([&] { return window_->device().IsOpen(); }));
    Slide("bar_const_brightness_1", 4);
    Slide("bar_const_brightness_1", 5);
    EXPECT_GE(clock_.sleeps(), 1);
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent().back(), (Bytes{0x07, 0xFF, 0xFF, 0x05, 0x05, 0x01, 0x00, 0x00}));
}

TEST_F(MainWindowTest, SideModeLabelAndLevel) {
    Open();
    Choose("cbx_side_color_effect", 1);
    EXPECT_EQ(Find<QLabel>("text_side_brightness")->text(), QStringLiteral("Speed"));
    Choose("cbx_side_color_effect", 5);
    EXPECT_EQ(Find<QLabel>("text_side_brightness")->text(), QStringLiteral("Brightness"));
    EXPECT_EQ(Find<QSlider>("bar_side_brightness")->value(), 7);
    keyboard_.ClearReports();
    Slide("bar_side_brightness", 6);
    EXPECT_EQ(Sent().back(), (Bytes{0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x65, 0x00}));
    const SideLightStore stored = ReloadedSideLight(StoreFile("sidemodel.xml"));
    EXPECT_EQ(stored.sel, 5);
    EXPECT_EQ(stored.GetEntry(5)->level, 6);
    // The label follows the mode in the other language too.
    Choose("cbx_side_color_effect", 1);
    ASSERT_TRUE(window_->SetLanguage(true));
    // The window puts its own texts back once the layout has retranslated.
    PumpUntil([&] {
        return Find<QLabel>("version")->text() == QString::fromUtf8("固件: v1.2") &&
               Find<QLabel>("text_side_brightness")->text() == QString::fromUtf8("速度");
    });
    EXPECT_EQ(Find<QLabel>("text_side_brightness")->text(), QString::fromUtf8("速度"));
    EXPECT_EQ(Find<QLabel>("version")->text(), QString::fromUtf8("固件: v1.2"));
    ASSERT_TRUE(window_->SetLanguage(false));
}

TEST_F(MainWindowTest, SliderRangesAreWhatTheStoresKeep) {
    Open();
    const struct {
        const char* name;
        int maximum;
    } rows[] = {{"bar_const_brightness_0", 5}, {"bar_const_brightness_1", 5},
                {"bar_const_brightness_2", 5}, {"bar_const_brightness_3", 5},
                {"bar_general_speed_0", 2},    {"bar_general_speed_1", 2},
                {"bar_general_speed_3", 2},    {"bar_side_brightness", 7}};
    for (const auto& row : rows) {
        auto* slider = Find<QSlider>(row.name);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->minimum(), 0) << row.name;
        EXPECT_EQ(slider->maximum(), row.maximum) << row.name;
    }
}

TEST_F(MainWindowTest, Effect21UsesPage3ForShowingAndStoring) {
    Open();
    Choose("cbx_color_effect", 21);
    EXPECT_EQ(Find<QTabWidget>("tab_color_effect")->currentIndex(), 3);
    // Factory record: selection 1 is the first colour radio.
    EXPECT_TRUE(Find<QRadioButton>("radio_loader_left_3")->isChecked());
    keyboard_.ClearReports();
    Click("radio_loader_right_3");
    Slide("bar_general_speed_3", 2);
    Slide("bar_const_brightness_3", 4);
    const LedEffectEntry stored = *ReloadedEffects(StoreFile("ledeffect.xml")).GetEntry(21);
    EXPECT_EQ(stored, (LedEffectEntry{4, 2, 0, 3}));
    EXPECT_EQ(Sent().back(), (Bytes{0x07, 0xFF, 0xFF, 0x15, 0x04, 0x02, 0x02, 0x00}));
    // Shown again from the file, in a new window.
    CloseWindow();
    ASSERT_TRUE(GetLedEffectStore().Load(StoreFile("ledeffect.xml")));
    Open();
    EXPECT_EQ(Find<QTabWidget>("tab_color_effect")->currentIndex(), 3);
    EXPECT_TRUE(Find<QRadioButton>("radio_loader_right_3")->isChecked());
    EXPECT_EQ(Find<QSlider>("bar_general_speed_3")->value(), 2);
    EXPECT_EQ(Find<QSlider>("bar_const_brightness_3")->value(), 4);
    keyboard_.ClearReports();
    Click("radio_loader_center_3");
    EXPECT_EQ(Sent().back(), (Bytes{0x07, 0xFF, 0xFF, 0x15, 0x04, 0x02, 0x01, 0x00}));
}

TEST_F(MainWindowTest, FirmwareCheckMessagesAndReconnect) {
    struct Row {
        bool plugged;
        int32_t firmware;
        const char* message;  // empty: reconnects instead
    };
    for (const Row& row : {Row{false, 0x0102, "Please insert USB device"},
                           Row{true, 0x0100,
                               "The firmware is already the latest version and no upgrade is "
                               "required."},
                           Row{true, 0x0102, ""}}) {
        SCOPED_TRACE(row.message);
        keyboard_.SetFirmwareVersion(row.firmware);
        if (!row.plugged) keyboard_.Unplug();
        Open();
        if (!row.plugged) {
            // Before the window watched, so it is still there.
            EXPECT_FALSE(window_->device().IsOpen());
        }
        keyboard_.ClearReports();
        const int opens = keyboard_.openCount();
        if (*row.message != '\0') {
            QString text;
            AnswerNextBox(QMessageBox::Ok, &text);
            window_->OnCommand(kCommandCheckFirmware);
            EXPECT_EQ(text, QString::fromLatin1(row.message));
            EXPECT_TRUE(Sent().empty());
            EXPECT_EQ(keyboard_.openCount(), opens);
        } else {
            keyboard_.SetFirmwareVersion(0x0103);
            // The check always answers: the version it read, and that there
            // is nothing to install from here.
            QString text;
            AnswerNextBox(QMessageBox::Ok, &text);
            window_->OnCommand(kCommandCheckFirmware);
            EXPECT_TRUE(text.contains(QStringLiteral("firmware v1.3"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("no firmware images"))) << text.toStdString();
            EXPECT_GT(keyboard_.openCount(), opens);  // closed and found again
            EXPECT_EQ(Sent(), std::vector<Bytes>{kVersionQuery});
            EXPECT_EQ(Find<QLabel>("version")->text(), QStringLiteral("Firmware: v1.3"));
            EXPECT_TRUE(window_->device().IsOpen());
        }
        CloseWindow();
        keyboard_.Plug();
        QCoreApplication::processEvents();
    }
}

TEST_F(MainWindowTest, RestoreCancelledChangesNothing) {
    GetKeyAssignmentStore().Upsert(AssignedKey());
    Open();
    Choose("cbx_color_effect", 5);
    const std::string before = ReadFile("ledeffect.xml") + ReadFile("record.xml");
    keyboard_.ClearReports();
    QString text;
    AnswerNextBox(QMessageBox::Cancel, &text);
    Click("btn_restore_factory");
    EXPECT_EQ(text, QStringLiteral("All settings will be restored, are you sure you want to "
                                   "continue?"));
    EXPECT_EQ(ReadFile("ledeffect.xml") + ReadFile("record.xml"), before);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(window_->restoring());
}

TEST_F(MainWindowTest, RestoreConfirmedResetsSendsAndSurvivesTheDropOff) {
    GetKeyAssignmentStore().Upsert(AssignedKey());
    Open();
    Choose("cbx_color_effect", 5);
    Choose("cbx_side_color_effect", 4);
    keyboard_.ClearReports();
    AnswerNextBox(QMessageBox::Ok, nullptr);
    Click("btn_restore_factory");
    EXPECT_TRUE(window_->restoring());
    EXPECT_TRUE(GetKeyAssignmentStore().records().empty());
    EXPECT_EQ(ReloadedEffects(StoreFile("ledeffect.xml")).sel, 20);
    EXPECT_EQ(ReloadedSideLight(StoreFile("sidemodel.xml")).sel, 0);
    EXPECT_EQ(Find<QComboBox>("cbx_color_effect")->currentIndex(), 20);
    EXPECT_EQ(Find<QComboBox>("cbx_side_color_effect")->currentIndex(), 0);
    CoordButton key;
    ASSERT_TRUE(Find<CoordButtonImage>("img_keyboard")->GetButton(0x41, &key));
    EXPECT_FALSE(key.checked);
    // The two lists' reports, then the restore command as an output report.
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (Bytes{0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x40, 0x00}));
    EXPECT_EQ(sent[1], kFactoryEffect20);
    EXPECT_EQ(sent[2], (Bytes{0x07, 0xF0, 0xAA, 0, 0, 0, 0, 0}));
    EXPECT_EQ(keyboard_.restoreCount(), 1);
    // The keyboard drops off and comes back by itself.
    ASSERT_TRUE(PumpUntil([&] { return !keyboard_.plugged(); }));
    ASSERT_TRUE(PumpUntil([&] { return keyboard_.plugged() && !window_->restoring(); }));
    EXPECT_FALSE(window_->destroyed());
    EXPECT_TRUE(window_->device().IsOpen());
    EXPECT_EQ(window_->firmwareVersion(), kFirmware);
}

TEST_F(MainWindowTest, PluggedInAfterStartOpensWithoutSendingLighting) {
    keyboard_.Unplug();
    Open();
    EXPECT_FALSE(window_->device().IsOpen());
    EXPECT_EQ(Find<QLabel>("version")->text(), QStringLiteral("No keyboard connected"));
    GetKeyAssignmentStore().Upsert(AssignedKey());
    keyboard_.ClearReports();
    keyboard_.Plug();
    ASSERT_TRUE(PumpUntil([&] { return window_->device().IsOpen(); }));
    PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(Find<QLabel>("version")->text(), QStringLiteral("Firmware: v1.2"));
    EXPECT_TRUE(Lighting().empty());
    CoordButton key;
    ASSERT_TRUE(Find<CoordButtonImage>("img_keyboard")->GetButton(0x41, &key));
    EXPECT_TRUE(key.checked);
    EXPECT_FALSE(window_->destroyed());
}

TEST_F(MainWindowTest, UnplugEndsTheProgram) {
    Open();
    bool ended = false;
    QObject::connect(window_.get(), &CMainDlg::windowDestroyed, [&] { ended = true; });
    keyboard_.Unplug();
    ASSERT_TRUE(PumpUntil([&] { return ended; }));
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(window_->device().IsOpen());
    // The last version stays on screen.
    EXPECT_EQ(Find<QLabel>("version")->text(), QStringLiteral("Firmware: v1.2"));
}

TEST_F(MainWindowTest, MinimiseHidesOnlyWhereATrayCanBringItBack) {
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray);
        Open(tray);
        Click("btn_min");
        EXPECT_EQ(window_->isVisible(), !tray);
        EXPECT_EQ(window_->isMinimized(), !tray);
        window_->RestoreAndRaise();
        EXPECT_TRUE(window_->isVisible());
        EXPECT_FALSE(window_->isMinimized());
        CloseWindow();
    }
}

TEST_F(MainWindowTest, MenuCommandsAndLanguageButtons) {
    Open();
    Click("zh_cn");
    EXPECT_EQ(Find<QLabel>("lbl_effect")->text(), QString::fromUtf8("灯效"));
    Click("jp");
    EXPECT_EQ(Find<QLabel>("lbl_effect")->text(), QStringLiteral("Effect"));
    QMenu* more = window_->ShowMoreMenu();
    ASSERT_NE(more, nullptr);
    // Firmware check, the assignments list, pause, keyboards, start at login,
    // about, exit, and two separators.
    EXPECT_EQ(more->actions().size(), 9);
    more->close();
    // About names the program's version.
    QString about;
    AnswerNextBox(QMessageBox::Ok, &about);
    window_->OnCommand(kCommandAbout);
    EXPECT_EQ(about, QStringLiteral("KeyDeck ") + QString::fromLatin1(ProgramVersion()));
    window_->OnCommand(kCommandClose);
    EXPECT_TRUE(window_->isVisible());  // posted
    QCoreApplication::processEvents();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(window_->destroyed());
}

QStringList ComboItems(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    return items;
}

TEST_F(MainWindowTest, ListsNameEveryEffectAndModeInBothLanguages) {
    Open();
    const struct {
        const char* list;
        int count;
    } rows[] = {{"cbx_color_effect", 22}, {"cbx_side_color_effect", 12}};
    std::map<std::string, QStringList> english;
    for (const auto& row : rows) {
        const QStringList items = ComboItems(Find<QComboBox>(row.list));
        EXPECT_EQ(items.size(), row.count) << row.list;
        EXPECT_EQ(QSet<QString>(items.begin(), items.end()).size(), row.count) << row.list;
        english[row.list] = items;
    }
    ASSERT_TRUE(window_->SetLanguage(true));
    QCoreApplication::processEvents();
    for (const auto& row : rows) {
        const QStringList items = ComboItems(Find<QComboBox>(row.list));
        ASSERT_EQ(items.size(), row.count) << row.list;
        for (int i = 0; i < row.count; ++i) {
            EXPECT_FALSE(items[i].isEmpty());
            EXPECT_NE(items[i], english[row.list][i]) << row.list << " row " << i;
        }
    }
    ASSERT_TRUE(window_->SetLanguage(false));
    QCoreApplication::processEvents();
    EXPECT_EQ(ComboItems(Find<QComboBox>("cbx_color_effect")), english["cbx_color_effect"]);
    // The stored effect stays chosen through the language change.
    EXPECT_EQ(Find<QComboBox>("cbx_color_effect")->currentIndex(), 20);
    // The profile box is offered, with the default profile's name translated.
    EXPECT_TRUE(Find<QComboBox>("cbx_in_lv")->isVisibleTo(window_.get()));
    EXPECT_TRUE(Find<QLabel>("lbl_in_lv")->isVisibleTo(window_.get()));
    EXPECT_EQ(ComboItems(Find<QComboBox>("cbx_in_lv")), QStringList{QStringLiteral("Default")});
}

// Controls a user operates: buttons, lists, sliders, the keyboard picture.
std::vector<QWidget*> Controls(QWidget* window) {
    std::vector<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window)) continue;
        if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
            qobject_cast<QSlider*>(widget) || qobject_cast<CoordButtonImage*>(widget)) {
            controls.push_back(widget);
        }
    }
    return controls;
}

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

bool HasWord(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

TEST_F(MainWindowTest, EveryControlHasAnAccessibleNameInBothLanguages) {
    Open();
    for (const bool chinese : {false, true}) {
        ASSERT_TRUE(window_->SetLanguage(chinese));
        const QString version =
            chinese ? QString::fromUtf8("固件: v1.2") : QStringLiteral("Firmware: v1.2");
        EXPECT_TRUE(PumpUntil([&] { return Find<QLabel>("version")->text() == version; }));
        // Every page of the effect settings, not only the one shown.
        for (int page = 0; page < 4; ++page) {
            Find<QTabWidget>("tab_color_effect")->setCurrentIndex(page);
            const std::vector<QWidget*> controls = Controls(window_.get());
            EXPECT_GT(controls.size(), 10u);
            for (QWidget* control : controls) {
                const QString name = AccessibleName(control);
                EXPECT_TRUE(HasWord(name))
                    << control->objectName().toStdString() << ": \"" << name.toStdString() << "\"";
            }
        }
        EXPECT_EQ(AccessibleName(Find<QSlider>("bar_general_speed_1")),
                  chinese ? QString::fromUtf8("速度") : QStringLiteral("Speed"));
        EXPECT_EQ(AccessibleName(Find<QAbstractButton>("btn_min")),
                  chinese ? QString::fromUtf8("最小化") : QStringLiteral("Minimise"));
    }
    ASSERT_TRUE(window_->SetLanguage(false));
}

// The contrast of a rendered text widget: its most common colour is the
// background; the text's strongest pixel against it is the text colour.
double TextContrast(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
    }
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    double best = 1.0;
    for (const auto& [colour, count] : counts) {
        if (count >= 4) best = std::max(best, Contrast(colour, background));
    }
    return best;
}

double TextContrast(QWidget* widget) {
    return TextContrast(widget->grab().toImage());
}

TEST_F(MainWindowTest, MenusAndMessageBoxesAreReadableInTheTheme) {
    Open();
    QMenu* more = window_->ShowMoreMenu();
    ASSERT_NE(more, nullptr);
    QCoreApplication::processEvents();
    EXPECT_GE(TextContrast(more), 4.5);
    more->close();
    auto* tray = window_->findChild<SShellNotifyIcon*>(QStringLiteral("tray"));
    ASSERT_NE(tray, nullptr);
    ASSERT_NE(tray->Menu(), nullptr);
    tray->Menu()->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    EXPECT_GE(TextContrast(tray->Menu()), 4.5);
    tray->Menu()->close();
    // The box the window owns, as the restore question shows it.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                    QStringLiteral("All settings will be restored"), QMessageBox::Ok,
                    window_.get());
    box.show();
    QCoreApplication::processEvents();
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_GE(TextContrast(&box), 4.5);
}

QString RefusalText(DeviceAccess access) {
    return QString::fromUtf8(AccessRefusalText(access));
}

TEST_F(MainWindowTest, AccessNoticeShowsEachRefusalOnceInTheWindowsLanguage) {
    refusals_.Record(DeviceAccess::kKeyOutput, "/dev/uinput");
    refusals_.Record(DeviceAccess::kKeyboards, "/dev/input/event3");
    Open();
    auto* notice = Find<QLabel>("access_notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisibleTo(window_.get()));
    EXPECT_TRUE(notice->wordWrap());
    EXPECT_EQ(AccessibleName(notice), QStringLiteral("Access notice"));
    const QString english = notice->text();
    EXPECT_EQ(english.count(RefusalText(DeviceAccess::kKeyOutput)), 1);
    EXPECT_EQ(english.count(RefusalText(DeviceAccess::kKeyboards)), 1);
    EXPECT_FALSE(english.contains(RefusalText(DeviceAccess::kKeyboard)));
    EXPECT_LT(english.indexOf(RefusalText(DeviceAccess::kKeyOutput)),
              english.indexOf(RefusalText(DeviceAccess::kKeyboards)));
    // Read where it stands: on the device group, not on its own grab.
    const QRect area(notice->mapTo(window_.get(), QPoint(0, 0)), notice->size());
    EXPECT_GE(TextContrast(window_->grab(area).toImage()), 4.5);

    ASSERT_TRUE(window_->SetLanguage(true));
    // The notice takes its text again once the layout has retranslated.
    EXPECT_TRUE(PumpUntil([&] { return !notice->text().contains(QStringLiteral("may not")); }));
    const QString chinese = notice->text();
    EXPECT_EQ(chinese.count(QString::fromUtf8(
                  "KeyDeck 无权打开 /dev/uinput：按键分配和宏无法使用。请安装 KeyDeck 软件包，"
                  "或将 70-keydeck.rules 复制到 /etc/udev/rules.d 并运行 udevadm trigger，"
                  "然后重新启动 KeyDeck。")),
              1);
    EXPECT_EQ(chinese.count(QString::fromUtf8("KeyDeck 无权读取键盘（/dev/input/event*）")), 1);
    EXPECT_FALSE(chinese.contains(QStringLiteral("may not")));
    EXPECT_EQ(AccessibleName(notice), QString::fromUtf8("权限提示"));

    ASSERT_TRUE(window_->SetLanguage(false));
    EXPECT_TRUE(PumpUntil([&] { return notice->text() == english; }));
    EXPECT_EQ(notice->text(), english);
}

TEST_F(MainWindowTest, AccessNoticeTakesARefusalThatComesLaterAndShowsItOnce) {
    keyboard_.Unplug();
    Open();
    auto* notice = Find<QLabel>("access_notice");
    ASSERT_NE(notice, nullptr);
    // Nothing refused: no notice.
    EXPECT_FALSE(notice->isVisibleTo(window_.get()));
    EXPECT_TRUE(notice->text().isEmpty());

    // The keyboard arrives and its node may not be opened; the backend notes
    // that as it logs it.
    keyboard_.SetRefuseOpen(true);
    refusals_.Record(DeviceAccess::kKeyboard, "/dev/hidraw3");
    keyboard_.Plug();
    ASSERT_TRUE(PumpUntil([&] { return notice->isVisibleTo(window_.get()); }));
    EXPECT_EQ(notice->text(), RefusalText(DeviceAccess::kKeyboard));
    EXPECT_FALSE(window_->device().IsOpen());
    EXPECT_EQ(Find<QLabel>("version")->text(), QStringLiteral("No keyboard connected"));

    // Another thread's refusal shows at the next look, here the window shown
    // from the tray; what was shown is not said again.
    window_->hide();
    std::thread([this] { refusals_.Record(DeviceAccess::kKeyOutput, "/dev/uinput"); }).join();
    for (int shown = 0; shown < 2; ++shown) {
        window_->hide();
        window_->showNormal();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(notice->text(), RefusalText(DeviceAccess::kKeyboard) + QStringLiteral("\n\n") +
                                  RefusalText(DeviceAccess::kKeyOutput));
    EXPECT_FALSE(window_->destroyed());
}

TEST_F(MainWindowTest, DemoPanelIsReadableBesideTheWindow) {
    Open();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // A window of its own, as the demo shows it, with its keys and its output.
    DemoPanel panel(keyboard_, out, nullptr, DemoInput{&TestHook(), &injector_, &launcher_});
    panel.show();
    QCoreApplication::processEvents();
    EXPECT_GE(TextContrast(&panel), 4.5);
    CloseWindow();
    std::fclose(out);
}

TEST_F(MainWindowTest, HookDecisionsFollowTheConnectionAndTheRecords) {
    SimKeyboardHook& hook = TestHook();
    KeyRecord record = AssignedKey();  // A sends B
    record.items.push_back(MacroStep{0x42, 0, 0, "B"});
    GetKeyAssignmentStore().Upsert(record);
    keyboard_.Unplug();
    Open();
    auto pressA = [&] {
        const bool down = hook.Feed(kWmKeyDown, KeyboardHookEvent{0x41, 0x1E, 0, 1, 0});
        const bool up = hook.Feed(kWmKeyUp, KeyboardHookEvent{0x41, 0x1E, kLlkhfUp, 2, 0});
        EXPECT_EQ(down, up);
        return down;
    };
    // Assignments act only while the keyboard is connected.
    EXPECT_FALSE(pressA());
    keyboard_.Plug();
    ASSERT_TRUE(PumpUntil([&] { return window_->device().IsOpen(); }));
    injector_.Clear();
    EXPECT_TRUE(pressA());
    const auto sent = injector_.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].vk, 0x42);
    EXPECT_EQ(sent[1].flags & kKeyEventFKeyUp, kKeyEventFKeyUp);
    // The restore clears the records: the key is the user's own again.
    AnswerNextBox(QMessageBox::Ok, nullptr);
    Click("btn_restore_factory");
    EXPECT_FALSE(pressA());
}

TEST_F(MainWindowTest, AMacroKeyIsPlayedByTheWorkerAfterTheStartupReport) {
    SimKeyboardHook& hook = TestHook();
    KeyRecord record = AssignedKey();
    record.type = AssignmentType::Macro;
    record.repeat = 2;
    record.items = {MacroStep{0x43, 0, 5, "C"}, MacroStep{0x43, 1, 0, "C"}};
    GetKeyAssignmentStore().Upsert(record);
    Open();
    injector_.Clear();
    // Released while the start-up task still waits: the steps wait behind it.
    EXPECT_TRUE(hook.Feed(kWmKeyDown, KeyboardHookEvent{0x41, 0x1E, 0, 1, 0}));
    EXPECT_TRUE(hook.Feed(kWmKeyUp, KeyboardHookEvent{0x41, 0x1E, kLlkhfUp, 2, 0}));
    EXPECT_TRUE(injector_.sent().empty());
    // Once the task has run, the worker plays them without further prompting,
    // although it no longer polls while idle.
    sleep_.Release();
    ASSERT_TRUE(PumpUntil([&] { return injector_.sent().size() == 4; }));
    const auto sent = injector_.sent();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].vk, 0x43);
        EXPECT_EQ(sent[i].flags & kKeyEventFKeyUp, i % 2 == 1 ? kKeyEventFKeyUp : 0u) << i;
        EXPECT_EQ(sent[i].extraInfo, kInjectedEventMarker);
    }
    // A second release later, with the worker blocked idle, is played too.
    EXPECT_TRUE(hook.Feed(kWmKeyUp, KeyboardHookEvent{0x41, 0x1E, kLlkhfUp, 3, 0}));
    ASSERT_TRUE(PumpUntil([&] { return injector_.sent().size() == 8; }));
}

// Answers the restore question with `button`, noting its default button and
// the detail it gives.
void AnswerRestore(QMessageBox::StandardButton button, bool* cancelDefault, QString* detail) {
    QTimer::singleShot(0, [=] {
        for (int i = 0; i < 200; ++i) {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *cancelDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
                *detail = box->informativeText();
                box->button(button)->click();
                return;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    });
}

TEST_F(MainWindowTest, RestoreQuestionNamesWhatIsResetAndTheWindowSaysWhatHappened) {
    Open();
    bool cancelDefault = false;
    QString detail;
    AnswerRestore(QMessageBox::Ok, &cancelDefault, &detail);
    Click("btn_restore_factory");
    EXPECT_TRUE(cancelDefault);
    for (const char* named : {"Lighting", "side light", "every key assignment", "Macro groups"}) {
        EXPECT_TRUE(detail.contains(QString::fromLatin1(named))) << named;
    }
    auto* notice = Find<QLabel>("device_notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Factory settings sent")));
    EXPECT_FALSE(notice->isHidden());
    ASSERT_TRUE(PumpUntil([&] { return notice->text().contains(QStringLiteral("is back")); }));
    EXPECT_TRUE(window_->device().IsOpen());
    CloseWindow();
    // Without a keyboard the host side is reset and the window says so.
    keyboard_.Unplug();
    Open();
    GetLedEffectStore().SetCurrent(5);
    AnswerRestore(QMessageBox::Ok, &cancelDefault, &detail);
    Click("btn_restore_factory");
    EXPECT_EQ(GetLedEffectStore().sel, LedEffectStore::kFactorySel);
    EXPECT_TRUE(Find<QLabel>("device_notice")->text().startsWith(QStringLiteral("No keyboard")));
    EXPECT_FALSE(window_->restoring());
    keyboard_.Plug();
}

TEST_F(MainWindowTest, TheConnectionStateHasItsOwnColour) {
    keyboard_.Unplug();
    Open();
    auto* version = Find<QLabel>("version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->property("connected"), QVariant(false));
    EXPECT_EQ(version->accessibleDescription(), QStringLiteral("Not connected"));
    const QColor away = version->palette().color(version->foregroundRole());
    keyboard_.Plug();
    ASSERT_TRUE(PumpUntil([&] { return window_->device().IsOpen(); }));
    EXPECT_EQ(version->property("connected"), QVariant(true));
    EXPECT_EQ(version->accessibleDescription(), QStringLiteral("Connected"));
    version->ensurePolished();
    EXPECT_NE(version->palette().color(version->foregroundRole()), away);
}

TEST_F(MainWindowTest, AFailedSaveIsShownOnceAndTheChangeStaysInMemory) {
    // The stores' folder goes away under the running window.
    const std::filesystem::path gone = dir_.path() / "gone";
    std::filesystem::create_directory(gone);
    GetLedEffectStore().Load(gone / "ledeffect.xml");
    Open();
    std::filesystem::remove_all(gone);
    Choose("cbx_color_effect", 5);
    Slide("bar_const_brightness_1", 2);
    Slide("bar_const_brightness_1", 3);
    const auto boxes = window_->findChildren<QMessageBox*>(QStringLiteral("save_failure"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0]->text().contains(QStringLiteral("ledeffect.xml")));
    EXPECT_TRUE(boxes[0]->text().contains(QStringLiteral("kept until KeyDeck ends")));
    EXPECT_TRUE(boxes[0]->isVisible());
    EXPECT_EQ(GetLedEffectStore().GetEntry(5)->brightness, 3);
    EXPECT_EQ(Lighting().back()[4], 3);  // the keyboard got it all the same
    boxes[0]->close();
}

}  // namespace
}  // namespace keydeck
