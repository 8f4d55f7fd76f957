#include "ui/macro_editor/macro_record_dlg.h"

#include "ui/macro_editor/macro_group_file.h"

#include <algorithm>
#include <limits>
#include <set>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QValidator>
#include <QWindow>

#include "input/key_decision.h"
#include "stores/app_settings.h"
#include "stores/key_names.h"
#include "stores/macro_store.h"
#include "stores/own_key_store.h"
#include "stores/profile_library.h"
#include "ui/framework/layout_builder.h"
#include "ui/framework/message_box.h"
#include "ui/framework/translator.h"
#include "ui/framework/widget_lookup.h"
#include "ui/macro_editor/key_display_name.h"
#include "ui/macro_editor/own_entry_dialogs.h"
#include "ui/widgets/coord_button_image.h"
#include "ui/widgets/edit_ex.h"

namespace keydeck {

namespace {

constexpr int kIdRealDelay = 65586;
constexpr int kIdFixedDelay = 65587;
constexpr int kIdNoDelay = 65588;

enum Page { kPageMacro = 0, kPageKey = 1, kPageMedia = 2, kPageFunction = 3 };

// Every repeat is queued as a copy of the steps: the count stays where a
// held-down key cannot fill the memory with them.
constexpr int32_t kMaxRepeat = 9999;
constexpr int32_t kMaxDelay = std::numeric_limits<int32_t>::max();

// Plain decimal digits up to `max`; an empty field is allowed while typing.
class WholeNumberValidator final : public QValidator {
public:
    WholeNumberValidator(int32_t max, QObject* parent) : QValidator(parent), max_(max) {}
    State validate(QString& input, int&) const override {
        if (input.isEmpty()) return Intermediate;
        for (const QChar c : input) {
            if (c < u'0' || c > u'9') return Invalid;
        }
        bool ok = false;
        const qlonglong value = input.toLongLong(&ok);
        return ok && value <= max_ ? Acceptable : Invalid;
    }

private:
    int32_t max_;
};

// In-place editors named as the layout's row templates, so that they are
// found (and read by assistive technology) as the rows' own windows.
class NamedEditorDelegate final : public QStyledItemDelegate {
public:
    NamedEditorDelegate(QString name, bool ex, QObject* parent)
        : QStyledItemDelegate(parent), name_(std::move(name)), ex_(ex) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        QLineEdit* edit = ex_ ? new SEditEx(parent) : new QLineEdit(parent);  // parent-owned
        edit->setObjectName(name_);
        edit->setAccessibleName(name_);
        return edit;
    }

private:
    QString name_;
    bool ex_;
};

}  // namespace

