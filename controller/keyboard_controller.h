#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controller/controller_observer.h"
#include "controller/lighting_request.h"
#include "device/hid_device.h"
#include "input/hook_snapshot.h"
#include "input/key_assignment_actions.h"
#include "input/key_finder.h"
#include "input/keyboard_hook.h"
#include "platform/access_refusals.h"
#include "protocol/device_status.h"
#include "protocol/lighting_commands.h"
#include "protocol/pacing.h"
#include "stores/profile_library.h"
#include "tasks/task_thread.h"

namespace keydeck {

class IDispatcher;
class IHidPlatform;
class IKeyInjector;
class IProgramLauncher;
class IWorkstation;

// What the controller uses of the machine.
struct ControllerPlatform {
    IHidPlatform& hid;
    IDispatcher& dispatcher;  // the controller's (UI) thread
    IKeyInjector& injector;
    IProgramLauncher& launcher;
    IWorkstation& workstation;
    IMonotonicClock& clock;              // the pacing clock
    SleepFunction taskSleep = SleepFor;  // the worker's sleeps
    // Where the device backends note the accesses the system withheld.
    AccessRefusals& refusals = GetAccessRefusals();
    // The hook module's controls; the tests hand in their own.
    std::function<void(bool)> setHookPaused = SetKeyboardHookPaused;
    std::function<void(const KeyboardScope&)> setHookScope = SetKeyboardHookScope;
    // The profiles beside the stores; without a store folder only "Default"
    // exists and the stores stay as loaded.
    ProfileLibrary profiles{};
    // Where the active profile's name is kept across runs; empty: this run only.
    std::filesystem::path preferencesFile{};
};

// The keyboard below the window: the connection and its pacing, the device
// status and factory restore, the worker that plays key steps, the hook
// listener and its snapshot, the device notices, and every change of the
// lighting and assignment stores. Each change is saved and sent here, and
// the hook's snapshot republished, so no caller can forget either; what
// happened goes to the observers. Used on one thread: the dispatcher's.
class KeyboardController final : private IDeviceStatusWindow {
public:
    explicit KeyboardController(ControllerPlatform platform);
    ~KeyboardController() override;
    KeyboardController(const KeyboardController&) = delete;
    KeyboardController& operator=(const KeyboardController&) = delete;

    void AddObserver(IControllerObserver* observer);
    void RemoveObserver(IControllerObserver* observer);
    void SetPrompt(IUserPrompt* prompt) { prompt_ = prompt; }
    // What the open macro editor tells the hook; none when no editor exists.
    void SetEditorState(std::function<MacroEditorHookState()> state);
    // The editor's key events, handed to this thread with their own time.
    void SetEditorEvents(KeyAssignmentActions::EditorEventSink onThisThread);
    // While active, every typed key also reaches `onThisThread` (the picture's
    // "press a key to select it"), and the hook takes the keys for it.
    void SetKeyFinderActive(bool active);
    void SetKeyFinderEvents(KeyAssignmentActions::EditorEventSink onThisThread);

    // The running program: watches the notices, opens the keyboard, starts the
    // worker (which sends the start-up lighting after its delay) and listens
    // to the hook.
    void Start();
    // Opens the keyboard alone, for a one-off command: no worker, no hook.
    bool OpenKeyboard();
    // No notice, step or start-up report runs after this.
    void Stop();

    bool connected() const { return device_.IsOpen(); }
    int32_t firmwareVersion() const { return status_.firmwareVersion; }
    bool restoring() const { return status_.restoring; }
    int32_t effect() const;
    int32_t sideMode() const;
    const HidDevice& device() const { return device_; }
    // Every access the system withheld so far, in the order seen.
    const std::vector<AccessRefusal>& accessRefusals() const { return refusals_; }
    // Picks up the refusals noted since the last look (any thread's).
    void TakeAccessRefusals();

    // The current effect becomes `effect`; its stored values go out.
    void SelectMainEffect(int32_t effect);
    // The current effect becomes `effect` with `values`; saved and sent.
    void SetMainLighting(int32_t effect, const MainLightingValues& values);
    void SelectSideMode(int32_t mode);
    // `level` kKeep leaves the mode's stored level.
    void SetSideLight(int32_t mode, int32_t level);
    // Sends the stored record of `effect` or `mode` (-1: the current one).
    void SendMainLighting(int32_t effect);
    void SendSideLight(int32_t mode);
    // The keyboard may have lost its lighting (a sleep): both reports again.
    void ResendLighting();
    // Paused, the hook lets every key through as typed.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    // Whether the last save of `store` failed; told once, true until one succeeds.
    bool saveFailing(StoreKind store) const {
        return saveFailing_[static_cast<std::size_t>(store)];
    }
    // Which keyboards the hook reassigns.
    void SetKeyboardScope(const KeyboardScope& scope);
    // Every macro stops and every key held by one comes up.
    void StopAllMacros() { actions_.Panic(); }

