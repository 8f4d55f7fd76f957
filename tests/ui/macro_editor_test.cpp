#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <thread>

#include "app/shell/demo_panel.h"
#include "input/keyboard_hook.h"
#include "platform/key_injector.h"
#include "stores/key_names.h"
#include "stores/own_key_store.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/macro_editor/macro_record_dlg.h"
#include "ui/macro_editor/own_entry_dialogs.h"
#include "ui/main_window/assignments_view.h"
#include "ui/widgets/coord_button_image.h"

namespace keydeck {
namespace {

constexpr int32_t kKeyA = 0x41;
constexpr int32_t kKeyB = 0x42;
constexpr int32_t kKeyC = 0x43;

struct Stroke {
    uint32_t message;
    uint32_t vk;
    uint32_t time;
    uint32_t flags = 0;
};

MacroStep Step(int32_t code, int32_t state, int32_t delay, std::string name = {}) {
    return MacroStep{code, state, delay, std::move(name)};
}

// The key assignment dialog as a user drives it: opened by a click on the
// real window's keyboard picture, with key events from the scripted hook.
class MacroEditorTest : public MainWindowTest {
public:  // the table rows below drive the dialog through these
    void SetUp() override {
        MainWindowTest::SetUp();
        // The store is the process's: every test starts from a fresh library.
        WriteFile("macro.xml", MacroStore().Serialize());
        ASSERT_TRUE(GetMacroStore().Load(StoreFile("macro.xml")));
        GetMacroStore().config.recording = false;
        TestHook();  // before the window registers with it
        AppSettings& settings = GetAppSettings();
        savedFunKeys_ = settings.funKeys;
        savedCombKeys_ = settings.combKeys;
        settings.funKeys = {FunKeyEntry{"Volume up", 0xAF, "", ""},
                            FunKeyEntry{"Calculator", 10001, "calc", "-x"}};
        settings.combKeys = {CombKeyEntry{"Copy", {{17, 0}, {67, 10}}},
                             CombKeyEntry{"Nothing", {}}};
        // The user's own entries start empty, in this test's directory.
        GetOwnKeyStore() = OwnKeyStore();
        GetOwnKeyStore().Load(StoreFile("ownkeys.xml"));
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        GetAppSettings().funKeys = savedFunKeys_;
        GetAppSettings().combKeys = savedCombKeys_;
    }

    CoordButtonImage& Image() { return *Find<CoordButtonImage>("img_keyboard"); }

    // Clicks the key on the picture; `script` runs inside the dialog's modal
    // loop. Returns whether a dialog opened. A dialog the script leaves open
    // is cancelled, so a failing script cannot hang the test.
    bool ClickKey(int32_t code, const std::function<void(MacroRecordDlg&)>& script) {
        CoordButton key;
        EXPECT_TRUE(Image().GetButton(code, &key));
        const QPoint centre((key.left + key.right) / 2, (key.top + key.bottom) / 2);
        return RunDialog([&] { QTest::mouseClick(&Image(), Qt::LeftButton, {}, centre); }, script);
    }
    // `open` acts as the user would to open the dialog; `script` runs in it.
    bool RunDialog(const std::function<void()>& open,
                   const std::function<void(MacroRecordDlg&)>& script) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<MacroRecordDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            opened = true;
            dialog_ = dialog;
            script(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        // A window left waiting for an answer fails the test instead of hanging it.
        QTimer watchdog;
        watchdog.setInterval(100);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        QObject::connect(&watchdog, &QTimer::timeout, [deadline] {
            if (std::chrono::steady_clock::now() < deadline) return;
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "unanswered " << modal->metaObject()->className();
                modal->reject();
            }
        });
        watchdog.start();
        open();
        QCoreApplication::processEvents();
        dialog_ = nullptr;
        return opened;
    }

    template <class T>
    T* InDialog(const char* name) {
        T* widget =
            dialog_ != nullptr ? dialog_->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Press(const char* name) {
        if (auto* button = InDialog<QAbstractButton>(name)) button->click();
        QCoreApplication::processEvents();
    }
    void Type(const char* name, const QString& text) {
        auto* edit = InDialog<QLineEdit>(name);
        if (edit == nullptr) return;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QCoreApplication::processEvents();
    }
    void ShowPage(int page) {
        auto* tabs = InDialog<QTabWidget>("tab_macro_mode_selection");
        if (tabs == nullptr) return;
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        QCoreApplication::processEvents();
    }
    void ClickRow(QAbstractItemView* view, const QModelIndex& index) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QCoreApplication::processEvents();
    }
    void ClickGroup(int row) {
        auto* list = InDialog<QListView>("macro_group");
        ClickRow(list, list->model()->index(row, 0));
    }
    void ClickStep(int row) {
        auto* list = InDialog<QTreeView>("key_info");
        ClickRow(list, list->model()->index(row, 0));
    }
    int GroupRow() {
        const auto rows = InDialog<QListView>("macro_group")->selectionModel()->selectedIndexes();
        return rows.isEmpty() ? -1 : rows.front().row();
    }
    int StepRow() {
        const auto rows = InDialog<QTreeView>("key_info")->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    }
    // What the step list shows, row by row (code, name, direction, delay).
    std::vector<QStringList> StepRows() {
        auto* model = InDialog<QTreeView>("key_info")->model();
        std::vector<QStringList> rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column) {
                cells << model->index(row, column).data().toString();
            }
            rows.push_back(cells);
        }
        return rows;
    }
    // Acts on the next modal window of kind T once it shows. Polled by a
    // timer, never a loop of its own, so that windows opened one inside
    // another's modal loop are answered in turn.
    template <class T>
    static void WhenModal(std::function<void(T*)> act) {
        auto* timer = new QTimer(qApp);  // deletes itself
        auto ticks = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, act = std::move(act)] {
            if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                act(window);
            } else if (++*ticks > 500) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(10);
    }
    // Types the whole path into the next file dialog and accepts it; `then`
    // runs once it is answered (a box that follows it, for instance).
    static void AnswerNextFileDialog(const std::filesystem::path& file,
                                     std::function<void()> then = {}) {
        WhenModal<QFileDialog>([file, then](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(file.string()));
            static_cast<QDialog*>(dialog)->accept();  // its Open or Save button
            if (then) then();
        });
    }
    static void AnswerNextMessage(QString* text) {
        WhenModal<QMessageBox>([text](QMessageBox* box) {
            *text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
    }
    // The in-place editor now open (a closed one waits hidden for deletion).
    static QLineEdit* OpenEditor(QAbstractItemView* view, const char* name) {
        for (auto* edit : view->viewport()->findChildren<QLineEdit*>(QString::fromLatin1(name))) {
            if (!edit->isHidden()) return edit;
        }
        return nullptr;
    }
    // Edits a delay in its row as the user does: opens the editor, types, Enter.
    void TypeDelay(int row, const QString& text) {
        auto* list = InDialog<QTreeView>("key_info");
        const QModelIndex cell = list->model()->index(row, KeyAndDelayAdapter::kDelayColumn);
        list->setCurrentIndex(cell);
        QTest::keyClick(list, Qt::Key_F2);
        QLineEdit* edit = OpenEditor(list, "key_delay");
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // Feeds the events through the hook on a thread of its own, as the system
    // does; true for each event the hook swallowed. The editor's events reach
    // it on this thread afterwards.
    std::vector<bool> Feed(const std::vector<Stroke>& strokes) {
        std::vector<bool> swallowed;
        std::thread hookThread([&] {
            for (const Stroke& s : strokes) {
                const uint32_t up = IsKeyUp(s.message) ? kLlkhfUp : 0;
                swallowed.push_back(TestHook().Feed(
                    s.message, KeyboardHookEvent{s.vk, 0, s.flags | up, s.time, 0}));
            }
        });
        hookThread.join();
        QCoreApplication::processEvents();
        return swallowed;
    }
    static bool IsKeyUp(uint32_t message) { return message == kWmKeyUp || message == kWmSysKeyUp; }

    // Groups in the library, saved.
    void Library(const std::vector<MacroGroup>& groups) {
        MacroStore& store = GetMacroStore();
        while (!store.groups().empty()) store.DeleteGroup(0);
        for (const MacroGroup& group : groups) {
            store.AddGroup();
            MacroGroup* added = store.GetGroup(static_cast<int32_t>(store.groups().size()) - 1);
            ASSERT_NE(added, nullptr);
            *added = group;
        }
        ASSERT_TRUE(store.Save());
    }

    // What "record.xml" holds; nothing when it was never written.
    std::vector<KeyRecord> SavedRecords() {
        KeyAssignmentStore reloaded;
        if (!std::filesystem::exists(StoreFile("record.xml"))) return {};
        // A file without records is no document to the reader.
        if (!reloaded.Load(StoreFile("record.xml"))) {
            EXPECT_EQ(ReadFile("record.xml"), KeyAssignmentStore().Serialize());
        }
        return reloaded.records();
    }
    MacroStore SavedMacros() {
        MacroStore reloaded;
        EXPECT_TRUE(reloaded.Load(StoreFile("macro.xml")));
        return reloaded;
    }

    MacroRecordDlg* dialog_ = nullptr;  // while a script runs
    std::vector<FunKeyEntry> savedFunKeys_;
    std::vector<CombKeyEntry> savedCombKeys_;
};

const std::vector<Stroke> kTypeAThenB{{kWmKeyDown, kKeyA, 1000},
                                      {kWmKeyUp, kKeyA, 1040},
                                      {kWmKeyDown, kKeyB, 1100},
                                      {kWmKeyUp, kKeyB, 1175}};

TEST_F(MacroEditorTest, ClickWithoutKeyboardOpensNothing) {
    keyboard_.Unplug();
    Open();
    ASSERT_FALSE(window_->device().IsOpen());
    EXPECT_FALSE(ClickKey(kKeyA, [](MacroRecordDlg&) {}));
    EXPECT_TRUE(GetKeyAssignmentStore().records().empty());
    // With the keyboard back, the same click opens the dialog, naming the key.
    keyboard_.Plug();
    ASSERT_TRUE(PumpUntil([&] { return window_->device().IsOpen(); }));
    QString keys;
    EXPECT_TRUE(ClickKey(kKeyA, [&](MacroRecordDlg&) {
        keys = InDialog<QLabel>("text_recording_keys")->text();
        Press("btnCancel");
    }));
    EXPECT_EQ(keys, QStringLiteral("A"));
}

struct DelayCase {
    const char* label;
    const char* modeRadio;
    const char* fixedDelay;  // typed while the mode is fixed; null: left alone
    std::vector<int32_t> delays;
};

TEST_F(MacroEditorTest, RecordingGivesTheDelaysOfTheMode) {
    const DelayCase cases[] = {
        {"fixed 50", "chk_macro_fixed_delay", "50", {50, 50, 50, 0}},
        {"none", "chk_macro_no_delay", nullptr, {0, 0, 0, 0}},
        // The gaps of the events' own stamps, however late they arrive.
        {"real", "chk_macro_realy_delay", nullptr, {40, 60, 75, 0}},
    };
    Open();
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.label);
        Library({MacroGroup{"Macro 0", {}}});
        std::vector<bool> swallowed;
        EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
            Press(c.modeRadio);
            if (c.fixedDelay != nullptr) Type("edit_macro_delay_time", c.fixedDelay);
            ClickGroup(0);
            Press("chk_macro_record");
            EXPECT_TRUE(InDialog<QCheckBox>("chk_macro_record")->isChecked());
            EXPECT_EQ(InDialog<QCheckBox>("chk_macro_record")->text(),
                      QStringLiteral("Stop record"));
            swallowed = Feed(kTypeAThenB);
            Press("btnOK");
        }));
        EXPECT_EQ(swallowed, std::vector<bool>(4, true));
        const MacroStore saved = SavedMacros();
        ASSERT_EQ(saved.groups().size(), 1u);
        const std::vector<MacroStep> expected{
            Step(kKeyA, 0, c.delays[0], "A"), Step(kKeyA, 1, c.delays[1], "A"),
            Step(kKeyB, 0, c.delays[2], "B"), Step(kKeyB, 1, c.delays[3], "B")};
        EXPECT_EQ(saved.groups()[0].steps, expected);
        // The key now plays the recording.
        const auto records = SavedRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].items, expected);
    }
}