MacroRecordDlg::MacroRecordDlg(MacroStore& store, const CoordButtonImage& keyboardImage,
                               const std::map<int32_t, QString>& targetKeys, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      store_(store),
      keyboardImage_(keyboardImage),
      targetKeys_(targetKeys),
      groups_(store),
      steps_(store) {
    setObjectName(QStringLiteral("MacroRecordDlg"));
    // Modal to the main window only: the demo's keyboard window, which types
    // into the recorder, stays usable.
    setWindowModality(Qt::WindowModal);
}

MacroRecordDlg::~MacroRecordDlg() {
    // The adapters go before the views that show them.
    if (stepList_ != nullptr) stepList_->setModel(nullptr);
    if (groupList_ != nullptr) groupList_->setModel(nullptr);
}

bool MacroRecordDlg::Create(const LayoutBuilder& layouts) {
    root_ = layouts.BuildInto(u"LAYOUT:macro", *this);
    if (root_ == nullptr) return false;
    if (!LookUpWidgets()) return false;
    ShowStoredSettings();
    // The keyboard starts at the page tabs, the first choice the dialog asks for.
    tabs_->tabBar()->setFocus(Qt::OtherFocusReason);
    // Frameless: the dialog moves by its own title bar.
    if (QWidget* title = root_->findChild<QWidget*>(QStringLiteral("title"))) {
        title->installEventFilter(this);
    }
    return true;
}

bool MacroRecordDlg::LookUpWidgets() {
    tabs_ = FindWidgetAs<QTabWidget>(root_, u"tab_macro_mode_selection", u"tabctrl2");
    groupList_ = FindWidgetAs<QListView>(root_, u"macro_group", u"listview");
    stepList_ = FindWidgetAs<QTreeView>(root_, u"key_info", u"mclistview");
    recordBox_ = FindWidgetAs<QCheckBox>(root_, u"chk_macro_record", u"checkex");
    delayModes_ = {FindWidgetAs<QRadioButton>(root_, kIdRealDelay, u"radio"),
                   FindWidgetAs<QRadioButton>(root_, kIdFixedDelay, u"radio"),
                   FindWidgetAs<QRadioButton>(root_, kIdNoDelay, u"radio")};
    delayEdit_ = FindWidgetAs<QLineEdit>(root_, u"edit_macro_delay_time", u"edit");
    repeatEdit_ = FindWidgetAs<QLineEdit>(root_, u"edit_macro_repeat_times", u"edit");
    singleRecordBox_ = FindWidgetAs<QCheckBox>(root_, u"chk_single_record", u"checkex");
    singleKey_ = FindWidgetAs<QLabel>(root_, u"edit_single_key", u"text");
    mediaKeys_ = FindWidgetAs<QComboBox>(root_, u"cmb_media_keys", u"combobox");
    functionKeys_ = FindWidgetAs<QComboBox>(root_, u"cmb_function_keys", u"combobox");
    profileList_ = FindWidgetAs<QComboBox>(root_, u"cmb_profiles", u"combobox");
    recordingKeys_ = FindWidgetAs<QLabel>(root_, u"text_recording_keys", u"text");
    playModes_ = FindWidgetAs<QComboBox>(root_, u"cmb_macro_play", u"combobox");
    assignmentNote_ = FindWidgetAs<QLabel>(root_, u"text_assignment_note", u"text");
    singleKeys_ = FindWidgetAs<QComboBox>(root_, u"cmb_single_keys", u"combobox");
    inputRefused_ = FindWidgetAs<QLabel>(root_, u"text_input_refused", u"text");
    removeProgram_ = FindWidgetAs<QPushButton>(root_, u"btn_remove_program", u"button");
    removeCombination_ = FindWidgetAs<QPushButton>(root_, u"btn_remove_combination", u"button");
    bool found = tabs_ && groupList_ && stepList_ && recordBox_ && delayEdit_ && repeatEdit_ &&
                 singleRecordBox_ && singleKey_ && mediaKeys_ && functionKeys_ && recordingKeys_ &&
                 playModes_ && assignmentNote_ && singleKeys_ && inputRefused_ && removeProgram_ &&
                 removeCombination_;
    for (QRadioButton* radio : delayModes_) found = found && radio != nullptr;
    for (const char16_t* name : {u"groupAdd", u"groupDel", u"item_up", u"item_down", u"item_delete",
                                 u"item_clear", u"btnOK", u"btnCancel", u"btnDelete", u"btnMin",
                                 u"btnRestore", u"btn_add_program", u"btn_add_combination"}) {
        found = FindWidget(root_, QStringView(name), u"button") != nullptr && found;
    }
    return found;
}

void MacroRecordDlg::ShowStoredSettings() {
    MacroConfig& config = store_.config;
    // The key's assignment first: the steps below show it as the settings.
    bool ownSteps = false;
    const bool showsAssignment = TakeAssignment(&ownSteps);
    // 1. The lists and their adapters.
    stepList_->setModel(&steps_);
    stepList_->setItemDelegateForColumn(
        KeyAndDelayAdapter::kDelayColumn,
        new NamedEditorDelegate(QStringLiteral("key_delay"), true, stepList_));
    stepList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    stepList_->setSelectionMode(QAbstractItemView::SingleSelection);
    stepList_->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed);
    stepList_->setSortingEnabled(false);  // a header click only marks
    QHeaderView* header = stepList_->header();
    // Four short columns share the list's width.
    header->setMinimumSectionSize(40);
    header->setSectionResizeMode(QHeaderView::Stretch);
    stepList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    groupList_->setModel(&groups_);
    groupList_->setItemDelegate(
        new NamedEditorDelegate(QStringLiteral("group_name"), false, groupList_));
    groupList_->setSelectionMode(QAbstractItemView::SingleSelection);
    groupList_->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed);
    groups_.SetListener(this);
    connect(groupList_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { groups_.OnRowClicked(index.row()); });
    // A keyboard user moves through the groups without clicking.
    connect(groupList_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!selectingGroup_ && current.isValid()) groups_.OnRowClicked(current.row());
            });

    // 2. The stored group, or the first.
    const auto groupCount = static_cast<int32_t>(store_.groups().size());
    if (config.group < 0 || config.group >= groupCount) config.group = 0;
    if (config.group < groupCount) SelectGroupRow(config.group);
    steps_.SetGroup(config.group < groupCount ? config.group : -1);
    if (ownSteps) {
        // The macro it came from is gone or changed: the key plays its copy.
        SelectGroupRow(-1);
        steps_.ShowSteps(assigned_->items);
    }

    // 3.
    previousEventTime_.reset();

    // 4. The keys the assignment is for, in code order.
    QStringList names;
    for (const auto& [code, name] : targetKeys_) names << name;
    recordingKeys_->setText(names.join(u','));

    // 5.
    if (config.mode >= 3) {
        config.mode = 0;
        store_.Save();
    }

    // 6. The radio group keeps exactly one checked.
    for (QRadioButton* radio : delayModes_) radio->setChecked(false);
    if (config.mode >= 0 && config.mode < 3) {
        delayModes_[static_cast<size_t>(config.mode)]->setChecked(true);
    }

    // 7.
    CoordButton key;
    if (config.skcode != 0 && keyboardImage_.GetButton(config.skcode, &key)) {
        singleKey_->setText(key.name);
    } else if (config.skcode == 0) {
        singleKey_->setText(QString());
    }

    // In the order of PlayMode.
    for (const char* mode : {"On release", "On press", "While held", "Toggle"}) {
        playModes_->addItem(Tr(QString::fromLatin1(mode)));
    }
    playModes_->setCurrentIndex(static_cast<int>(initialPlay_));

    // 8.
    for (const FunKeyEntry& entry : GetAppSettings().funKeys) {
        mediaKeys_->addItem(Tr(QString::fromStdString(entry.name)));
    }
    for (const CombKeyEntry& entry : GetAppSettings().combKeys) {
        functionKeys_->addItem(Tr(QString::fromStdString(entry.name)));
    }
    // The user's own entries follow, named as the user named them.
    for (const FunKeyEntry& entry : GetOwnKeyStore().programs()) {
        mediaKeys_->addItem(QString::fromStdString(entry.name));
    }
    for (const CombKeyEntry& entry : GetOwnKeyStore().combinations()) {
        functionKeys_->addItem(QString::fromStdString(entry.name));
    }
    for (const auto& [code, name] : ChoosableKeys()) singleKeys_->addItem(name, code);
    FillProfileList();
    // A key that switches profiles opens on that page with its profile chosen.
    if (assigned_ && assigned_->type == AssignmentType::SwitchProfile) {
        config.type = AssignmentType::SwitchProfile;
    }

    // 10. and 11. come before the subscriptions: the dialog showing the
    // store is no change of it.
    tabs_->setCurrentIndex(static_cast<int>(config.type));
    ShowDelay();
    repeatEdit_->setText(QString::number(config.repeat));
    recordBox_->setChecked(false);
    functionKeys_->setCurrentIndex(config.function);
    mediaKeys_->setCurrentIndex(config.media);
    singleRecordBox_->setChecked(false);
    ShowSingleKeyChoice();
    UpdateOwnEntryButtons();
    SetUpNumberFields();
    assignmentNote_->setVisible(false);
    if (showsAssignment) ShowAssignmentNote();
    openedChoice_ = CurrentChoice();

    // 9.
    new EventHub(root_, [this](const WidgetEvent& e) { OnEvent(e); });  // child of root_
}

