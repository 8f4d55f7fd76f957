#include "controller/keyboard_controller.h"

#include <algorithm>

#include "input/keyboard_hook.h"
#include "platform/dispatcher.h"
#include "stores/app_settings.h"
#include "stores/key_assignment_store.h"
#include "stores/led_effect_store.h"
#include "stores/macro_store.h"
#include "stores/own_key_store.h"
#include "stores/preferences.h"
#include "stores/side_light_store.h"

namespace keydeck {

const char* StoreFileName(StoreKind store) {
    switch (store) {
        case StoreKind::kKeyAssignments:
            return "record.xml";
        case StoreKind::kLedEffects:
            return "ledeffect.xml";
        case StoreKind::kSideLight:
            return "sidemodel.xml";
        case StoreKind::kMacros:
            return "macro.xml";
    }
    return "";
}

std::string AccessRefusalMessage(const AccessRefusal& refusal) {
    std::string text = AccessRefusalText(refusal.access);
    if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, refusal.node);
    return text;
}

namespace {

// A sink for the hook thread that runs `sink` on the dispatcher's thread while
// `owner` lives; empty for an empty sink. The event keeps its own time stamp,
// so a busy window distorts no recorded gap.
KeyAssignmentActions::EditorEventSink OnDispatcherThread(
    IDispatcher& dispatcher, const std::shared_ptr<KeyboardController*>& owner,
    KeyAssignmentActions::EditorEventSink sink) {
    if (!sink) return {};
    return [&dispatcher,
            shared = std::make_shared<KeyAssignmentActions::EditorEventSink>(std::move(sink)),
            alive = std::weak_ptr<KeyboardController*>(owner)](uint32_t message,
                                                               const KeyboardHookEvent& event) {
        dispatcher.Post([shared, alive, message, event] {
            if (!alive.expired()) (*shared)(message, event);
        });
    };
}

}  // namespace

KeyboardController::KeyboardController(ControllerPlatform platform)
    : platform_(std::move(platform)),
      device_(platform_.hid),
      pacer_(platform_.clock),
      status_(device_, pacer_, *this),
      taskThread_(platform_.taskSleep),
      // A queued step wakes the player; with nothing queued the worker sleeps.
      actions_(KeyAssignmentActions::Services{
                   platform_.injector,
                   platform_.launcher,
                   platform_.workstation,
                   [this] { taskThread_.Wake(); },
                   {},
                   // The picture's key finder needs the keys while it is active.
                   [this](bool capture) {
                       captureWanted_ = capture;
                       SetKeyboardHookCapture(capture || keyFinder_.active());
                   },
                   CreateTimerResolution(),
                   // The hook thread only posts the switch; it never waits for it.
                   [this](const std::string& name) {
                       platform_.dispatcher.Post(
                           [alive = std::weak_ptr<KeyboardController*>(self_), name] {
                               if (auto self = alive.lock()) (*self)->SwitchProfile(name);
                           });
                   }},
               taskThread_.KeyStepLock()),
      self_(std::make_shared<KeyboardController*>(this)) {
    // The profile of the last run, while it still exists.
    if (!platform_.profiles.storesDir().empty() && !platform_.preferencesFile.empty()) {
        const std::string kept = LoadPreferences(platform_.preferencesFile).activeProfile;
        if (!kept.empty() && kept != kDefaultProfile && platform_.profiles.Exists(kept)) {
            activeProfile_ = kept;
            keptProfile_ = kept;
            LoadProfileStores(platform_.profiles.FilesOf(kept));
        }
    }
}

KeyboardController::~KeyboardController() {
    platform_.refusals.SetListener({});
    if (listening_) {
        RemoveHookListener(&keyFinder_);
        RemoveHookListener(&actions_);
    }
    keyFinder_.SetSink({});
    actions_.SetEditorSink({});
    notices_.reset();  // no notice arrives for a controller that is going
    taskThread_.Stop(true);
}