TEST_F(MacroEditorTest, RecorderTakesEveryEventAsTyped) {
    Library({MacroGroup{"Macro 0", {}}});
    Open();
    std::vector<bool> swallowed;
    std::vector<QStringList> shown;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        Press("chk_macro_no_delay");
        Press("chk_macro_record");
        swallowed = Feed({
            {kWmKeyUp, kKeyB, 10},   // held before the recording began: dropped
            {kWmKeyDown, 0xA0, 20},  // left Shift
            {kWmKeyDown, 0xA0, 50},  // its auto-repeat
            {kWmSysKeyDown, 0x0D, 60, kLlkhfExtended},
            {kWmSysKeyUp, 0x0D, 70, kLlkhfExtended},
            {kWmKeyUp, 0xA0, 80},
            {0x102, kKeyA, 90},  // no key message: swallowed, not recorded
        });
        shown = StepRows();
        // Unchecked, the box lets keys through again.
        Press("chk_macro_record");
        EXPECT_EQ(InDialog<QCheckBox>("chk_macro_record")->text(), QStringLiteral("Start record"));
        const auto after = Feed({{kWmKeyDown, kKeyA, 100}, {kWmKeyUp, kKeyA, 110}});
        EXPECT_EQ(after, (std::vector<bool>{false, false}));
        Press("btnCancel");
    }));
    EXPECT_EQ(swallowed, std::vector<bool>(7, true));
    const std::string shift(*LookupKeyName(0xA0, false));
    const std::string padEnter(*LookupKeyName(0x0D, true));
    const std::vector<MacroStep> expected{Step(0xA0, 0, 0, shift), Step(0xA0, 0, 0, shift),
                                          Step(0x0D, 0, 0, padEnter), Step(0x0D, 1, 0, padEnter),
                                          Step(0xA0, 1, 0, shift)};
    // Cancel undoes nothing: the recording stays in memory, unsaved.
    EXPECT_EQ(GetMacroStore().groups()[0].steps, expected);
    EXPECT_TRUE(SavedMacros().groups()[0].steps.empty());
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0], (QStringList{"160", QString::fromStdString(shift), "key down", "0"}));
    EXPECT_EQ(shown[4][2], QStringLiteral("key up"));
    EXPECT_TRUE(GetKeyAssignmentStore().records().empty());
}

TEST_F(MacroEditorTest, RealDelaysContinueAGroupThatHasSteps) {
    Library({MacroGroup{"Macro 0", {Step(kKeyA, 0, 7, "A"), Step(kKeyA, 1, 0, "A")}}});
    Open();
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        Press("chk_macro_record");
        Feed({{kWmKeyDown, kKeyB, 4000}, {kWmKeyUp, kKeyB, 4030}});
        Press("btnCancel");
    }));
    // No gap can be measured to a step of an earlier opening: it keeps its delay.
    EXPECT_EQ(GetMacroStore().groups()[0].steps,
              (std::vector<MacroStep>{Step(kKeyA, 0, 7, "A"), Step(kKeyA, 1, 0, "A"),
                                      Step(kKeyB, 0, 30, "B"), Step(kKeyB, 1, 0, "B")}));
}

TEST_F(MacroEditorTest, RecordBoxWithoutGroupStaysUnchecked) {
    Library({});
    Open();
    std::vector<bool> swallowed;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        Press("chk_macro_record");
        EXPECT_FALSE(InDialog<QCheckBox>("chk_macro_record")->isChecked());
        swallowed = Feed({{kWmKeyDown, kKeyA, 1}, {kWmKeyUp, kKeyA, 2}});
        Press("btnCancel");
    }));
    EXPECT_EQ(swallowed, (std::vector<bool>{false, false}));
    EXPECT_FALSE(GetMacroStore().config.recording);
    EXPECT_TRUE(GetMacroStore().groups().empty());
}

TEST_F(MacroEditorTest, OpeningSavesOnlyToMendAModeOutOfRange) {
    struct Case {
        int32_t storedMode;
        bool saved;
        int32_t openedMode;
    };
    Open();
    for (const Case c : {Case{1, false, 1}, Case{5, true, 0}}) {
        SCOPED_TRACE(c.storedMode);
        GetMacroStore().config.mode = c.storedMode;
        std::filesystem::remove(StoreFile("macro.xml"));
        bool fileDuringOpen = false;
        std::array<bool, 3> radios{};
        EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
            fileDuringOpen = std::filesystem::exists(StoreFile("macro.xml"));
            int i = 0;
            for (const char* name :
                 {"chk_macro_realy_delay", "chk_macro_fixed_delay", "chk_macro_no_delay"}) {
                radios[i++] = InDialog<QRadioButton>(name)->isChecked();
            }
            Press("btnCancel");
        }));
        EXPECT_EQ(fileDuringOpen, c.saved);
        EXPECT_EQ(GetMacroStore().config.mode, c.openedMode);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(radios[i], i == c.openedMode) << i;
        if (c.saved) {
            EXPECT_EQ(SavedMacros().config.mode, 0);
        }
    }
}