void MacroRecordDlg::ShowDelay() {
    const MacroConfig& config = store_.config;
    const QSignalBlocker blocker(delayEdit_);
    delayEdit_->setText(QString::number(config.mode == 2 ? 0 : config.delay));
    delayEdit_->setEnabled(config.mode == 1);
}

MacroEditorHookState MacroRecordDlg::HookState() const {
    MacroEditorHookState state;
    state.open = true;
    state.storeRecording = store_.config.recording;
    state.storeType = store_.config.type;
    state.page = tabs_ != nullptr ? tabs_->currentIndex() : 0;
    state.recordBoxChecked = recordBox_ != nullptr && recordBox_->isChecked();
    state.capturingKeys = combination_ != nullptr && combination_->capturing();
    return state;
}

void MacroRecordDlg::NotifyHookState() {
    if (hookStateChanged_) hookStateChanged_();
}

void MacroRecordDlg::OnEvent(const WidgetEvent& event) {
    switch (event.kind) {
        case WidgetEventKind::kClick:
            OnClick(event);
            break;
        case WidgetEventKind::kTextChanged:
            OnTextChanged(event);
            break;
        case WidgetEventKind::kTabChanged:
            if (event.sender == tabs_) OnPageChanged(event.value);
            break;
        case WidgetEventKind::kSelChanged:
            if (event.sender == mediaKeys_) {
                store_.config.media = event.value;
                store_.Save();
                UpdateOwnEntryButtons();
            } else if (event.sender == functionKeys_) {
                store_.config.function = event.value;
                store_.Save();
                UpdateOwnEntryButtons();
            } else if (event.sender == singleKeys_) {
                OnSingleKeyChosen(event.value);
            }
            break;
        default:
            break;
    }
}