    // Profiles. A switch loads the profile's stores, sends its lighting and side
    // light, and republishes the hook's snapshot; keys held across it finish
    // with the table of their press. "next" names the profile after the active one.
    const std::string& activeProfile() const { return activeProfile_; }
    std::vector<std::string> Profiles() const { return platform_.profiles.List(); }
    const ProfileLibrary& profiles() const { return platform_.profiles; }
    // A switch by hand is also where the next run starts; one made by a rule
    // for the window in front is not.
    enum class SwitchBy { kHand, kRule };
    ProfileResult SwitchProfile(std::string_view name, SwitchBy by = SwitchBy::kHand);
    // A new profile: a copy of the active one's settings, or factory settings.
    ProfileResult CreateProfile(std::string_view name, bool fromCurrent);
    ProfileResult RenameProfile(std::string_view from, std::string_view to);
    // The active profile is left for "Default" first.
    ProfileResult DeleteProfile(std::string_view name);
    ProfileResult ExportProfile(std::string_view name, const std::filesystem::path& file) const;
    ProfileResult ImportProfile(const std::filesystem::path& file, std::string_view as = {});

    void AssignKey(const KeyRecord& record);
    void UnassignKey(int32_t code);
    // The macro editor saves its own store; its result is told like the others.
    void NoteMacroStoreSaved(bool saved);

    // Hands the hook what its decisions read, as this thread sees it now.
    void PublishHookSnapshot();

    // Menu command 1: asks the prompt for the two fixed messages.
    FirmwareCheck CheckFirmwareUpdate();
    // The restore button: the prompt's question, then the resets and the report.
    RestoreRequest RestoreFactorySettings();
    void OnDeviceChange(const DeviceNotice& notice);

private:
    template <typename Fn>
    void Tell(Fn&& fn);
    void NoteSaved(StoreKind store, bool saved);
    void NoteSent(ReportKind report, SendResult result);
    void PostStartupLighting();

    // IDeviceStatusWindow
    MessageResult ShowWarning(std::string_view text, bool ownedByWindow,
                              MessageButtons buttons) override;
    std::string Translate(std::string_view text) override { return std::string(text); }
    void SetVersionText(std::string_view) override {}
    void ResetMacroEditorSettings() override;
    void ClearKeyAssignments() override;
    void ResetLedEffects() override;
    void ResetSideLight() override;
    void ShowSideLightPanel(bool) override;
    void ShowMainLightingPanel(bool) override;
    void ClearKeyMarks() override;
    void RefreshKeyMarks() override;
    void DestroyWindow() override;

    ControllerPlatform platform_;
    HidDevice device_;
    CommandPacer pacer_;   // lastCommandTime
    DeviceStatus status_;  // firmwareVersion, restoring
    TaskThread taskThread_;
    KeyFinder keyFinder_;           // asked before actions_, so it sees assigned keys too
    bool captureWanted_ = false;    // what the assignments ask of the hook
    KeyAssignmentActions actions_;  // the hook listener and the key-step queue
    std::unique_ptr<IDeviceNoticeSource> notices_;
    std::vector<IControllerObserver*> observers_;
    IUserPrompt* prompt_ = nullptr;
    std::function<MacroEditorHookState()> editorState_;
    std::vector<AccessRefusal> refusals_;
    std::array<bool, 4> saveFailing_{};  // by StoreKind: told, not yet saved since
    bool listening_ = false;
    bool lost_ = false;  // a removal outside a restore, told once the rest is
    bool started_ = false;
    bool paused_ = false;
    std::string activeProfile_{kDefaultProfile};
    std::string keptProfile_{kDefaultProfile};  // in the preferences, for the next run
    // Work posted to the dispatcher checks it, so none runs for a gone controller.
    std::shared_ptr<KeyboardController*> self_;
};

// A refusal's text with its device node put in, untranslated.
std::string AccessRefusalMessage(const AccessRefusal& refusal);

// The settings file's name of each store, for messages.
const char* StoreFileName(StoreKind store);
// Where the process's store of that kind is saved.
std::filesystem::path StorePath(StoreKind store);

}  // namespace keydeck