TEST_F(MacroEditorTest, OpeningShowsTheStoredSettings) {
    Library({MacroGroup{"Macro 0", {}}, MacroGroup{"Macro 1", {Step(kKeyA, 0, 5, "A")}}});
    MacroConfig& config = GetMacroStore().config;
    config.type = AssignmentType::Media;
    config.repeat = 4;
    config.delay = 33;
    config.mode = 2;
    config.media = 1;
    config.function = 0;
    config.skcode = kKeyB;
    config.group = 1;
    config.recording = true;
    Open();
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        EXPECT_EQ(InDialog<QTabWidget>("tab_macro_mode_selection")->currentIndex(), 2);
        EXPECT_EQ(InDialog<QLineEdit>("edit_macro_repeat_times")->text(), QStringLiteral("4"));
        auto* delay = InDialog<QLineEdit>("edit_macro_delay_time");
        EXPECT_EQ(delay->text(), QStringLiteral("0"));
        EXPECT_FALSE(delay->isEnabled());
        EXPECT_EQ(InDialog<QLabel>("edit_single_key")->text(), QStringLiteral("B"));
        auto* media = InDialog<QComboBox>("cmb_media_keys");
        EXPECT_EQ(media->count(), 2);
        EXPECT_EQ(media->currentIndex(), 1);
        EXPECT_EQ(InDialog<QComboBox>("cmb_function_keys")->itemText(0), QStringLiteral("Copy"));
        EXPECT_EQ(GroupRow(), 1);
        EXPECT_EQ(StepRows().size(), 1u);
        // The box opens unchecked; the store's value is left to its clicks.
        EXPECT_FALSE(InDialog<QCheckBox>("chk_macro_record")->isChecked());
        EXPECT_TRUE(GetMacroStore().config.recording);
        // Fixed mode takes the typed delay; other modes ignore the edit.
        Press("chk_macro_fixed_delay");
        EXPECT_TRUE(delay->isEnabled());
        EXPECT_EQ(delay->text(), QStringLiteral("33"));
        Type("edit_macro_delay_time", "120ms");
        Type("edit_macro_repeat_times", "12abc");
        Press("chk_macro_realy_delay");
        EXPECT_FALSE(delay->isEnabled());
        Press("btnCancel");
    }));
    const MacroStore saved = SavedMacros();
    EXPECT_EQ(saved.config.delay, 120);
    EXPECT_EQ(saved.config.repeat, 12);
    EXPECT_EQ(saved.config.mode, 0);
    config.recording = false;
}

TEST_F(MacroEditorTest, AddedGroupsTakeTheFirstFreeName) {
    struct Case {
        std::vector<std::string> names;
        std::string added;
    };
    const Case cases[] = {{{}, "Macro 0"},
                          {{"Macro 0", "Macro 1"}, "Macro 2"},
                          {{"Macro 2", "Macro 0"}, "Macro 3"},
                          {{"Macro 1"}, "Macro 2"}};
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        std::vector<MacroGroup> groups;
        for (const auto& name : c.names) groups.push_back(MacroGroup{name, {}});
        Library(groups);
        GetMacroStore().config.group = c.names.empty() ? -1 : 0;
        int row = -2;
        size_t steps = 99;
        EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
            Press("groupAdd");
            row = GroupRow();
            steps = StepRows().size();
            Press("btnCancel");
        }));
        const MacroStore saved = SavedMacros();
        ASSERT_EQ(saved.groups().size(), c.names.size() + 1);
        EXPECT_EQ(saved.groups().back().name, c.added);
        EXPECT_EQ(row, 0);
        EXPECT_EQ(steps, 0u);
    }
}

TEST_F(MacroEditorTest, DeletingTheSelectedGroup) {
    const std::vector<MacroGroup> groups{MacroGroup{"Macro 0", {Step(1, 0, 0)}},
                                         MacroGroup{"Macro 1", {Step(2, 0, 0)}},
                                         MacroGroup{"Macro 2", {Step(3, 0, 0), Step(3, 1, 0)}}};
    Open();
    // The last row: nothing is selected afterwards.
    Library(groups);
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        ClickGroup(2);
        EXPECT_EQ(StepRows().size(), 2u);
        Press("groupDel");
        EXPECT_EQ(GroupRow(), -1);
        EXPECT_TRUE(StepRows().empty());
        Press("btnCancel");
    }));
    EXPECT_EQ(GetMacroStore().config.group, -1);
    ASSERT_EQ(SavedMacros().groups().size(), 2u);
    // A middle row: the same row stays selected, showing the group moved there.
    Library(groups);
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        ClickGroup(1);
        Press("groupDel");
        EXPECT_EQ(GroupRow(), 1);
        EXPECT_EQ(StepRows().size(), 2u);
        Press("btnCancel");
    }));
    EXPECT_EQ(GetMacroStore().config.group, 1);
    const MacroStore saved = SavedMacros();
    ASSERT_EQ(saved.groups().size(), 2u);
    EXPECT_EQ(saved.groups()[0], groups[0]);
    EXPECT_EQ(saved.groups()[1], groups[2]);
}

TEST_F(MacroEditorTest, StepButtonsMoveDeleteAndClear) {
    const std::vector<MacroStep> steps{Step(1, 0, 10), Step(2, 0, 20), Step(3, 0, 30)};
    Library({MacroGroup{"Macro 0", steps}});
    Open();
    std::vector<std::vector<MacroStep>> seen;
    std::vector<int> selected;
    auto look = [&] {
        seen.push_back(GetMacroStore().groups()[0].steps);
        selected.push_back(StepRow());
    };
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        ClickStep(0);
        Press("item_up");  // row 0: nothing
        look();
        ClickStep(2);
        Press("item_down");  // last row: nothing
        look();
        Press("item_up");
        look();
        Press("item_delete");
        look();
        Press("item_clear");
        look();
        Press("btnCancel");
    }));
    const std::vector<std::vector<MacroStep>> expected{
        steps, steps, {steps[0], steps[2], steps[1]}, {steps[0], steps[1]}, {}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(selected, (std::vector<int>{0, 2, 1, 1, -1}));
    // None of them saves.
    EXPECT_EQ(SavedMacros().groups()[0].steps, steps);
}

TEST_F(MacroEditorTest, DelaysAndNamesAreEditedInPlace) {
    Library({MacroGroup{"Macro 0", {Step(kKeyA, 0, 40, "A"), Step(kKeyA, 1, 0, "A")}}});
    Open();
    std::vector<int32_t> delays;
    QString shownAfterClear;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        TypeDelay(0, QStringLiteral("250"));
        delays.push_back(GetMacroStore().groups()[0].steps[0].delay);
        TypeDelay(0, QString());
        delays.push_back(GetMacroStore().groups()[0].steps[0].delay);
        shownAfterClear = StepRows()[0][3];
        TypeDelay(0, QStringLiteral("-5"));
        delays.push_back(GetMacroStore().groups()[0].steps[0].delay);
        // The delays wait for the next save of the store.
        EXPECT_EQ(SavedMacros().groups()[0].steps[0].delay, 40);
        // The group's name, in its row.
        auto* list = InDialog<QListView>("macro_group");
        list->edit(list->model()->index(0, 0));
        QLineEdit* edit = OpenEditor(list, "group_name");
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Fire"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        Press("btnCancel");
    }));
    EXPECT_EQ(delays, (std::vector<int32_t>{250, 250, -5}));
    EXPECT_EQ(shownAfterClear, QStringLiteral("250"));
    // The rename is saved at once, and the delays with it.
    const MacroStore saved = SavedMacros();
    EXPECT_EQ(saved.groups()[0].name, "Fire");
    EXPECT_EQ(saved.groups()[0].steps[0].delay, -5);
}

TEST_F(MacroEditorTest, HeaderClicksOnlyMarkTheColumn) {
    const std::vector<MacroStep> steps{Step(3, 0, 0, "c"), Step(1, 0, 0, "a"), Step(2, 0, 0, "b")};
    Library({MacroGroup{"Macro 0", steps}});
    Open();
    std::vector<std::pair<int, Qt::SortOrder>> marks;
    std::vector<QStringList> before;
    std::vector<QStringList> after;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        QHeaderView* header = InDialog<QTreeView>("key_info")->header();
        before = StepRows();
        marks.emplace_back(header->sortIndicatorSection(), header->sortIndicatorOrder());
        for (int column : {0, 0, 0, 2}) {
            const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            marks.emplace_back(header->sortIndicatorSection(), header->sortIndicatorOrder());
        }
        after = StepRows();
        Press("btnCancel");
    }));
    ASSERT_EQ(marks.size(), 5u);
    EXPECT_NE(marks[0].first, 0);  // no mark at first
    EXPECT_EQ(marks[1], std::make_pair(0, Qt::AscendingOrder));
    EXPECT_EQ(marks[2], std::make_pair(0, Qt::DescendingOrder));
    EXPECT_EQ(marks[3], std::make_pair(0, Qt::AscendingOrder));
    EXPECT_EQ(marks[4], std::make_pair(2, Qt::AscendingOrder));
    EXPECT_EQ(before, after);
    EXPECT_EQ(GetMacroStore().groups()[0].steps, steps);
}

struct TypeCase {
    const char* label;
    int page;
    std::function<void(MacroEditorTest&)> choose;  // inside the dialog
    KeyRecord expected;
};