void MacroRecordDlg::OnClick(const WidgetEvent& event) {
    const QString& name = event.name;
    if (name == u"btnRestore") {
        showNormal();
    } else if (name == u"btnMin") {
        showMinimized();
    } else if (name == u"btnOK") {
        if (!targetKeys_.empty() && tabs_->currentIndex() < kPageFunction) {
            store_.config.group = SelectedGroupRow();
        }
        done(kMacroResultOk);
    } else if (name == u"btnDelete") {
        done(kMacroResultDelete);
    } else if (name == u"btnCancel") {
        done(kMacroResultCancel);
    } else if (name == u"groupAdd") {
        OnGroupAdd();
    } else if (name == u"groupDel") {
        OnGroupDel();
    } else if (name == u"item_up" || name == u"item_down" || name == u"item_delete" ||
               name == u"item_clear") {
        OnStepButton(name);
    } else if (name == u"groupExport") {
        // Asked for a file only when there is something to write.
        const QString path = SelectedGroupRow() >= 0 ? AskGroupFile(true) : QString();
        if (!path.isEmpty() || SelectedGroupRow() < 0) ExportGroup(path);
    } else if (name == u"groupImport") {
        const QString path = AskGroupFile(false);
        if (!path.isEmpty()) ImportGroup(path);
    } else if (name == u"btn_add_program") {
        OnAddProgram();
    } else if (name == u"btn_remove_program") {
        OnRemoveProgram();
    } else if (name == u"btn_add_combination") {
        OnAddCombination();
    } else if (name == u"btn_remove_combination") {
        OnRemoveCombination();
    } else if (name == u"chk_macro_record") {
        OnRecordBoxClicked();
    } else if (event.id == kIdRealDelay) {
        OnDelayModeChanged(0);
    } else if (event.id == kIdFixedDelay) {
        OnDelayModeChanged(1);
    } else if (event.id == kIdNoDelay) {
        OnDelayModeChanged(2);
    }
}

void MacroRecordDlg::OnRecordBoxClicked() {
    if (SelectedGroupRow() < 0) {
        recordBox_->setChecked(false);
    } else {
        // Fixed texts: the record box shows them in every language.
        recordBox_->setText(recordBox_->isChecked() ? QStringLiteral("Stop record")
                                                    : QStringLiteral("Start record"));
    }
    store_.config.recording = recordBox_->isChecked();
    NotifyHookState();
}

void MacroRecordDlg::OnDelayModeChanged(int32_t mode) {
    store_.config.mode = mode;
    ShowDelay();
    store_.Save();
}

void MacroRecordDlg::OnTextChanged(const WidgetEvent& event) {
    if (event.sender == repeatEdit_) {
        store_.config.repeat = ReadDecimal(repeatEdit_->text()).value_or(0);
        store_.Save();
    } else if (event.sender == delayEdit_ && store_.config.mode == 1) {
        store_.config.delay = ReadDecimal(delayEdit_->text()).value_or(0);
        store_.Save();
    }
}

void MacroRecordDlg::OnPageChanged(int page) {
    store_.config.type = static_cast<AssignmentType>(page);
    store_.Save();
    NotifyHookState();
}

void MacroRecordDlg::OnMacroGroupClicked(int32_t row, QString) {
    const int32_t index = row < 0 ? store_.config.group : row;
    steps_.SetGroup(store_.GetGroup(index) != nullptr ? index : -1);
    store_.config.group = SelectedGroupRow();
}

void MacroRecordDlg::OnGroupAdd() {
    store_.AddGroup();
    RefreshGroups();
    // Opening makes the group 0 even in an empty library: a first group is
    // selected when no row is, or it could not be recorded into.
    if ((store_.config.group < 0 || SelectedGroupRow() < 0) && groups_.rowCount() > 0) {
        store_.config.group = 0;
        SelectGroupRow(0);
    }
}

void MacroRecordDlg::OnGroupDel() {
    const int32_t row = SelectedGroupRow();
    if (row >= 0 && !ConfirmGroupDelete(row)) return;
    if (row >= 0) store_.DeleteGroup(row);
    RefreshGroups();
    store_.config.group = SelectedGroupRow();
    steps_.SetGroup(store_.config.group);
}