void KeyboardController::AddObserver(IControllerObserver* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void KeyboardController::RemoveObserver(IControllerObserver* observer) {
    std::erase(observers_, observer);
}

template <typename Fn>
void KeyboardController::Tell(Fn&& fn) {
    // An observer may remove itself while told.
    const std::vector<IControllerObserver*> observers = observers_;
    for (IControllerObserver* observer : observers) {
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
            fn(*observer);
        }
    }
}

void KeyboardController::SetEditorState(std::function<MacroEditorHookState()> state) {
    editorState_ = std::move(state);
}

void KeyboardController::SetEditorEvents(KeyAssignmentActions::EditorEventSink onThisThread) {
    actions_.SetEditorSink(
        OnDispatcherThread(platform_.dispatcher, self_, std::move(onThisThread)));
}

void KeyboardController::SetKeyFinderActive(bool active) {
    keyFinder_.SetActive(active);
    SetKeyboardHookCapture(captureWanted_ || active);
}

void KeyboardController::SetKeyFinderEvents(KeyAssignmentActions::EditorEventSink onThisThread) {
    keyFinder_.SetSink(OnDispatcherThread(platform_.dispatcher, self_, std::move(onThisThread)));
}

void KeyboardController::Start() {
    started_ = true;
    notices_ = platform_.hid.WatchDeviceNotices(
        platform_.dispatcher, [this](const DeviceNotice& notice) { OnDeviceChange(notice); });
    OpenKeyboard();
    // The hook and the output keyboard were set up before; their refusals wait
    // in the record. Later ones (a keyboard another program holds) are told
    // as they come.
    TakeAccessRefusals();
    platform_.refusals.SetListener(
        [&dispatcher = platform_.dispatcher, alive = std::weak_ptr<KeyboardController*>(self_)] {
            dispatcher.Post([alive] {
                if (auto self = alive.lock()) (*self)->TakeAccessRefusals();
            });
        });
    const bool finding = AddHookListener(&keyFinder_);
    listening_ = AddHookListener(&actions_) || finding;
    taskThread_.Start(this);
    taskThread_.SetIdlePending([this] { return actions_.HasQueuedSteps(); });
    taskThread_.SetCallbacks([this](void*) { actions_.PlayNextKeyStep(); }, {}, {});
    PostStartupLighting();
    PublishHookSnapshot();
}

bool KeyboardController::OpenKeyboard() {
    pacer_.MarkNow();
    const bool opened = device_.Open(GetAppSettings().identity, nullptr, kHidDefaultAccess);
    if (opened) {
        status_.QueryFirmwareVersion();
    } else {
        status_.firmwareVersion = kNoFirmwareVersion;
    }
    Tell([](IControllerObserver& o) { o.OnConnectionChanged(); });
    if (opened) Tell([](IControllerObserver& o) { o.OnKeyAssignmentsChanged(); });
    return opened;
}

void KeyboardController::Stop() {
    started_ = false;
    notices_.reset();
    taskThread_.Stop(false);
}

void KeyboardController::PostStartupLighting() {
    // The worker only waits the 2 s; the report is built on this thread when it
    // leaves, so it carries the effect and record of that moment and never
    // reads a store while this thread writes it.
    IDispatcher& dispatcher = platform_.dispatcher;
    std::weak_ptr<KeyboardController*> alive = self_;
    taskThread_.Post(
        [&dispatcher, alive](void*, int32_t, TaskPayload*, int32_t) {
            dispatcher.Post([alive] {
                if (auto self = alive.lock(); self && (*self)->started_) {
                    (*self)->SendMainLighting(GetLedEffectStore().sel);
                }
            });
        },
        0);
}

int32_t KeyboardController::effect() const {
    return GetLedEffectStore().sel;
}

int32_t KeyboardController::sideMode() const {
    return GetSideLightStore().sel;
}

void KeyboardController::TakeAccessRefusals() {
    const std::vector<AccessRefusal> fresh = platform_.refusals.TakeNew();
    if (fresh.empty()) return;
    refusals_.insert(refusals_.end(), fresh.begin(), fresh.end());
    Tell([](IControllerObserver& o) { o.OnAccessRefused(); });
}