TEST_F(MacroEditorTest, OkAssignsTheChoiceOfEachPage) {
    Library({MacroGroup{"Macro 1", {Step(kKeyA, 0, 100, "A"), Step(kKeyA, 1, 0, "A")}}});
    std::filesystem::create_directories(dir_.path() / "profiles" / "Games");
    Open();
    auto record = [](AssignmentType type, int32_t repeat, std::string group,
                     std::vector<MacroStep> items) {
        return KeyRecord{kKeyC, type, repeat, "C", std::move(group), std::move(items)};
    };
    const std::vector<TypeCase> cases{
        {"macro", 0,
         [](MacroEditorTest& t) {
             t.Type("edit_macro_repeat_times", "3");
             t.ClickGroup(0);
         },
         record(AssignmentType::Macro, 3, "Macro 1",
                {Step(kKeyA, 0, 100, "A"), Step(kKeyA, 1, 0, "A")})},
        {"key", 1,
         [](MacroEditorTest& t) {
             const auto taken = t.Feed({{kWmKeyDown, kKeyB, 1}, {kWmKeyUp, kKeyB, 2}});
             EXPECT_EQ(taken, (std::vector<bool>{true, false}));
             EXPECT_EQ(t.InDialog<QLabel>("edit_single_key")->text(), QStringLiteral("B"));
         },
         record(AssignmentType::Key, 0, "B", {Step(kKeyB, 0, 0)})},
        {"media", 2,
         [](MacroEditorTest& t) {
             auto* combo = t.InDialog<QComboBox>("cmb_media_keys");
             combo->setCurrentIndex(1);
         },
         record(AssignmentType::Media, 0, "Calculator", {Step(10001, 0, 0)})},
        {"function", 3,
         [](MacroEditorTest& t) {
             auto* combo = t.InDialog<QComboBox>("cmb_function_keys");
             combo->setCurrentIndex(0);
         },
         record(AssignmentType::Function, 0, "Copy",
                {Step(17, 1, 1), Step(67, 1, 11), Step(17, 0, 0), Step(67, 0, 10)})},
        {"switch to a named profile", 4,
         [](MacroEditorTest& t) {
             auto* combo = t.InDialog<QComboBox>("cmb_profiles");
             EXPECT_EQ(combo->count(), 3);  // next, Default, Games
             combo->setCurrentIndex(combo->findText(QStringLiteral("Games")));
         },
         record(AssignmentType::SwitchProfile, 0, "Games", {})},
        {"switch to the next profile", 4,
         [](MacroEditorTest& t) { t.InDialog<QComboBox>("cmb_profiles")->setCurrentIndex(0); },
         record(AssignmentType::SwitchProfile, 0, "next", {})},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
            ShowPage(c.page);
            c.choose(*this);
            Press("btnOK");
        }));
        // The record replaces the key's earlier one.
        EXPECT_EQ(SavedRecords(), std::vector<KeyRecord>{c.expected});
        EXPECT_EQ(SavedMacros().config.type, static_cast<AssignmentType>(c.page));
        CoordButton key;
        ASSERT_TRUE(Image().GetButton(kKeyC, &key));
        EXPECT_TRUE(key.checked);
        EXPECT_EQ(key.text, QStringLiteral("C : ") + QString::fromStdString(c.expected.group));
    }
}

TEST_F(MacroEditorTest, ASwitchProfileKeyOpensOnItsPageWithItsProfile) {
    std::filesystem::create_directories(dir_.path() / "profiles" / "Games");
    KeyRecord assigned{kKeyA, AssignmentType::SwitchProfile, 0, "A", "Games", {}};
    GetKeyAssignmentStore().Upsert(assigned);
    ASSERT_TRUE(GetKeyAssignmentStore().Save());
    Open();
    EXPECT_TRUE(ClickKey(kKeyA, [&](MacroRecordDlg&) {
        EXPECT_EQ(InDialog<QTabWidget>("tab_macro_mode_selection")->currentIndex(), 4);
        EXPECT_EQ(InDialog<QComboBox>("cmb_profiles")->currentText(), QStringLiteral("Games"));
        // Keys typed on this page are the user's, not the dialog's.
        EXPECT_EQ(Feed({{kWmKeyDown, kKeyB, 1}, {kWmKeyUp, kKeyB, 2}}),
                  (std::vector<bool>{false, false}));
        Press("btnOK");
    }));
    EXPECT_EQ(SavedRecords(), std::vector<KeyRecord>{assigned});
}

// A switch made elsewhere (the command line, a rule) while the dialog is open:
// neither the profile the dialog was opened for nor the new one changes, and
// the window says so.
TEST_F(MacroEditorTest, AProfileSwitchWhileTheDialogIsOpenChangesNoProfile) {
    std::filesystem::create_directories(dir_.path() / "profiles" / "Games");
    const KeyRecord assigned{kKeyA, AssignmentType::SwitchProfile, 0, "A", "Games", {}};
    GetKeyAssignmentStore().Upsert(assigned);
    ASSERT_TRUE(GetKeyAssignmentStore().Save());
    Open();
    QString warning;
    QTimer answer;  // the warning comes after the dialog's own loop has ended
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start();
    for (const char* button : {"btnOK", "btnDelete"}) {
        SCOPED_TRACE(button);
        warning.clear();
        ASSERT_TRUE(window_->controller().SwitchProfile("Default").ok());
        EXPECT_TRUE(ClickKey(kKeyA, [&](MacroRecordDlg&) {
            ShowPage(0);  // a macro instead of the switch
            ASSERT_TRUE(window_->controller().SwitchProfile("Games").ok());
            Press(button);
        }));
        EXPECT_TRUE(PumpUntil([&] { return !warning.isEmpty(); }));
        EXPECT_TRUE(warning.contains(QStringLiteral("Games")) &&
                    warning.contains(QStringLiteral("Default")))
            << warning.toStdString();
        EXPECT_EQ(SavedRecords(), std::vector<KeyRecord>{assigned});
        EXPECT_TRUE(GetKeyAssignmentStore().records().empty());
        EXPECT_FALSE(std::filesystem::exists(dir_.path() / "profiles" / "Games" / "record.xml"));
    }
}

TEST_F(MacroEditorTest, OkWithAChoiceThatNamesNothingAssignsNothing) {
    Library({});
    Open();
    for (int page : {0, 3}) {  // no group; a combination without keys
        SCOPED_TRACE(page);
        EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
            ShowPage(page);
            if (page == 3) InDialog<QComboBox>("cmb_function_keys")->setCurrentIndex(1);
            Press("btnOK");
        }));
        EXPECT_TRUE(SavedRecords().empty());
        CoordButton key;
        ASSERT_TRUE(Image().GetButton(kKeyC, &key));
        EXPECT_FALSE(key.checked);
        // The dialog's settings are saved all the same.
        EXPECT_EQ(SavedMacros().config.type, static_cast<AssignmentType>(page));
    }
}

TEST_F(MacroEditorTest, DeleteRemovesTheAssignment) {
    KeyRecord assigned{kKeyA, AssignmentType::Key, 0, "A", "B", {Step(kKeyB, 0, 0)}};
    GetKeyAssignmentStore().Upsert(assigned);
    ASSERT_TRUE(GetKeyAssignmentStore().Save());
    Open();
    // A key without a record: unmarked, its own name, the file unchanged.
    const std::string before = ReadFile("record.xml");
    std::filesystem::remove(StoreFile("record.xml"));
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) { Press("btnDelete"); }));
    EXPECT_EQ(ReadFile("record.xml"), before);
    CoordButton key;
    ASSERT_TRUE(Image().GetButton(kKeyC, &key));
    EXPECT_FALSE(key.checked);
    EXPECT_EQ(key.text, QStringLiteral("C"));
    // The assigned key loses its record and its mark.
    ASSERT_TRUE(Image().GetButton(kKeyA, &key));
    EXPECT_TRUE(key.checked);
    EXPECT_TRUE(ClickKey(kKeyA, [&](MacroRecordDlg&) { Press("btnDelete"); }));
    EXPECT_TRUE(SavedRecords().empty());
    ASSERT_TRUE(Image().GetButton(kKeyA, &key));
    EXPECT_FALSE(key.checked);
    EXPECT_EQ(key.text, QStringLiteral("A"));
}

TEST_F(MacroEditorTest, CancelAndCloseLeaveTheKeyAlone) {
    Library({MacroGroup{"Macro 0", {Step(kKeyA, 0, 0, "A")}}});
    Open();
    for (const char* close : {"btnCancel", ""}) {
        SCOPED_TRACE(close);
        EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg& dialog) {
            ShowPage(0);
            if (*close != 0) {
                Press(close);
            } else {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            }
        }));
        EXPECT_TRUE(SavedRecords().empty());
        CoordButton key;
        ASSERT_TRUE(Image().GetButton(kKeyC, &key));
        EXPECT_FALSE(key.checked);
    }
}

TEST_F(MacroEditorTest, DialogSpeaksTheInterfaceLanguage) {
    Library({MacroGroup{"Macro 0", {Step(kKeyA, 0, 0, "A")}}});
    Open();
    ASSERT_TRUE(window_->SetLanguage(true));
    QCoreApplication::processEvents();
    QString header;
    QString state;
    QString tab;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        auto* steps = InDialog<QTreeView>("key_info");
        header = steps->model()->headerData(0, Qt::Horizontal).toString();
        state = StepRows()[0][2];
        tab = InDialog<QTabWidget>("tab_macro_mode_selection")->tabText(0);
        Press("btnCancel");
    }));
    EXPECT_EQ(header, QString::fromUtf8("键码"));
    EXPECT_EQ(state, QString::fromUtf8("按下"));
    EXPECT_EQ(tab, QString::fromUtf8("宏"));
    ASSERT_TRUE(window_->SetLanguage(false));
}