void MacroRecordDlg::OnStepButton(const QString& name) {
    const int32_t row = SelectedStepRow();
    if (name == u"item_up") {
        if (row > 0 && steps_.MoveStepUp(row)) SelectStepRow(row - 1);
    } else if (name == u"item_down") {
        if (row >= 0 && row < steps_.StepCount() && steps_.MoveStepDown(row)) {
            SelectStepRow(row + 1);
        }
    } else if (name == u"item_delete") {
        steps_.DeleteStep(row);
        SelectStepRow(row < steps_.StepCount() ? row : -1);
    } else {
        steps_.ClearSteps();
    }
    store_.config.group = SelectedGroupRow();
}

QString MacroRecordDlg::AskGroupFile(bool save) {
    QFileDialog dialog(this, Tr(save ? QStringLiteral("Export macro group")
                                     : QStringLiteral("Import macro group")));
    dialog.setObjectName(QStringLiteral("macroGroupFile"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(Tr(QStringLiteral("Macro group")) + QStringLiteral(" (*.xml)"));
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (save) {
        if (const MacroGroup* group = steps_.Group())
            dialog.selectFile(QString::fromStdString(group->name));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

bool MacroRecordDlg::ExportGroup(const QString& path) {
    const MacroGroup* group = store_.GetGroup(SelectedGroupRow());
    if (SelectedGroupRow() < 0 || group == nullptr) {
        ShowWarning(this, Tr(QStringLiteral("Select the macro group to export first.")));
        return false;
    }
    if (!WriteMacroGroupFile(std::filesystem::path(path.toStdU16String()), *group)) {
        ShowWarning(this, Tr(QStringLiteral("The macro group could not be written to %1."))
                              .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

bool MacroRecordDlg::ImportGroup(const QString& path) {
    std::optional<MacroGroup> group =
        ReadMacroGroupFile(std::filesystem::path(path.toStdU16String()));
    if (!group) {
        ShowWarning(this, Tr(QStringLiteral("%1 is not a macro group file. Nothing was imported."))
                              .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // The store appends only empty macros: one is added and filled, keeping
    // the file's name unless a macro has it already.
    const std::string name = FreeGroupName(store_, group->name);
    store_.AddGroup();
    const auto row = static_cast<int32_t>(store_.groups().size()) - 1;
    MacroGroup* added = store_.GetGroup(row);
    if (added == nullptr) return false;
    added->name = name;
    added->steps = std::move(group->steps);
    store_.Save();
    RefreshGroups();
    SelectGroupRow(row);
    OnMacroGroupClicked(row, QString::fromStdString(name));
    return true;
}

bool MacroRecordDlg::OnHookEvent(uint32_t message, const KeyboardHookEvent& event) {
    if (combination_ != nullptr && combination_->capturing()) {
        if (IsKeyDownMessage(message))
            combination_->AddKey(static_cast<int32_t>(event.vkCode & 0xFF));
        return true;
    }
    switch (tabs_ != nullptr ? tabs_->currentIndex() : -1) {
        case kPageMacro:
            if (!recordBox_->isChecked()) return false;
            RecordStep(message, event);
            return true;
        case kPageKey:
            if (!IsKeyDownMessage(message)) return false;
            CaptureSingleKey(event);
            ShowSingleKeyChoice();
            return true;
        default:
            return false;
    }
}

void MacroRecordDlg::RecordStep(uint32_t message, const KeyboardHookEvent& event) {
    const bool down = IsKeyDownMessage(message);
    if (!down && !IsKeyUpMessage(message)) return;
    // A release whose press came before the recording.
    if (!down && steps_.StepCount() == 0) return;
    const int32_t code = static_cast<int32_t>(event.vkCode & 0xFF);
    if (steps_.Group() == nullptr || code == 0) return;
    if (steps_.StepCount() > 0) {
        switch (store_.config.mode) {
            case 0:
                // Gaps come from the events' own stamps, so a busy window does
                // not stretch them. Before the first event since opening there
                // is no gap to measure: the step keeps its delay.
                if (previousEventTime_) {
                    // Unsigned difference: the stamp counter may wrap.
                    const auto gap = static_cast<int32_t>(event.time - *previousEventTime_);
                    steps_.SetLastDelay(std::max(gap, 0));
                }
                break;
            case 1:
                steps_.SetLastDelay(store_.config.delay);
                break;
            default:
                steps_.SetLastDelay(0);
                break;
        }
    }
    const auto name =
        LookupKeyName(static_cast<uint32_t>(code), (event.flags & kLlkhfExtended) != 0);
    steps_.AddStep(code, name ? std::string(*name) : std::string(), down ? 0 : 1, 0);
    previousEventTime_ = event.time;
    stepList_->scrollToBottom();
}

void MacroRecordDlg::CaptureSingleKey(const KeyboardHookEvent& event) {
    // The key code, as the picture's ids and the hook's lookups use it: an
    // extended key is a key of its own (Pad Enter is not Enter).
    const auto code =
        static_cast<int32_t>(MakeKeyCode(event.vkCode, (event.flags & kLlkhfExtended) != 0));
    store_.config.skcode = code;
    CoordButton key;
    if (event.vkCode != 0 && keyboardImage_.GetButton(code, &key)) {
        singleKey_->setText(key.name);
    }
}

void MacroRecordDlg::FillProfileList() {
    if (profileList_ == nullptr) return;
    profileList_->clear();
    profileList_->addItem(Tr(QStringLiteral("Next profile")),
                          QString::fromStdString(std::string(kNextProfile)));
    for (const std::string& name : profiles_) {
        profileList_->addItem(
            name == kDefaultProfile ? Tr(QStringLiteral("Default")) : QString::fromStdString(name),
            QString::fromStdString(name));
    }
    if (!assigned_ || assigned_->type != AssignmentType::SwitchProfile) return;
    int row = profileList_->findData(QString::fromStdString(assigned_->group));
    // A profile gone since: kept as the choice, so OK changes nothing unasked.
    if (row < 0 && !assigned_->group.empty()) {
        profileList_->addItem(QString::fromStdString(assigned_->group),
                              QString::fromStdString(assigned_->group));
        row = profileList_->count() - 1;
    }
    profileList_->setCurrentIndex(std::max(row, 0));
}

std::string MacroRecordDlg::ProfileChoice() const {
    if (profileList_ == nullptr || profileList_->currentIndex() < 0) return {};
    return profileList_->currentData().toString().toStdString();
}

PlayMode MacroRecordDlg::PlayModeChoice() const {
    const int index = playModes_ != nullptr ? playModes_->currentIndex() : 0;
    return index > 0 && index <= static_cast<int>(PlayMode::Toggle) ? static_cast<PlayMode>(index)
                                                                    : PlayMode::Release;
}

int32_t MacroRecordDlg::SelectedGroupRow() const {
    const QModelIndexList rows = groupList_->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void MacroRecordDlg::SelectGroupRow(int32_t row) {
    selectingGroup_ = true;
    QItemSelectionModel* selection = groupList_->selectionModel();
    if (row >= 0 && row < groups_.rowCount()) {
        selection->setCurrentIndex(groups_.index(row), QItemSelectionModel::ClearAndSelect);
    } else {
        selection->clear();
    }
    selectingGroup_ = false;
}

int32_t MacroRecordDlg::SelectedStepRow() const {
    const QModelIndexList rows = stepList_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void MacroRecordDlg::SelectStepRow(int32_t row) {
    QItemSelectionModel* selection = stepList_->selectionModel();
    if (row >= 0 && row < steps_.rowCount()) {
        selection->setCurrentIndex(steps_.index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        selection->clear();
    }
}

void MacroRecordDlg::RefreshGroups() {
    // A refreshed list keeps its row while the row exists.
    const int32_t row = SelectedGroupRow();
    groups_.Refresh();
    SelectGroupRow(row);
}

bool MacroRecordDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle() != nullptr) {
        windowHandle()->startSystemMove();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void MacroRecordDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    steps_.Retranslate();
    // The entries' names are interface texts too; the rows and the choice stay.
    const auto& funKeys = GetAppSettings().funKeys;
    for (int i = 0;
         mediaKeys_ != nullptr && i < mediaKeys_->count() && i < static_cast<int>(funKeys.size());
         ++i) {
        mediaKeys_->setItemText(
            i, Tr(QString::fromStdString(funKeys[static_cast<std::size_t>(i)].name)));
    }
    const auto& combKeys = GetAppSettings().combKeys;
    for (int i = 0; functionKeys_ != nullptr && i < functionKeys_->count() &&
                    i < static_cast<int>(combKeys.size());
         ++i) {
        functionKeys_->setItemText(
            i, Tr(QString::fromStdString(combKeys[static_cast<std::size_t>(i)].name)));
    }
}

bool MacroRecordDlg::TakeAssignment(bool* ownSteps) {
    *ownSteps = false;
    if (!assigned_) return false;
    const OfferedKeys offered = MakeOfferedKeys(GetAppSettings(), GetOwnKeyStore());
    if (!ChoiceForRecord(*assigned_, store_, offered, &assignmentChoice_)) return false;
    const AssignmentChoice& choice = assignmentChoice_;
    MacroConfig& config = store_.config;
    config.type = choice.type;
    switch (choice.type) {
        case AssignmentType::Macro:
            config.repeat = choice.repeat;
            if (choice.group >= 0) {
                config.group = choice.group;
            } else {
                *ownSteps = true;
            }
            break;
        case AssignmentType::Key:
            config.skcode = choice.skcode;
            break;
        case AssignmentType::Media:
            // No row when the entry is gone: OK then cannot swap another in.
            config.media = choice.media;
            break;
        case AssignmentType::Function:
            config.function = choice.function;
            break;
        case AssignmentType::SwitchProfile:
            break;
    }
    return true;
}

void MacroRecordDlg::ShowAssignmentNote() {
    const QString group = Tr(QString::fromStdString(assigned_->group));
    QString text;
    switch (assignmentChoice_.note) {
        case AssignmentChoice::Note::kNone:
            return;
        case AssignmentChoice::Note::kGroupGone:
            text =
                Tr(QStringLiteral("The macro “%1” no longer exists: this key plays its own "
                                  "copy of its steps, shown in the step list."));
            break;
        case AssignmentChoice::Note::kGroupChanged:
            text =
                Tr(QStringLiteral("The macro “%1” has changed since it was assigned: this key "
                                  "plays its own copy of the steps, shown in the step list."));
            break;
        case AssignmentChoice::Note::kEntryGone: {
            const bool program =
                !assigned_->items.empty() && assigned_->items.front().code >= kFirstLauncherCode;
            text = program ? Tr(QStringLiteral("The program “%1” is no longer in the list: this "
                                               "key starts nothing until it is assigned again."))
                           : Tr(QStringLiteral("“%1” is no longer in the list: this key still "
                                               "sends it."));
            break;
        }
        case AssignmentChoice::Note::kCombinationGone:
            text =
                Tr(QStringLiteral("The combination “%1” is no longer in the list: this key "
                                  "still sends it."));
            break;
    }
    assignmentNote_->setText(text.arg(group));
    assignmentNote_->setVisible(true);
}

MacroRecordDlg::ShownChoice MacroRecordDlg::CurrentChoice() const {
    ShownChoice choice;
    choice.page = tabs_->currentIndex();
    choice.group = SelectedGroupRow();
    choice.repeat = store_.config.repeat;
    choice.skcode = store_.config.skcode;
    choice.media = mediaKeys_->currentIndex();
    choice.function = functionKeys_->currentIndex();
    if (const MacroGroup* group = steps_.Group()) choice.steps = group->steps;
    choice.profile = ProfileChoice();
    return choice;
}

bool MacroRecordDlg::ChoiceUnchanged() const {
    return openedChoice_ && root_ != nullptr && CurrentChoice() == *openedChoice_;
}

void MacroRecordDlg::SetUpNumberFields() {
    repeatEdit_->setValidator(new WholeNumberValidator(kMaxRepeat, repeatEdit_));
    delayEdit_->setValidator(new WholeNumberValidator(kMaxDelay, delayEdit_));
    inputRefused_->clear();
    // A refused key press is said, not just swallowed.
    connect(repeatEdit_, &QLineEdit::inputRejected, this, [this] {
        inputRefused_->setText(
            Tr(QStringLiteral("Repeat takes whole numbers from 0 to %1.")).arg(kMaxRepeat));
    });
    connect(delayEdit_, &QLineEdit::inputRejected, this, [this] {
        inputRefused_->setText(
            Tr(QStringLiteral("The delay takes whole milliseconds from 0 to %1.")).arg(kMaxDelay));
    });
    for (QLineEdit* edit : {repeatEdit_, delayEdit_}) {
        connect(edit, &QLineEdit::textEdited, inputRefused_, &QLabel::clear);
    }
}

void MacroRecordDlg::ShowSingleKeyChoice() {
    const int32_t code = store_.config.skcode;
    const QSignalBlocker blocker(singleKeys_);
    singleKeys_->setCurrentIndex(code != 0 ? singleKeys_->findData(code) : -1);
    if (code != 0 && singleKey_->text().isEmpty()) {
        singleKey_->setText(KeyDisplayName(keyboardImage_, code));
    }
}

void MacroRecordDlg::OnSingleKeyChosen(int row) {
    const int32_t code = row >= 0 ? singleKeys_->itemData(row).toInt() : 0;
    if (code <= 0) return;
    store_.config.skcode = code;
    singleKey_->setText(KeyDisplayName(keyboardImage_, code));
    store_.Save();
}

void MacroRecordDlg::UpdateOwnEntryButtons() {
    const auto shippedMedia = static_cast<int>(GetAppSettings().funKeys.size());
    const auto shippedCombinations = static_cast<int>(GetAppSettings().combKeys.size());
    removeProgram_->setEnabled(mediaKeys_->currentIndex() >= shippedMedia);
    removeCombination_->setEnabled(functionKeys_->currentIndex() >= shippedCombinations);
}

namespace {

// The names of the keys whose records satisfy `uses`, joined for a message.
template <class Uses>
QString KeysThat(Uses uses) {
    QStringList keys;
    for (const KeyRecord& record : GetKeyAssignmentStore().records()) {
        if (uses(record)) keys << QString::fromStdString(record.name);
    }
    return keys.join(QStringLiteral(", "));
}

}  // namespace

void MacroRecordDlg::OnAddProgram() {
    ProgramEntryDlg ask(this);
    if (ask.exec() != QDialog::Accepted) return;
    // Codes of the settings file and of every record stay unused, so that no
    // key starts a program it was not assigned.
    std::set<uint32_t> taken;
    for (const FunKeyEntry& entry : GetAppSettings().funKeys) taken.insert(entry.code);
    for (const KeyRecord& record : GetKeyAssignmentStore().records()) {
        if (record.type == AssignmentType::Media && !record.items.empty()) {
            taken.insert(static_cast<uint32_t>(record.items.front().code));
        }
    }
    const FunKeyEntry& added =
        GetOwnKeyStore().AddProgram(ask.name().toStdString(), ask.program().toStdString(),
                                    ask.arguments().toStdString(), taken);
    mediaKeys_->addItem(QString::fromStdString(added.name));
    mediaKeys_->setCurrentIndex(mediaKeys_->count() - 1);
    NotifyHookState();  // the hook learns the new program
}

void MacroRecordDlg::OnRemoveProgram() {
    const int row = mediaKeys_->currentIndex();
    const auto own = static_cast<size_t>(row - static_cast<int>(GetAppSettings().funKeys.size()));
    if (row < 0 || own >= GetOwnKeyStore().programs().size()) return;
    const FunKeyEntry entry = GetOwnKeyStore().programs()[own];
    const QString users = KeysThat([&entry](const KeyRecord& record) {
        return record.type == AssignmentType::Media && !record.items.empty() &&
               record.items.front().code == static_cast<int32_t>(entry.code);
    });
    QString question = Tr(QStringLiteral("Remove the program “%1” from the list?"))
                           .arg(QString::fromStdString(entry.name));
    if (!users.isEmpty()) {
        question += u' ' + Tr(QStringLiteral("The keys %1 start it; they will do nothing until "
                                             "they are assigned again."))
                               .arg(users);
    }
    if (!AskWarning(this, question)) return;
    GetOwnKeyStore().RemoveProgram(own);
    mediaKeys_->removeItem(row);
    NotifyHookState();
}

void MacroRecordDlg::OnAddCombination() {
    CombinationEntryDlg ask(this);
    combination_ = &ask;
    ask.SetCaptureListener([this] { NotifyHookState(); });
    const int result = ask.exec();
    combination_ = nullptr;
    NotifyHookState();
    if (result != QDialog::Accepted) return;
    if (!GetOwnKeyStore().AddCombination(ask.name().toStdString(), ask.keys())) return;
    functionKeys_->addItem(ask.name());
    functionKeys_->setCurrentIndex(functionKeys_->count() - 1);
}

void MacroRecordDlg::OnRemoveCombination() {
    const int row = functionKeys_->currentIndex();
    const auto own = static_cast<size_t>(row - static_cast<int>(GetAppSettings().combKeys.size()));
    if (row < 0 || own >= GetOwnKeyStore().combinations().size()) return;
    const QString name = QString::fromStdString(GetOwnKeyStore().combinations()[own].name);
    // Records keep their own steps, so keys that send it go on doing so.
    if (!AskWarning(this, Tr(QStringLiteral("Remove the combination “%1” from the list? Keys "
                                            "assigned to it keep sending it."))
                              .arg(name))) {
        return;
    }
    GetOwnKeyStore().RemoveCombination(own);
    functionKeys_->removeItem(row);
}

bool MacroRecordDlg::ConfirmGroupDelete(int32_t row) {
    const MacroGroup* group = store_.GetGroup(row);
    if (group == nullptr) return true;
    const QString users = KeysThat([group](const KeyRecord& record) {
        return record.type == AssignmentType::Macro && record.group == group->name;
    });
    if (users.isEmpty()) return true;
    return AskWarning(this, Tr(QStringLiteral("The keys %1 were assigned the macro “%2”. They keep "
                                              "their own copy of its steps. Delete the macro?"))
                                .arg(users, QString::fromStdString(group->name)));
}

}  // namespace keydeck