void KeyboardController::NoteSaved(StoreKind store, bool saved) {
    bool& failing = saveFailing_[static_cast<size_t>(store)];
    const bool tell = !saved && !failing;
    failing = !saved;
    if (tell) {
        const std::filesystem::path file = StorePath(store);
        Tell([store, &file](IControllerObserver& o) { o.OnStoreSaveFailed(store, file); });
    }
}

void KeyboardController::NoteSent(ReportKind report, SendResult result) {
    if (result == SendResult::kRefused) {
        Tell([report](IControllerObserver& o) { o.OnReportRefused(report); });
    }
}

void KeyboardController::NoteMacroStoreSaved(bool saved) {
    NoteSaved(StoreKind::kMacros, saved);
}

// Without a keyboard no report can reach one: the stores keep the change, and
// no gap is slept out that spaces nothing (a slider dragged with the keyboard
// away would stall at ten steps a second). An arrival marks the gap anew.
void KeyboardController::SendMainLighting(int32_t effect) {
    if (!device_.IsOpen()) return;
    NoteSent(ReportKind::kMainLighting,
             keydeck::SendMainLighting(device_, pacer_, GetLedEffectStore(), effect));
}

void KeyboardController::SendSideLight(int32_t mode) {
    if (!device_.IsOpen()) return;
    NoteSent(ReportKind::kSideLight,
             keydeck::SendSideLight(device_, pacer_, GetSideLightStore(), mode));
}

void KeyboardController::ResendLighting() {
    if (!device_.IsOpen()) return;
    SendMainLighting(GetLedEffectStore().sel);
    SendSideLight(GetSideLightStore().sel);
}

void KeyboardController::SetPaused(bool paused) {
    paused_ = paused;
    if (platform_.setHookPaused) platform_.setHookPaused(paused);
}

void KeyboardController::SetKeyboardScope(const KeyboardScope& scope) {
    if (platform_.setHookScope) platform_.setHookScope(scope);
}

void KeyboardController::SelectMainEffect(int32_t effect) {
    NoteSaved(StoreKind::kLedEffects, GetLedEffectStore().SetCurrent(effect));
    Tell([](IControllerObserver& o) { o.OnMainLightingChanged(false); });
    SendMainLighting(effect);
}

void KeyboardController::SetMainLighting(int32_t effect, const MainLightingValues& values) {
    LedEffectStore& store = GetLedEffectStore();
    store.SetCurrent(effect);
    if (LedEffectEntry* entry = store.GetEntry(effect); effect >= 0 && entry != nullptr) {
        *entry = ApplyMainLighting(effect, *entry, values);
    }
    NoteSaved(StoreKind::kLedEffects, store.Save());
    Tell([](IControllerObserver& o) { o.OnMainLightingChanged(false); });
    SendMainLighting(effect);
}

void KeyboardController::SelectSideMode(int32_t mode) {
    NoteSaved(StoreKind::kSideLight, GetSideLightStore().SetCurrent(mode));
    Tell([](IControllerObserver& o) { o.OnSideLightChanged(false); });
    SendSideLight(mode);
}

void KeyboardController::SetSideLight(int32_t mode, int32_t level) {
    SideLightStore& store = GetSideLightStore();
    store.SetCurrent(mode);
    if (SideModeEntry* entry = store.GetEntry(mode); mode >= 0 && entry != nullptr) {
        if (level != kKeep) entry->level = static_cast<uint8_t>(level & 0x0F);
    }
    NoteSaved(StoreKind::kSideLight, store.Save());
    Tell([](IControllerObserver& o) { o.OnSideLightChanged(false); });
    SendSideLight(mode);
}