TEST_F(MacroEditorTest, MediaAndCombinationNamesFollowTheLanguageAndKeepTheChoice) {
    Library({MacroGroup{"Macro 0", {Step(kKeyA, 0, 0, "A")}}});
    Open();
    QStringList chinese;
    QStringList english;
    int chosen = -1;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        auto* media = InDialog<QComboBox>("cmb_media_keys");
        auto* function = InDialog<QComboBox>("cmb_function_keys");
        function->setCurrentIndex(1);
        EXPECT_TRUE(window_->SetLanguage(true));
        QCoreApplication::processEvents();
        chinese = {media->itemText(0), media->itemText(1), function->itemText(0)};
        chosen = function->currentIndex();
        EXPECT_TRUE(window_->SetLanguage(false));
        QCoreApplication::processEvents();
        english = {media->itemText(0), media->itemText(1), function->itemText(0)};
        Press("btnCancel");
    }));
    EXPECT_EQ(chinese, (QStringList{QString::fromUtf8("音量加"), QString::fromUtf8("计算器"),
                                    QString::fromUtf8("复制")}));
    EXPECT_EQ(english, (QStringList{QStringLiteral("Volume up"), QStringLiteral("Calculator"),
                                    QStringLiteral("Copy")}));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(GetMacroStore().config.function, 1);
}

TEST_F(MacroEditorTest, EveryControlOfTheDialogHasAnAccessibleName) {
    Library({MacroGroup{"Macro 0", {Step(kKeyA, 0, 0, "A")}}});
    Open();
    std::vector<std::string> unnamed;
    int controls = 0;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg& dialog) {
        for (QWidget* widget : dialog.findChildren<QWidget*>()) {
            const bool control =
                qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractItemView*>(widget);
            // The hidden row templates are no controls of their own.
            if (!control || widget->objectName().isEmpty() ||
                widget->parentWidget()->objectName() == u"row_templates") {
                continue;
            }
            ++controls;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
            const QString name = face != nullptr ? face->text(QAccessible::Name) : QString();
            if (name.trimmed().isEmpty() || name == QStringLiteral("—") ||
                name == QStringLiteral("❐") || name == QStringLiteral("✕")) {
                unnamed.push_back(widget->objectName().toStdString());
            }
        }
        Press("btnCancel");
    }));
    EXPECT_GE(controls, 25);
    EXPECT_EQ(unnamed, std::vector<std::string>{});
}

TEST_F(MacroEditorTest, PagesWithoutKeyCaptureLetKeysThrough) {
    Library({MacroGroup{"Macro 0", {}}});
    Open();
    std::vector<std::vector<bool>> swallowed;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        Press("chk_macro_record");  // recording, on the macro page only
        for (int page : {2, 3, 1, 0}) {
            ShowPage(page);
            swallowed.push_back(Feed({{kWmKeyDown, kKeyA, 1}, {kWmKeyUp, kKeyA, 2}}));
        }
        Press("btnCancel");
    }));
    const std::vector<std::vector<bool>> expected{
        {false, false}, {false, false}, {true, false}, {true, true}};
    EXPECT_EQ(swallowed, expected);
    // Only the macro page recorded.
    EXPECT_EQ(GetMacroStore().groups()[0].steps.size(), 2u);
    GetMacroStore().config.recording = false;
}

TEST_F(MacroEditorTest, RenamingToTheSameNameSavesNothing) {
    Library({MacroGroup{"Macro 0", {}}});
    Open();
    std::filesystem::remove(StoreFile("macro.xml"));
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        auto* list = InDialog<QListView>("macro_group");
        list->edit(list->model()->index(0, 0));
        QLineEdit* edit = OpenEditor(list, "group_name");
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        Press("btnCancel");
    }));
    EXPECT_FALSE(std::filesystem::exists(StoreFile("macro.xml")));
}

TEST_F(MacroEditorTest, ExportedGroupImportsAsANewGroup) {
    const MacroGroup group{"Fire <1>", {Step(kKeyA, 0, 100, "A"), Step(kKeyA, 1, -1, "A")}};
    Library({MacroGroup{"Macro 0", {}}, group});
    Open();
    const auto file = dir_.path() / "fire.xml";
    std::vector<QStringList> shown;
    int row = -1;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        ClickGroup(1);
        AnswerNextFileDialog(file);
        Press("groupExport");
        AnswerNextFileDialog(file);
        Press("groupImport");
        row = GroupRow();
        shown = StepRows();
        Press("btnCancel");
    }));
    // The form of a group of "macro.xml", on its own.
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text,
              "<?xml version=\"1.0\"?>\n"
              "<group name=\"Fire &lt;1>\">\n"
              "\t<item code=\"65\" state=\"0\" delay=\"100\" name=\"A\" />\n"
              "\t<item code=\"65\" state=\"1\" delay=\"4294967295\" name=\"A\" />\n"
              "</group>\n");
    // Appended under a name no group has, saved, and shown.
    const MacroStore saved = SavedMacros();
    ASSERT_EQ(saved.groups().size(), 3u);
    EXPECT_EQ(saved.groups()[1], group);
    EXPECT_EQ(saved.groups()[2], (MacroGroup{"Fire <1> (2)", group.steps}));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(GetMacroStore().config.group, 2);
}

TEST_F(MacroEditorTest, ImportOfAnythingButAGroupChangesNothing) {
    const std::pair<const char*, std::string> files[] = {
        {"not xml", "group name=\"x\""},
        {"a whole library", MacroStore().Serialize()},
        {"a group with a foreign element",
         "<?xml version=\"1.0\"?>\n<group name=\"x\">\n\t<step code=\"1\" />\n</group>\n"},
        {"an item without a code",
         "<?xml version=\"1.0\"?>\n<group name=\"x\">\n\t<item state=\"1\" />\n</group>\n"},
        {"two groups", "<?xml version=\"1.0\"?>\n<group name=\"x\" />\n<group name=\"y\" />\n"},
    };
    Library({MacroGroup{"Macro 0", {Step(kKeyA, 0, 0, "A")}}});
    Open();
    const std::string library = ReadFile("macro.xml");
    for (const auto& [label, content] : files) {
        SCOPED_TRACE(label);
        WriteFile("import.xml", content);
        QString message;
        EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
            AnswerNextFileDialog(StoreFile("import.xml"), [&] { AnswerNextMessage(&message); });
            Press("groupImport");
            PumpUntil([&] { return !message.isEmpty(); });
            Press("btnCancel");
        }));
        EXPECT_TRUE(message.contains(QStringLiteral("is not a macro group file")))
            << message.toStdString();
        EXPECT_EQ(GetMacroStore().groups().size(), 1u);
        EXPECT_EQ(ReadFile("macro.xml"), library);
    }
}

TEST_F(MacroEditorTest, ExportWithoutASelectedGroupSaysSo) {
    Library({});
    Open();
    QString message;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        AnswerNextMessage(&message);  // at once: no file is asked for
        Press("groupExport");
        PumpUntil([&] { return !message.isEmpty(); });
        Press("btnCancel");
    }));
    EXPECT_EQ(message, QStringLiteral("Select the macro group to export first."));
}

TEST_F(MacroEditorTest, ScreenReaderUserAssignsAKeyThroughThePicturesKeys) {
    Open();
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(&Image());
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->childCount(), static_cast<int>(Image().Buttons().size()));
    QAccessibleInterface* keyC = nullptr;
    for (int i = 0; i < picture->childCount(); ++i) {
        QAccessibleInterface* key = picture->child(i);
        ASSERT_NE(key, nullptr);
        EXPECT_FALSE(key->text(QAccessible::Name).isEmpty()) << i;
        EXPECT_EQ(picture->indexOfChild(key), i);
        if (key->text(QAccessible::Name) == u"C") keyC = key;
    }
    ASSERT_NE(keyC, nullptr);
    CoordButton key;
    ASSERT_TRUE(Image().GetButton(kKeyC, &key));
    const QRect place(Image().mapToGlobal(QPoint(key.left, key.top)),
                      QSize(key.right - key.left, key.bottom - key.top));
    EXPECT_EQ(keyC->rect(), place);
    EXPECT_EQ(picture->childAt(place.center().x(), place.center().y()), keyC);
    EXPECT_EQ(keyC->role(), QAccessible::Button);
    EXPECT_TRUE(keyC->state().checkable);
    EXPECT_FALSE(keyC->state().checked);
    QAccessibleActionInterface* actions = keyC->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Pressed by its action, the key opens the dialog as a click does.
    EXPECT_TRUE(RunDialog([&] { actions->doAction(QAccessibleActionInterface::pressAction()); },
                          [&](MacroRecordDlg&) {
                              ShowPage(1);
                              Feed({{kWmKeyDown, kKeyB, 1}, {kWmKeyUp, kKeyB, 2}});
                              Press("btnOK");
                          }));
    EXPECT_TRUE(keyC->state().checked);
    // Said with its assignment, and where it sits on the keyboard.
    EXPECT_EQ(keyC->text(QAccessible::Name), QStringLiteral("C, assigned: key B"));
    EXPECT_EQ(keyC->text(QAccessible::Description), QStringLiteral("row 5, key 4 of 17"));
    EXPECT_EQ(SavedRecords().size(), 1u);
}

TEST_F(MacroEditorTest, RecordedMacroPlaysWhenItsKeyIsReleased) {
    Library({MacroGroup{"Macro 0", {}}});
    Open();
    sleep_.Release();  // the worker plays steps once past its start-up delay
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        Press("chk_macro_fixed_delay");
        Type("edit_macro_delay_time", "30");
        Type("edit_macro_repeat_times", "2");
        ClickGroup(0);
        Press("chk_macro_record");
        Feed(kTypeAThenB);
        Press("btnOK");  // still recording: the box's state dies with the dialog
    }));
    injector_.Clear();
    // Closed, the editor takes nothing: C is the key's own again, as assigned.
    const auto swallowed = Feed({{kWmKeyDown, kKeyC, 5000}, {kWmKeyUp, kKeyC, 5010}});
    EXPECT_EQ(swallowed, (std::vector<bool>{true, true}));
    ASSERT_TRUE(PumpUntil([&] { return injector_.sent().size() == 8; }));
    const auto sent = injector_.sent();
    const std::vector<std::pair<uint8_t, bool>> expected{
        {kKeyA, false}, {kKeyA, true}, {kKeyB, false}, {kKeyB, true}};
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].vk, expected[i % 4].first);
        EXPECT_EQ((sent[i].flags & kKeyEventFKeyUp) != 0, expected[i % 4].second);
        EXPECT_EQ(sent[i].extraInfo, kInjectedEventMarker);
        // Both passes are one run: every step keeps its deadline from the run's
        // start (30 ms a step; the pass's last step has none), however late an
        // earlier step went out. The run starts a moment before its first key.
        constexpr int kDeadlineMs[] = {0, 30, 60, 90, 90, 120, 150, 180};
        EXPECT_GE(sent[i].at - sent[0].at,
                  std::chrono::milliseconds(kDeadlineMs[i]) - std::chrono::milliseconds(1));
    }
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(injector_.sent().size(), 8u);
}

// Every extended key of the picture, clicked and given a media key, acts when
// the hook reports that key: the click and the typing give the same code.
TEST_F(MacroEditorTest, EveryExtendedKeyOnThePictureActsOnceAssigned) {
    Library({});
    Open();
    std::vector<int32_t> extended;
    for (const CoordButton& key : Image().Buttons()) {
        if ((key.id & static_cast<int32_t>(kExtendedKeyFlag)) != 0) extended.push_back(key.id);
    }
    // The navigation block, the arrows, the right-hand modifiers, the Windows
    // and menu keys, Print Screen, Num Lock, and the pad's slash and Enter.
    EXPECT_EQ(extended.size(), 19u);
    for (const int32_t id : extended) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(ClickKey(id, [&](MacroRecordDlg&) {
            ShowPage(2);
            InDialog<QComboBox>("cmb_media_keys")->setCurrentIndex(0);  // Volume up
            Press("btnOK");
        }));
        ASSERT_NE(GetKeyAssignmentStore().FindByCode(id), nullptr);
        injector_.Clear();
        const auto vk = static_cast<uint32_t>(id & 0xFF);
        EXPECT_EQ(Feed({{kWmKeyDown, vk, 1, kLlkhfExtended}, {kWmKeyUp, vk, 2, kLlkhfExtended}}),
                  (std::vector<bool>{true, true}));
        const auto sent = injector_.sent();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].vk, 0xAF);
        EXPECT_EQ(sent[1].flags & kKeyEventFKeyUp, kKeyEventFKeyUp);
        // The same virtual key without the extended mark is another key.
        EXPECT_EQ(Feed({{kWmKeyDown, vk, 3}, {kWmKeyUp, vk, 4}}),
                  (std::vector<bool>{false, false}));
    }
}

TEST_F(MacroEditorTest, CapturingAnExtendedKeyTargetsThatKey) {
    Library({});
    Open();
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        ShowPage(1);
        // Right Ctrl: Ctrl's virtual key with the extended mark.
        Feed({{kWmKeyDown, 0xA3, 1, kLlkhfExtended}, {kWmKeyUp, 0xA3, 2, kLlkhfExtended}});
        EXPECT_EQ(InDialog<QLabel>("edit_single_key")->text(), QStringLiteral("CtrlRight"));
        Press("btnOK");
    }));
    const auto records = SavedRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].group, "CtrlRight");
    EXPECT_EQ(records[0].items, (std::vector<MacroStep>{Step(0x1A3, 0, 0)}));
    injector_.Clear();
    Feed({{kWmKeyDown, kKeyC, 3}});
    const auto sent = injector_.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].vk, 0xA3);
    EXPECT_EQ(sent[0].flags, kKeyEventFExtendedKey);
}

TEST_F(MacroEditorTest, PlayModeIsChosenSavedAndShownAgain) {
    Library({MacroGroup{"Macro 0", {Step(kKeyA, 0, 5, "A"), Step(kKeyA, 1, 0, "A")}}});
    Open();
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        ShowPage(0);
        ClickGroup(0);
        auto* play = InDialog<QComboBox>("cmb_macro_play");
        EXPECT_EQ(play->accessibleName(), QStringLiteral("Play"));
        EXPECT_EQ(play->count(), 4);
        EXPECT_EQ(play->currentIndex(), 0);
        play->setCurrentIndex(2);
        Press("btnOK");
    }));
    auto records = SavedRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].play, PlayMode::Held);
    EXPECT_NE(ReadFile("record.xml").find("play=\"held\""), std::string::npos);
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        EXPECT_EQ(InDialog<QComboBox>("cmb_macro_play")->currentIndex(), 2);
        InDialog<QComboBox>("cmb_macro_play")->setCurrentIndex(0);
        Press("btnOK");
    }));
    records = SavedRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].play, PlayMode::Release);
    EXPECT_EQ(ReadFile("record.xml").find("play="), std::string::npos);
}

// What the dialog shows of a key's assignment.
struct ShownAssignment {
    int page = -1;
    int groupRow = -1;
    QString repeat;
    std::vector<QStringList> steps;
    QString singleKey;
    QString listedKey;
    int media = -1;
    int function = -1;
    bool noteShown = false;
};

struct OpenOnCase {
    const char* label;
    KeyRecord record;  // for key C
    int page;
    int groupRow;           // page 0
    const char* repeat;     // page 0
    size_t stepCount;       // page 0: the steps listed
    const char* singleKey;  // page 1
    int media;              // page 2
    int function;           // page 3
    bool note;
};

TEST_F(MacroEditorTest, DialogOpensOnWhatTheKeyDoes) {
    const std::vector<MacroStep> macro1{Step(kKeyA, 0, 100, "A"), Step(kKeyA, 1, 0, "A")};
    const std::vector<MacroStep> copied{Step(kKeyB, 0, 5, "B"), Step(kKeyB, 1, 0, "B")};
    auto record = [](AssignmentType type, int32_t repeat, std::string group,
                     std::vector<MacroStep> items) {
        return KeyRecord{kKeyC, type, repeat, "C", std::move(group), std::move(items)};
    };
    const OpenOnCase cases[] = {
        {"macro of the library", record(AssignmentType::Macro, 3, "Macro 1", macro1), 0, 1, "3", 2,
         "", -1, -1, false},
        {"macro whose group is gone", record(AssignmentType::Macro, 2, "Gone", copied), 0, -1, "2",
         2, "", -1, -1, true},
        {"macro whose group changed", record(AssignmentType::Macro, 1, "Macro 0", copied), 0, -1,
         "1", 2, "", -1, -1, true},
        {"key", record(AssignmentType::Key, 0, "B", {Step(kKeyB, 0, 0)}), 1, -1, "", 0, "B", -1, -1,
         false},
        {"media key", record(AssignmentType::Media, 0, "Volume up", {Step(0xAF, 0, 0)}), 2, -1, "",
         0, "", 0, -1, false},
        {"program", record(AssignmentType::Media, 0, "Calculator", {Step(10001, 0, 0)}), 2, -1, "",
         0, "", 1, -1, false},
        {"media key no longer offered",
         record(AssignmentType::Media, 0, "Mute", {Step(0xAD, 0, 0)}), 2, -1, "", 0, "", -1, -1,
         true},
        {"combination",
         record(AssignmentType::Function, 0, "Copy",
                {Step(17, 1, 1), Step(67, 1, 11), Step(17, 0, 0), Step(67, 0, 10)}),
         3, -1, "", 0, "", -1, 0, false},
    };
    Library({MacroGroup{"Macro 0", macro1}, MacroGroup{"Macro 1", macro1}});
    Open();
    for (const OpenOnCase& c : cases) {
        SCOPED_TRACE(c.label);
        GetKeyAssignmentStore().Clear();
        GetKeyAssignmentStore().Upsert(c.record);
        ASSERT_TRUE(GetKeyAssignmentStore().Save());
        // The last opening left other settings: the dialog must not show them.
        MacroConfig& config = GetMacroStore().config;
        config.type = static_cast<AssignmentType>((static_cast<int>(c.record.type) + 1) % 4);
        config.repeat = 7;
        config.group = 0;
        config.skcode = kKeyA;
        config.media = 1;
        config.function = 1;
        const std::string before = ReadFile("record.xml");
        ShownAssignment shown;
        EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg& dialog) {
            shown.page = InDialog<QTabWidget>("tab_macro_mode_selection")->currentIndex();
            shown.groupRow = GroupRow();
            shown.repeat = InDialog<QLineEdit>("edit_macro_repeat_times")->text();
            shown.steps = StepRows();
            shown.singleKey = InDialog<QLabel>("edit_single_key")->text();
            shown.listedKey = InDialog<QComboBox>("cmb_single_keys")->currentText();
            shown.media = InDialog<QComboBox>("cmb_media_keys")->currentIndex();
            shown.function = InDialog<QComboBox>("cmb_function_keys")->currentIndex();
            shown.noteShown = !InDialog<QLabel>("text_assignment_note")->isHidden() &&
                              !InDialog<QLabel>("text_assignment_note")->text().isEmpty();
            EXPECT_TRUE(dialog.ChoiceUnchanged());
            Press("btnOK");
        }));
        EXPECT_EQ(shown.page, c.page);
        EXPECT_EQ(shown.noteShown, c.note);
        switch (c.page) {
            case 0:
                EXPECT_EQ(shown.groupRow, c.groupRow);
                EXPECT_EQ(shown.repeat, QString::fromLatin1(c.repeat));
                ASSERT_EQ(shown.steps.size(), c.stepCount);
                for (size_t i = 0; i < shown.steps.size(); ++i) {
                    EXPECT_EQ(shown.steps[i][0], QString::number(c.record.items[i].code));
                    EXPECT_EQ(shown.steps[i][3], QString::number(c.record.items[i].delay));
                }
                break;
            case 1:
                EXPECT_EQ(shown.singleKey, QString::fromLatin1(c.singleKey));
                EXPECT_EQ(shown.listedKey, QString::fromLatin1(c.singleKey));
                break;
            case 2:
                EXPECT_EQ(shown.media, c.media);
                break;
            default:
                EXPECT_EQ(shown.function, c.function);
                break;
        }
        // OK on the unchanged dialog: the assignment is as it was, to the byte.
        EXPECT_EQ(ReadFile("record.xml"), before);
        EXPECT_EQ(GetKeyAssignmentStore().records(), std::vector<KeyRecord>{c.record});
    }
}