ProfileResult KeyboardController::SwitchProfile(std::string_view requested, SwitchBy by) {
    const ProfileLibrary& library = platform_.profiles;
    const std::string name =
        requested == kNextProfile ? library.NextAfter(activeProfile_) : std::string(requested);
    if (!library.Exists(name)) {
        return {ProfileError::kNotFound, "No profile is named \"" + name + "\".", {}};
    }
    // Quitting while a game is in front must not make its profile the user's choice.
    if (by == SwitchBy::kHand && name != keptProfile_) {
        keptProfile_ = name;
        if (!platform_.preferencesFile.empty()) SaveActiveProfile(platform_.preferencesFile, name);
    }
    if (name == activeProfile_) return {ProfileError::kNone, {}, name};
    LoadProfileStores(library.FilesOf(name));
    activeProfile_ = name;
    // The hook decides new presses by the new table; keys already down finish
    // with the table of their press.
    PublishHookSnapshot();
    Tell([](IControllerObserver& o) { o.OnKeyAssignmentsChanged(); });
    Tell([](IControllerObserver& o) { o.OnMainLightingChanged(false); });
    Tell([](IControllerObserver& o) { o.OnSideLightChanged(false); });
    Tell([](IControllerObserver& o) { o.OnProfileChanged(); });
    ResendLighting();
    return {ProfileError::kNone, {}, name};
}

ProfileResult KeyboardController::CreateProfile(std::string_view name, bool fromCurrent) {
    ProfileResult result = platform_.profiles.Create(
        name, fromCurrent ? CurrentProfileDocuments() : ProfileDocuments{});
    if (result.ok()) Tell([](IControllerObserver& o) { o.OnProfileChanged(); });
    return result;
}

ProfileResult KeyboardController::RenameProfile(std::string_view from, std::string_view to) {
    const std::string was(from);  // `from` may view a name that changes here
    ProfileResult result = platform_.profiles.Rename(was, to);
    if (!result.ok()) return result;
    if (was == activeProfile_) {
        // The same files under a new folder: the stores save there from now on.
        activeProfile_ = result.name;
        LoadProfileStores(platform_.profiles.FilesOf(activeProfile_));
        PublishHookSnapshot();
    }
    if (was == keptProfile_) {
        keptProfile_ = result.name;
        if (!platform_.preferencesFile.empty()) {
            SaveActiveProfile(platform_.preferencesFile, keptProfile_);
        }
    }
    Tell([&](IControllerObserver& o) { o.OnProfileRenamed(was, result.name); });
    Tell([](IControllerObserver& o) { o.OnProfileChanged(); });
    return result;
}

ProfileResult KeyboardController::DeleteProfile(std::string_view requested) {
    const std::string name(requested);  // `requested` may view the active name, changed below
    if (name != kDefaultProfile && name == activeProfile_ && platform_.profiles.Exists(name)) {
        SwitchProfile(kDefaultProfile);
    }
    ProfileResult result = platform_.profiles.Remove(name, activeProfile_);
    if (result.ok()) Tell([](IControllerObserver& o) { o.OnProfileChanged(); });
    return result;
}

ProfileResult KeyboardController::ExportProfile(std::string_view name,
                                                const std::filesystem::path& file) const {
    return platform_.profiles.Export(name, file);
}

ProfileResult KeyboardController::ImportProfile(const std::filesystem::path& file,
                                                std::string_view as) {
    ProfileResult result = platform_.profiles.Import(file, as);
    if (result.ok()) Tell([](IControllerObserver& o) { o.OnProfileChanged(); });
    return result;
}

void KeyboardController::AssignKey(const KeyRecord& record) {
    KeyAssignmentStore& records = GetKeyAssignmentStore();
    records.Upsert(record);
    NoteSaved(StoreKind::kKeyAssignments, records.Save());
    PublishHookSnapshot();
    Tell([](IControllerObserver& o) { o.OnKeyAssignmentsChanged(); });
}

void KeyboardController::UnassignKey(int32_t code) {
    KeyAssignmentStore& records = GetKeyAssignmentStore();
    records.RemoveByCode(code);
    NoteSaved(StoreKind::kKeyAssignments, records.Save());
    PublishHookSnapshot();
    Tell([](IControllerObserver& o) { o.OnKeyAssignmentsChanged(); });
}

void KeyboardController::PublishHookSnapshot() {
    actions_.Publish(MakeHookSnapshot(GetKeyAssignmentStore(), GetAppSettings(), GetOwnKeyStore(),
                                      device_.IsOpen(),
                                      editorState_ ? editorState_() : MacroEditorHookState{}));
}