TEST_F(MacroEditorTest, ChangingTheShownAssignmentReplacesIt) {
    const std::vector<MacroStep> copied{Step(kKeyB, 0, 5, "B"), Step(kKeyB, 1, 0, "B")};
    Library({MacroGroup{"Macro 0", {Step(kKeyA, 0, 0, "A")}}});
    GetKeyAssignmentStore().Upsert(KeyRecord{kKeyC, AssignmentType::Macro, 2, "C", "Gone", copied});
    ASSERT_TRUE(GetKeyAssignmentStore().Save());
    Open();
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg& dialog) {
        ClickGroup(0);  // the user picks a macro of the library instead
        EXPECT_FALSE(dialog.ChoiceUnchanged());
        Press("btnOK");
    }));
    EXPECT_EQ(SavedRecords(),
              (std::vector<KeyRecord>{KeyRecord{
                  kKeyC, AssignmentType::Macro, 2, "C", "Macro 0", {Step(kKeyA, 0, 0, "A")}}}));
}

struct ListedKeyCase {
    const char* listed;  // the row chosen in the key list
    int32_t code;
};

TEST_F(MacroEditorTest, KeyPageListChoosesTheTarget) {
    Library({});
    Open();
    // A key of the picture, and one that only the key table knows.
    const ListedKeyCase cases[] = {{"F5", 0x74}, {"Clear/Pad 5", 0x0C}};
    for (const ListedKeyCase& c : cases) {
        SCOPED_TRACE(c.listed);
        QString shown;
        EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
            ShowPage(1);
            auto* list = InDialog<QComboBox>("cmb_single_keys");
            const int row = list->findText(QString::fromUtf8(c.listed));
            ASSERT_GE(row, 0);
            list->setCurrentIndex(row);  // what choosing a row in the popup does
            QCoreApplication::processEvents();
            shown = InDialog<QLabel>("edit_single_key")->text();
            Press("btnOK");
        }));
        EXPECT_EQ(shown, QString::fromUtf8(c.listed));
        EXPECT_EQ(SavedRecords(),
                  (std::vector<KeyRecord>{KeyRecord{
                      kKeyC, AssignmentType::Key, 0, "C", c.listed, {Step(c.code, 0, 0)}}}));
    }
    // A captured key shows in the list too.
    QString listed;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        ShowPage(1);
        Feed({{kWmKeyDown, kKeyB, 1}, {kWmKeyUp, kKeyB, 2}});
        listed = InDialog<QComboBox>("cmb_single_keys")->currentText();
        Press("btnCancel");
    }));
    EXPECT_EQ(listed, QStringLiteral("B"));
}

TEST_F(MacroEditorTest, AssignmentsViewListsEveryAssignmentAndOpensItsKey) {
    Library({MacroGroup{"Macro 0", {Step(kKeyA, 0, 0, "A"), Step(kKeyA, 1, 0, "A")}}});
    KeyAssignmentStore& records = GetKeyAssignmentStore();
    records.Upsert(KeyRecord{kKeyA,
                             AssignmentType::Macro,
                             2,
                             "A",
                             "Macro 0",
                             {Step(kKeyA, 0, 0, "A"), Step(kKeyA, 1, 0, "A")}});
    records.Upsert(KeyRecord{kKeyB, AssignmentType::Key, 0, "B", "C", {Step(kKeyC, 0, 0)}});
    records.Upsert(
        KeyRecord{kKeyC, AssignmentType::Media, 0, "C", "Calculator", {Step(10001, 0, 0)}});
    records.Upsert(KeyRecord{0x44,
                             AssignmentType::Function,
                             0,
                             "D",
                             "Copy",
                             {Step(17, 1, 1), Step(67, 1, 11), Step(17, 0, 0), Step(67, 0, 10)}});
    ASSERT_TRUE(records.Save());
    Open();
    std::vector<QStringList> rows;
    int openedPage = -1;
    bool viewOpened = false;
    WhenModal<AssignmentsView>([&](AssignmentsView* view) {
        viewOpened = true;
        QTreeWidget* list = view->findChild<QTreeWidget*>(QStringLiteral("assignment_list"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            rows.push_back({item->text(0), item->text(1), item->text(2)});
        }
        // The key B's row opens B's dialog on its assignment.
        WhenModal<MacroRecordDlg>([&](MacroRecordDlg* dialog) {
            openedPage = dialog->findChild<QTabWidget*>(QStringLiteral("tab_macro_mode_selection"))
                             ->currentIndex();
            dialog->findChild<QAbstractButton*>(QStringLiteral("btnCancel"))->click();
        });
        list->setCurrentItem(list->topLevelItem(1));
        view->findChild<QAbstractButton*>(QStringLiteral("btn_open_assignment"))->click();
        view->findChild<QAbstractButton*>(QStringLiteral("btn_close_assignments"))->click();
    });
    // Reached from the main window's menu, as the user does.
    QMenu* menu = window_->ShowMoreMenu();
    ASSERT_NE(menu, nullptr);
    QAction* entry = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->data().toInt() == kCommandAssignments) entry = action;
    }
    ASSERT_NE(entry, nullptr);
    menu->close();
    entry->trigger();
    ASSERT_TRUE(
        PumpUntil([&] { return viewOpened && QApplication::activeModalWidget() == nullptr; }));
    const std::vector<QStringList> expected{
        {"A", "Macro", QString::fromUtf8("Plays “Macro 0” 2 times (2 steps)")},
        {"B", "Key", "Sends C"},
        {"C", "Program", "Starts Calculator (calc -x)"},
        {"D", "Key combination", "Sends Copy: Ctrl + C"},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(openedPage, 1);
}

TEST_F(MacroEditorTest, DeletingAGroupAKeyCameFromNamesTheKey) {
    Library({MacroGroup{"Macro 0", {Step(kKeyA, 0, 0, "A")}}});
    GetKeyAssignmentStore().Upsert(
        KeyRecord{kKeyA, AssignmentType::Macro, 1, "A", "Macro 0", {Step(kKeyA, 0, 0, "A")}});
    ASSERT_TRUE(GetKeyAssignmentStore().Save());
    const std::string records = ReadFile("record.xml");
    Open();
    QString asked;
    size_t afterCancel = 0;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        ShowPage(0);
        ClickGroup(0);
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            asked = box->text();
            box->button(QMessageBox::Cancel)->click();
        });
        Press("groupDel");
        afterCancel = GetMacroStore().groups().size();
        WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
        Press("groupDel");
        Press("btnCancel");
    }));
    EXPECT_TRUE(asked.contains(QStringLiteral("A"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("Macro 0"))) << asked.toStdString();
    EXPECT_EQ(afterCancel, 1u);
    EXPECT_TRUE(GetMacroStore().groups().empty());
    // The key keeps its copy.
    EXPECT_EQ(ReadFile("record.xml"), records);
}

struct FieldCase {
    const char* field;
    const char* typed;
    const char* shown;
    bool refused;
};

TEST_F(MacroEditorTest, NumberFieldsTakeOnlyWhatTheyCanStore) {
    Library({});
    Open();
    const FieldCase cases[] = {
        {"edit_macro_repeat_times", "12", "12", false},
        {"edit_macro_repeat_times", "12abc", "12", true},
        {"edit_macro_repeat_times", "99999", "9999", true},
        {"edit_macro_repeat_times", "3-", "3", true},
        {"edit_macro_delay_time", "2147483647", "2147483647", false},
        {"edit_macro_delay_time", "2147483648", "214748364", true},
        {"edit_macro_delay_time", "13e", "13", true},
    };
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        Press("chk_macro_fixed_delay");
        for (const FieldCase& c : cases) {
            SCOPED_TRACE(std::string(c.field) + " " + c.typed);
            Type(c.field, QString::fromLatin1(c.typed));
            EXPECT_EQ(InDialog<QLineEdit>(c.field)->text(), QString::fromLatin1(c.shown));
            EXPECT_EQ(!InDialog<QLabel>("text_input_refused")->text().isEmpty(), c.refused);
            const int32_t stored = std::string_view(c.field) == "edit_macro_repeat_times"
                                       ? GetMacroStore().config.repeat
                                       : GetMacroStore().config.delay;
            EXPECT_EQ(QString::number(stored), QString::fromLatin1(c.shown));
        }
        Press("btnCancel");
    }));
}

TEST_F(MacroEditorTest, DemoTypingRecordsAMacroCapturesAKeyAndShowsWhatWasSent) {
    Library({MacroGroup{"Macro 0", {}}});
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    DemoPanel demo(keyboard_, out, nullptr, DemoInput{&TestHook(), &injector_, &launcher_});
    demo.show();
    Open();
    sleep_.Release();  // the worker plays steps once past its start-up delay
    auto demoClick = [&](const char* name) {
        auto* button = demo.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    std::vector<QStringList> recorded;
    QString captured;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        Press("chk_macro_no_delay");
        ClickGroup(0);
        Press("chk_macro_record");
        demo.findChild<QLineEdit*>(QStringLiteral("demo_type_text"))->setText(QStringLiteral("ab"));
        demoClick("demo_type");
        recorded = StepRows();
        Press("chk_macro_record");
        ShowPage(1);
        demoClick("demo_key_B");
        captured = InDialog<QLabel>("edit_single_key")->text();
        Press("btnOK");
    }));
    const std::vector<QStringList> expected{{"65", "A", "key down", "0"},
                                            {"65", "A", "key up", "0"},
                                            {"66", "B", "key down", "0"},
                                            {"66", "B", "key up", "0"}};
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(captured, QStringLiteral("B"));
    // The key C now sends B: the demo's own key C tries it.
    injector_.Clear();
    demoClick("demo_key_C");
    demo.ShowNewOutput();
    auto* output = demo.findChild<QListWidget*>(QStringLiteral("demo_injected"));
    ASSERT_NE(output, nullptr);
    QStringList lines;
    for (int i = 0; i < output->count(); ++i) lines << output->item(i)->text();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("B down"), QStringLiteral("B up")}));
    std::fclose(out);
}

TEST_F(MacroEditorTest, OwnProgramIsAddedAssignedKeptAndRemoved) {
    Library({});
    const std::filesystem::path program = StoreFile("editor.sh");
    WriteFile("editor.sh", "#!/bin/sh\n");
    Open();
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        ShowPage(2);
        EXPECT_FALSE(InDialog<QAbstractButton>("btn_remove_program")->isEnabled());
        WhenModal<ProgramEntryDlg>([&](ProgramEntryDlg* ask) {
            AnswerNextFileDialog(program);
            // Returns once the file dialog was answered.
            ask->findChild<QAbstractButton*>(QStringLiteral("btn_browse_program"))->click();
            ask->findChild<QLineEdit*>(QStringLiteral("edit_program_arguments"))
                ->setText(QStringLiteral("--new"));
            ask->findChild<QAbstractButton*>(QStringLiteral("btn_program_ok"))->click();
        });
        Press("btn_add_program");
        auto* media = InDialog<QComboBox>("cmb_media_keys");
        EXPECT_EQ(media->count(), 3);  // after the two of the settings file
        EXPECT_EQ(media->currentIndex(), 2);
        EXPECT_EQ(media->currentText(), QStringLiteral("editor"));
        EXPECT_TRUE(InDialog<QAbstractButton>("btn_remove_program")->isEnabled());
        Press("btnOK");
    }));
    ASSERT_EQ(GetOwnKeyStore().programs().size(), 1u);
    const FunKeyEntry added = GetOwnKeyStore().programs()[0];
    EXPECT_EQ(added.path, program.string());
    EXPECT_EQ(added.argm, "--new");
    EXPECT_GE(added.code, kFirstOwnProgramCode);
    EXPECT_EQ(SavedRecords(),
              (std::vector<KeyRecord>{KeyRecord{kKeyC,
                                                AssignmentType::Media,
                                                0,
                                                "C",
                                                "editor",
                                                {Step(static_cast<int32_t>(added.code), 0, 0)}}}));
    // A restart: the own entries come from their file, and the key starts it.
    CloseWindow();
    GetOwnKeyStore() = OwnKeyStore();
    ASSERT_TRUE(GetOwnKeyStore().Load(StoreFile("ownkeys.xml")));
    Open();
    Feed({{kWmKeyDown, kKeyC, 1}, {kWmKeyUp, kKeyC, 2}});
    EXPECT_EQ(launcher_.started(),
              (std::vector<SimProgramLauncher::Started>{{program.string(), "--new"}}));
    // Removed from the dialog, after the user heard which key starts it.
    QString asked;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        EXPECT_EQ(InDialog<QComboBox>("cmb_media_keys")->currentIndex(), 2);
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            asked = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        Press("btn_remove_program");
        EXPECT_EQ(InDialog<QComboBox>("cmb_media_keys")->count(), 2);
        Press("btnCancel");
    }));
    EXPECT_TRUE(asked.contains(QStringLiteral("keys C "))) << asked.toStdString();
    EXPECT_TRUE(GetOwnKeyStore().programs().empty());
    OwnKeyStore reloaded;
    ASSERT_TRUE(reloaded.Load(StoreFile("ownkeys.xml")));
    EXPECT_TRUE(reloaded.programs().empty());
}

TEST_F(MacroEditorTest, OwnCombinationIsChosenAndPressedThenAssigned) {
    Library({});
    Open();
    std::vector<bool> swallowed;
    EXPECT_TRUE(ClickKey(kKeyC, [&](MacroRecordDlg&) {
        ShowPage(3);
        WhenModal<CombinationEntryDlg>([&](CombinationEntryDlg* ask) {
            ask->findChild<QLineEdit*>(QStringLiteral("edit_combination_name"))
                ->setText(QStringLiteral("Undo"));
            auto* keys = ask->findChild<QComboBox*>(QStringLiteral("cmb_combination_key"));
            keys->setCurrentIndex(keys->findText(QStringLiteral("CtrlLeft")));
            ask->findChild<QAbstractButton*>(QStringLiteral("btn_add_combination_key"))->click();
            // The second key pressed on the keyboard.
            ask->findChild<QAbstractButton*>(QStringLiteral("btn_capture_combination"))->click();
            QCoreApplication::processEvents();
            swallowed = Feed({{kWmKeyDown, 0x5A, 1}, {kWmKeyDown, 0x5A, 2}, {kWmKeyUp, 0x5A, 3}});
            ask->findChild<QAbstractButton*>(QStringLiteral("btn_capture_combination"))->click();
            EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("text_combination_keys"))->text(),
                      QStringLiteral("CtrlLeft + Z"));
            ask->findChild<QAbstractButton*>(QStringLiteral("btn_combination_ok"))->click();
        });
        Press("btn_add_combination");
        EXPECT_EQ(InDialog<QComboBox>("cmb_function_keys")->currentText(), QStringLiteral("Undo"));
        Press("btnOK");
    }));
    EXPECT_EQ(swallowed, std::vector<bool>(3, true));
    EXPECT_EQ(SavedRecords(),
              (std::vector<KeyRecord>{KeyRecord{
                  kKeyC,
                  AssignmentType::Function,
                  0,
                  "C",
                  "Undo",
                  {Step(0xA2, 1, 1), Step(0x5A, 1, 11), Step(0xA2, 0, 0), Step(0x5A, 0, 10)}}}));
    OwnKeyStore reloaded;
    ASSERT_TRUE(reloaded.Load(StoreFile("ownkeys.xml")));
    EXPECT_EQ(reloaded.combinations(),
              (std::vector<CombKeyEntry>{CombKeyEntry{"Undo", {{0xA2, 0}, {0x5A, 10}}}}));
}

}  // namespace
}  // namespace keydeck