FirmwareCheck KeyboardController::CheckFirmwareUpdate() {
    const FirmwareCheck result = status_.CheckFirmwareUpdate(GetAppSettings().identity);
    PublishHookSnapshot();
    if (result == FirmwareCheck::kReopened || result == FirmwareCheck::kReopenFailed) {
        Tell([](IControllerObserver& o) { o.OnConnectionChanged(); });
    }
    return result;
}

RestoreRequest KeyboardController::RestoreFactorySettings() {
    const RestoreRequest result = status_.RestoreFactorySettings();
    PublishHookSnapshot();
    if (result == RestoreRequest::kCancelled) return result;
    if (result == RestoreRequest::kNotSent && device_.IsOpen()) {
        NoteSent(ReportKind::kFactoryRestore, SendResult::kRefused);
    }
    const RestoreStage stage = result == RestoreRequest::kSent ? RestoreStage::kReachedKeyboard
                                                               : RestoreStage::kNotConnected;
    // Nothing drops off when the report did not go out: no return to wait for.
    if (result == RestoreRequest::kNotSent) status_.restoring = false;
    Tell([stage](IControllerObserver& o) { o.OnRestoreProgress(stage); });
    return result;
}

void KeyboardController::OnDeviceChange(const DeviceNotice& notice) {
    if (!started_) return;
    const bool wasOpen = device_.IsOpen();
    const int32_t wasVersion = status_.firmwareVersion;
    const bool wasRestoring = status_.restoring;
    lost_ = false;
    status_.OnDeviceChange(notice, GetAppSettings().identity);
    PublishHookSnapshot();
    if (device_.IsOpen() != wasOpen || status_.firmwareVersion != wasVersion) {
        Tell([](IControllerObserver& o) { o.OnConnectionChanged(); });
    }
    if (wasRestoring && !status_.restoring) {
        Tell([](IControllerObserver& o) { o.OnRestoreProgress(RestoreStage::kKeyboardBack); });
    }
    // An arrival may have been refused; other threads' refusals are picked up
    // here too, so nothing wakes the idle program to look.
    TakeAccessRefusals();
    if (lost_) {
        lost_ = false;
        Tell([](IControllerObserver& o) { o.OnKeyboardLost(); });
    }
}

MessageResult KeyboardController::ShowWarning(std::string_view text, bool ownedByWindow,
                                              MessageButtons buttons) {
    if (prompt_ != nullptr) return prompt_->Ask(text, ownedByWindow, buttons);
    return buttons == MessageButtons::kOk ? MessageResult::kOk : MessageResult::kCancel;
}

void KeyboardController::ResetMacroEditorSettings() {
    GetMacroStore().ResetConfig();
}

void KeyboardController::ClearKeyAssignments() {
    NoteSaved(StoreKind::kKeyAssignments, GetKeyAssignmentStore().Clear());
    PublishHookSnapshot();
}

void KeyboardController::ResetLedEffects() {
    NoteSaved(StoreKind::kLedEffects, GetLedEffectStore().ResetToDefaults());
}

void KeyboardController::ResetSideLight() {
    NoteSaved(StoreKind::kSideLight, GetSideLightStore().ResetToDefaults());
}

void KeyboardController::ShowSideLightPanel(bool reload) {
    Tell([reload](IControllerObserver& o) { o.OnSideLightChanged(reload); });
}

void KeyboardController::ShowMainLightingPanel(bool reload) {
    Tell([reload](IControllerObserver& o) { o.OnMainLightingChanged(reload); });
}

void KeyboardController::ClearKeyMarks() {
    Tell([](IControllerObserver& o) { o.OnKeyAssignmentsChanged(); });
}

void KeyboardController::RefreshKeyMarks() {
    Tell([](IControllerObserver& o) { o.OnKeyAssignmentsChanged(); });
}

void KeyboardController::DestroyWindow() {
    lost_ = true;
}

std::filesystem::path StorePath(StoreKind store) {
    switch (store) {
        case StoreKind::kKeyAssignments:
            return GetKeyAssignmentStore().path();
        case StoreKind::kLedEffects:
            return GetLedEffectStore().path();
        case StoreKind::kSideLight:
            return GetSideLightStore().path();
        case StoreKind::kMacros:
            return GetMacroStore().path();
    }
    return {};
}

}  // namespace keydeck
