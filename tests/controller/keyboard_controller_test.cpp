#include "controller/keyboard_controller.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "controller/profile_automation.h"
#include "input/keyboard_hook.h"
#include "platform/dispatcher.h"
#include "platform/sim/sim_input.h"
#include "platform/sim/sim_keyboard.h"
#include "platform/virtual_keys.h"
#include "protocol/lighting_commands.h"
#include "stores/app_settings.h"
#include "stores/key_assignment_store.h"
#include "stores/led_effect_store.h"
#include "stores/macro_store.h"
#include "stores/preferences.h"
#include "stores/side_light_store.h"
#include "tests/protocol/fake_clock.h"
#include "tests/stores/store_test_files.h"
#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

using Bytes = std::vector<uint8_t>;
const Bytes kVersionQuery{0x07, 0xF1, 0, 0, 0, 0, 0, 0};
const Bytes kRestoreReport{0x07, 0xF0, 0xAA, 0, 0, 0, 0, 0};

// Everything the controller told, in order, as short words.
class RecordingObserver final : public IControllerObserver {
public:
    void OnConnectionChanged() override { events.push_back("connection"); }
    void OnMainLightingChanged(bool reselect) override {
        events.push_back(reselect ? "main!" : "main");
    }
    void OnSideLightChanged(bool reselect) override {
        events.push_back(reselect ? "side!" : "side");
    }
    void OnKeyAssignmentsChanged() override { events.push_back("keys"); }
    void OnStoreSaveFailed(StoreKind store, const std::filesystem::path&) override {
        events.push_back(std::string("save failed ") + StoreFileName(store));
    }
    void OnReportRefused(ReportKind kind) override {
        events.push_back("refused " + std::to_string(static_cast<int>(kind)));
    }
    void OnRestoreProgress(RestoreStage stage) override {
        static const char* names[] = {"restore reached", "restore not connected", "restore back"};
        events.push_back(names[static_cast<int>(stage)]);
    }
    void OnKeyboardLost() override { events.push_back("lost"); }
    void OnProfileChanged() override { events.push_back("profile"); }
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    std::vector<std::string> events;
};

class AnsweringPrompt final : public IUserPrompt {
public:
    MessageResult Ask(std::string_view text, bool, MessageButtons) override {
        asked.emplace_back(text);
        return answer;
    }
    MessageResult answer = MessageResult::kOk;
    std::vector<std::string> asked;
};

// Holds the worker's 2 s delay until the test ends, so the start-up report
// never mixes into what a case checks.
class HeldSleep {
public:
    SleepFunction Function() {
        return [this](std::chrono::milliseconds duration) {
            if (duration < TaskThread::kPostDelay) return;
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
        };
    }
    void Release() {
        std::lock_guard lock(mutex_);
        open_ = true;
        wake_.notify_all();
    }
    ~HeldSleep() { Release(); }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool open_ = false;
};

class KeyboardControllerTest : public ::testing::Test {
protected:
    KeyboardControllerTest() : keyboard_(Config()) {}

    static SimKeyboard::Config Config() {
        SimKeyboard::Config config;
        config.firmwareVersion = 0x0102;
        config.restoreOffTime = std::chrono::milliseconds(30);
        return config;
    }

    void SetUp() override {
        // The process's hook, on scripted input, for every case.
        static const bool hooked = InstallKeyboardHook(std::make_unique<SimKeyboardHook>());
        ASSERT_TRUE(hooked);
        dispatcher_.BindToCurrentThread();
        GetAppSettings().identity = DeviceIdentity{0x1A2C, 0x6700, 1, 1};
        LoadStores(dir_.path());
    }
    void TearDown() override {
        held_.Release();
        controller_.reset();
    }

    static void LoadStores(const std::filesystem::path& dir) {
        GetKeyAssignmentStore().Load(dir / "record.xml");
        GetKeyAssignmentStore().Clear();
        GetMacroStore().Load(dir / "macro.xml");
        GetSideLightStore().Load(dir / "sidemodel.xml");
        GetLedEffectStore().Load(dir / "ledeffect.xml");
    }

    KeyboardController& Start() {
        controller_ = std::make_unique<KeyboardController>(
            ControllerPlatform{keyboard_, dispatcher_, injector_, launcher_, workstation_, clock_,
                               held_.Function(), refusals_});
        controller_->AddObserver(&observer_);
        controller_->SetPrompt(&prompt_);
        controller_->Start();
        keyboard_.ClearReports();
        observer_.events.clear();
        return *controller_;
    }

    // The controller of a program with its store folder: profiles beside the
    // stores and the active one kept in the preferences.
    KeyboardController& StartWithProfiles() {
        ControllerPlatform platform{keyboard_,    dispatcher_, injector_,        launcher_,
                                    workstation_, clock_,      held_.Function(), refusals_};
        platform.profiles = ProfileLibrary(dir_.path());
        platform.preferencesFile = Preferences();
        controller_.reset();
        controller_ = std::make_unique<KeyboardController>(std::move(platform));
        controller_->AddObserver(&observer_);
        controller_->SetPrompt(&prompt_);
        controller_->Start();
        keyboard_.ClearReports();
        observer_.events.clear();
        return *controller_;
    }
    std::filesystem::path Preferences() const { return dir_.path() / "preferences.xml"; }
    std::filesystem::path ProfileFolder(const char* name) const {
        return dir_.path() / "profiles" / name;
    }
    // The two reports a switch sends: the stores' current effect and mode.
    static std::vector<Bytes> LightingOfStores() {
        const CommandReport main =
            BuildMainLightingReport(GetLedEffectStore().sel, *GetLedEffectStore().GetEntry(-1));
        const CommandReport side =
            BuildSideLightReport(GetSideLightStore().sel, *GetSideLightStore().GetEntry(-1));
        return {Bytes(main.bytes.begin(), main.bytes.end()),
                Bytes(side.bytes.begin(), side.bytes.end())};
    }
    // One hook event of key `vk`; true when the hook swallowed it.
    static bool Key(std::uint32_t vk, bool down) {
        int code = 0;
        std::uint32_t message = down ? kWmKeyDown : kWmKeyUp;
        KeyboardHookEvent event{vk, 0, down ? 0u : kLlkhfUp, 1, 0};
        return KeyboardHookProc(code, message, event);
    }
    static KeyRecord KeyTo(int32_t code, const char* name, uint8_t target, const char* group) {
        KeyRecord record;
        record.code = code;
        record.type = AssignmentType::Key;
        record.name = name;
        record.group = group;
        record.items.push_back(MacroStep{target, 0, 0, group});
        return record;
    }
    static KeyRecord SwitchKey(int32_t code, const char* name, const char* target) {
        KeyRecord record;
        record.code = code;
        record.type = AssignmentType::SwitchProfile;
        record.name = name;
        record.group = target;
        return record;
    }
    std::vector<std::pair<uint8_t, bool>> Injected() const {
        std::vector<std::pair<uint8_t, bool>> keys;
        for (const auto& sent : injector_.sent()) keys.emplace_back(sent.vk, sent.flags == 0);
        return keys;
    }

    std::vector<Bytes> Sent() const {
        std::vector<Bytes> sent;
        for (const auto& report : keyboard_.Reports()) {
            if (report.kind != SimKeyboard::Report::Kind::kGetFeature) sent.push_back(report.bytes);
        }
        return sent;
    }

    // Runs posted work (device notices) until `done`, for at most five seconds.
    bool RunUntil(const std::function<bool()>& done) {
        dispatcher_.RunFor(std::chrono::seconds(5), done);
        return done();
    }

    // Presses and releases A; true when the hook swallowed it.
    static bool PressA() {
        int code = 0;
        std::uint32_t message = kWmKeyDown;
        KeyboardHookEvent down{0x41, 0x1E, 0, 1, 0};
        const bool swallowed = KeyboardHookProc(code, message, down);
        message = kWmKeyUp;
        KeyboardHookEvent up{0x41, 0x1E, kLlkhfUp, 2, 0};
        KeyboardHookProc(code, message, up);
        return swallowed;
    }
    static KeyRecord AToB() {
        KeyRecord record;
        record.code = 0x41;
        record.type = AssignmentType::Key;
        record.name = "A";
        record.group = "B";
        record.items.push_back(MacroStep{0x42, 0, 0, "B"});
        return record;
    }

    TempDir dir_;
    SimKeyboard keyboard_;
    QueueDispatcher dispatcher_;
    SimKeyInjector injector_;
    SimProgramLauncher launcher_;
    SimWorkstation workstation_;
    FakeClock clock_;
    HeldSleep held_;
    AccessRefusals refusals_;
    RecordingObserver observer_;
    AnsweringPrompt prompt_;
    std::unique_ptr<KeyboardController> controller_;
};

TEST_F(KeyboardControllerTest, StartOpensReadsTheVersionAndTellsTheObservers) {
    controller_ = std::make_unique<KeyboardController>(
        ControllerPlatform{keyboard_, dispatcher_, injector_, launcher_, workstation_, clock_,
                           held_.Function(), refusals_});
    controller_->AddObserver(&observer_);
    controller_->Start();
    EXPECT_TRUE(controller_->connected());
    EXPECT_EQ(controller_->firmwareVersion(), 0x0102);
    EXPECT_EQ(observer_.events, (std::vector<std::string>{"connection", "keys"}));
    EXPECT_EQ(Sent(), std::vector<Bytes>{kVersionQuery});
}

TEST_F(KeyboardControllerTest, LightingChangesAreStoredSentAndTold) {
    struct Case {
        const char* what;
        int32_t effect;
        MainLightingValues values;
        Bytes report;
        LedEffectEntry stored;
    };
    const Case cases[] = {
        // Effect 0 keeps a brightness only.
        {"plain",
         0,
         {2, 0, kKeep, 3},
         {0x07, 0xFF, 0xFF, 0x00, 0x02, 0x01, 0x00, 0x00},
         {2, 1, 0, 0}},
        {"speed effect",
         5,
         {3, 2, kKeep, 2},
         {0x07, 0xFF, 0xFF, 0x05, 0x03, 0x02, 0x00, 0x00},
         {3, 2, 0, 0}},
        // The colour goes out counted from 0; the direction follows it.
        {"colour effect",
         21,
         {4, 0, 1, 3},
         {0x07, 0xFF, 0xFF, 0x15, 0x04, 0x00, 0x02, 0x01},
         {4, 0, 1, 3}},
        {"kept values", 21, {}, {0x07, 0xFF, 0xFF, 0x15, 0x04, 0x00, 0x02, 0x01}, {4, 0, 1, 3}},
    };
    KeyboardController& controller = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keyboard_.ClearReports();
        observer_.events.clear();
        controller.SetMainLighting(c.effect, c.values);
        EXPECT_EQ(Sent(), std::vector<Bytes>{c.report});
        EXPECT_EQ(observer_.events, std::vector<std::string>{"main"});
        LedEffectStore reloaded;
        ASSERT_TRUE(reloaded.Load(dir_.path() / "ledeffect.xml"));
        EXPECT_EQ(reloaded.sel, c.effect);
        EXPECT_EQ(*reloaded.GetEntry(c.effect), c.stored);
    }
    keyboard_.ClearReports();
    controller.SetSideLight(4, 2);
    controller.SelectSideMode(1);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x24, 0x00},
                                          {0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x41, 0x00}}));
    EXPECT_EQ(controller.sideMode(), 1);
    EXPECT_EQ(GetSideLightStore().GetEntry(4)->level, 2);
}

TEST_F(KeyboardControllerTest, ReportsKeepTheirGapAndNoneIsWaitedForWithoutAKeyboard) {
    KeyboardController& controller = Start();
    clock_.sleeps.clear();
    controller.SelectMainEffect(3);
    controller.SelectSideMode(2);
    // The start marked the time; each report waits out its 100 ms.
    EXPECT_EQ(clock_.sleeps, (std::vector<std::chrono::milliseconds>{CommandPacer::kMinimumGap,
                                                                     CommandPacer::kMinimumGap}));
    keyboard_.Unplug();
    ASSERT_TRUE(RunUntil([&] { return !controller.connected(); }));
    clock_.sleeps.clear();
    controller.SelectMainEffect(4);
    EXPECT_TRUE(clock_.sleeps.empty());
    EXPECT_EQ(GetLedEffectStore().sel, 4);  // stored all the same
}

TEST_F(KeyboardControllerTest, AFailedSaveIsToldOnceAndTheChangeStaysInMemory) {
    KeyboardController& controller = Start();
    // The stores' folder goes away: every save fails until it is back.
    const std::filesystem::path gone = dir_.path() / "gone";
    std::filesystem::create_directory(gone);
    LoadStores(gone);
    std::filesystem::remove_all(gone);
    controller.SetMainLighting(5, {3, kKeep, kKeep, kKeep});
    controller.SetMainLighting(5, {4, kKeep, kKeep, kKeep});
    controller.SetSideLight(3, 5);
    EXPECT_EQ(observer_.Count("save failed ledeffect.xml"), 1);
    EXPECT_EQ(observer_.Count("save failed sidemodel.xml"), 1);
    EXPECT_EQ(GetLedEffectStore().GetEntry(5)->brightness, 4);
    EXPECT_EQ(Sent().size(), 3u);  // the keyboard still gets every change
    // Back, a save succeeds; the next failure is a new one.
    std::filesystem::create_directory(gone);
    controller.SetMainLighting(5, {2, kKeep, kKeep, kKeep});
    EXPECT_TRUE(std::filesystem::exists(gone / "ledeffect.xml"));
    std::filesystem::remove_all(gone);
    controller.SetMainLighting(5, {1, kKeep, kKeep, kKeep});
    EXPECT_EQ(observer_.Count("save failed ledeffect.xml"), 2);
    controller.AssignKey(AToB());
    EXPECT_EQ(observer_.Count("save failed record.xml"), 1);
    LoadStores(dir_.path());
}

TEST_F(KeyboardControllerTest, ARefusedReportIsTold) {
    KeyboardController& controller = Start();
    keyboard_.SetFailTransfers(true);
    controller.SelectMainEffect(2);
    controller.SelectSideMode(2);
    EXPECT_EQ(observer_.Count("refused 0"), 1);
    EXPECT_EQ(observer_.Count("refused 1"), 1);
}

TEST_F(KeyboardControllerTest, FactoryRestoreResetsSendsAndFollowsTheKeyboardBack) {
    KeyboardController& controller = Start();
    controller.AssignKey(AToB());
    controller.SelectMainEffect(5);
    keyboard_.ClearReports();
    observer_.events.clear();
    EXPECT_EQ(controller.RestoreFactorySettings(), RestoreRequest::kSent);
    EXPECT_EQ(prompt_.asked, std::vector<std::string>{std::string(kRestoreQuestionText)});
    EXPECT_TRUE(GetKeyAssignmentStore().records().empty());
    EXPECT_EQ(GetLedEffectStore().sel, LedEffectStore::kFactorySel);
    EXPECT_EQ(Sent(), std::vector<Bytes>{kRestoreReport});
    EXPECT_EQ(observer_.events,
              (std::vector<std::string>{"side!", "main!", "keys", "restore reached"}));
    EXPECT_FALSE(PressA());
    // The keyboard drops off and comes back; the program goes on.
    ASSERT_TRUE(RunUntil([&] { return observer_.Count("restore back") == 1; }));
    EXPECT_TRUE(controller.connected());
    EXPECT_FALSE(controller.restoring());
    EXPECT_EQ(observer_.Count("lost"), 0);
    EXPECT_EQ(observer_.Count("connection"), 2);  // gone, back
}

TEST_F(KeyboardControllerTest, FactoryRestoreCancelledOrWithoutKeyboard) {
    KeyboardController& controller = Start();
    controller.SelectMainEffect(5);
    prompt_.answer = MessageResult::kCancel;
    keyboard_.ClearReports();
    EXPECT_EQ(controller.RestoreFactorySettings(), RestoreRequest::kCancelled);
    EXPECT_EQ(GetLedEffectStore().sel, 5);
    EXPECT_TRUE(Sent().empty());
    // Without a prompt nothing is reset either.
    controller.SetPrompt(nullptr);
    EXPECT_EQ(controller.RestoreFactorySettings(), RestoreRequest::kCancelled);
    controller.SetPrompt(&prompt_);
    prompt_.answer = MessageResult::kOk;
    keyboard_.Unplug();
    RunUntil([&] { return observer_.Count("lost") == 1; });
    observer_.events.clear();
    EXPECT_EQ(controller.RestoreFactorySettings(), RestoreRequest::kNotSent);
    EXPECT_EQ(GetLedEffectStore().sel, LedEffectStore::kFactorySel);
    EXPECT_EQ(observer_.Count("restore not connected"), 1);
    EXPECT_FALSE(controller.restoring());
}

TEST_F(KeyboardControllerTest, RemovalAndArrival) {
    keyboard_.Unplug();
    KeyboardController& controller = Start();
    EXPECT_FALSE(controller.connected());
    EXPECT_EQ(controller.firmwareVersion(), kNoFirmwareVersion);
    keyboard_.Plug();
    ASSERT_TRUE(RunUntil([&] { return controller.connected(); }));
    EXPECT_EQ(controller.firmwareVersion(), 0x0102);
    EXPECT_EQ(observer_.Count("connection"), 1);
    // An arrival sends no lighting by itself; the view reselects.
    EXPECT_EQ(Sent(), std::vector<Bytes>{kVersionQuery});
    EXPECT_EQ(observer_.Count("main!"), 1);
    keyboard_.Unplug();
    ASSERT_TRUE(RunUntil([&] { return observer_.Count("lost") == 1; }));
    EXPECT_FALSE(controller.connected());
    // The view learns the state before it hears the program should end.
    EXPECT_EQ(observer_.events.back(), "lost");
    EXPECT_EQ(observer_.Count("connection"), 2);
}

TEST_F(KeyboardControllerTest, TheHookFollowsEveryChangeItReads) {
    keyboard_.Unplug();
    KeyboardController& controller = Start();
    controller.AssignKey(AToB());
    EXPECT_FALSE(PressA());  // acts only with the keyboard there
    keyboard_.Plug();
    ASSERT_TRUE(RunUntil([&] { return controller.connected(); }));
    EXPECT_TRUE(PressA());
    controller.UnassignKey(0x41);
    EXPECT_FALSE(PressA());
    controller.AssignKey(AToB());
    EXPECT_TRUE(PressA());
    controller.RestoreFactorySettings();
    EXPECT_FALSE(PressA());
}

TEST_F(KeyboardControllerTest, ASwitchLoadsTheProfileSendsItsLightingAndIsKept) {
    KeyboardController& controller = StartWithProfiles();
    EXPECT_EQ(controller.activeProfile(), "Default");
    controller.SetMainLighting(5, {3, 2, kKeep, kKeep});
    controller.SetSideLight(4, 2);
    const std::string defaultLed = testing::ReadBytes(dir_.path() / "ledeffect.xml");
    ASSERT_TRUE(controller.CreateProfile("Games", false).ok());
    ASSERT_TRUE(controller.CreateProfile("Work", true).ok());
    EXPECT_EQ(testing::ReadBytes(ProfileFolder("Work") / "ledeffect.xml"), defaultLed);
    // Nothing of a second profile reaches the preferences until it is chosen.
    EXPECT_FALSE(std::filesystem::exists(Preferences()));

    keyboard_.ClearReports();
    observer_.events.clear();
    const ProfileResult switched = controller.SwitchProfile("Games");
    ASSERT_TRUE(switched.ok()) << switched.message;
    EXPECT_EQ(controller.activeProfile(), "Games");
    // Factory lighting, paced as every report.
    EXPECT_EQ(controller.effect(), LedEffectStore::kFactorySel);
    EXPECT_EQ(Sent(), LightingOfStores());
    EXPECT_EQ(observer_.events, (std::vector<std::string>{"keys", "main", "side", "profile"}));
    EXPECT_EQ(LoadPreferences(Preferences()).activeProfile, "Games");

    // Saves go to the active profile's files from now on.
    controller.SetMainLighting(7, {1, 0, kKeep, kKeep});
    LedEffectStore games;
    ASSERT_TRUE(games.Load(ProfileFolder("Games") / "ledeffect.xml"));
    EXPECT_EQ(games.sel, 7);
    EXPECT_EQ(testing::ReadBytes(dir_.path() / "ledeffect.xml"), defaultLed);

    // The same profile again sends nothing; an unknown one changes nothing.
    keyboard_.ClearReports();
    EXPECT_TRUE(controller.SwitchProfile("Games").ok());
    EXPECT_EQ(controller.SwitchProfile("Nope").error, ProfileError::kNotFound);
    EXPECT_EQ(controller.activeProfile(), "Games");
    EXPECT_TRUE(Sent().empty());

    // "next" goes round in list order.
    EXPECT_EQ(controller.SwitchProfile("next").name, "Work");
    EXPECT_EQ(controller.SwitchProfile("next").name, "Default");
    EXPECT_EQ(controller.effect(), 5);
    EXPECT_EQ(GetSideLightStore().sel, 4);
    EXPECT_EQ(controller.SwitchProfile("next").name, "Games");

    // The next run starts in the profile this one ended in.
    held_.Release();  // the worker's start-up wait ends with its run
    controller_.reset();
    LoadStores(dir_.path());
    KeyboardController& again = StartWithProfiles();
    EXPECT_EQ(again.activeProfile(), "Games");
    EXPECT_EQ(again.effect(), 7);
    EXPECT_EQ(GetLedEffectStore().path(), ProfileFolder("Games") / "ledeffect.xml");
    // Back to the default: the preferences read as before any profile.
    ASSERT_TRUE(again.SwitchProfile("Default").ok());
    EXPECT_EQ(testing::ReadBytes(Preferences()).find("profile"), std::string::npos);
}

TEST_F(KeyboardControllerTest, RenameDeleteAndRestoreActOnTheActiveProfile) {
    KeyboardController& controller = StartWithProfiles();
    controller.AssignKey(AToB());
    const std::string defaultRecords = testing::ReadBytes(dir_.path() / "record.xml");
    ASSERT_TRUE(controller.CreateProfile("Games", true).ok());
    ASSERT_TRUE(controller.SwitchProfile("Games").ok());
    ASSERT_EQ(GetKeyAssignmentStore().records().size(), 1u);

    // The factory restore empties the active profile only.
    controller.RestoreFactorySettings();
    EXPECT_TRUE(GetKeyAssignmentStore().records().empty());
    EXPECT_EQ(testing::ReadBytes(dir_.path() / "record.xml"), defaultRecords);
    RunUntil([&] { return !controller.restoring(); });

    // Renaming the active profile keeps it active under its new name.
    ASSERT_TRUE(controller.RenameProfile("Games", "Play").ok());
    EXPECT_EQ(controller.activeProfile(), "Play");
    EXPECT_EQ(LoadPreferences(Preferences()).activeProfile, "Play");
    controller.AssignKey(AToB());
    EXPECT_TRUE(std::filesystem::exists(ProfileFolder("Play") / "record.xml"));
    EXPECT_FALSE(std::filesystem::exists(ProfileFolder("Games")));
    EXPECT_EQ(controller.RenameProfile("Default", "X").error, ProfileError::kDefault);

    // Deleting the active profile goes back to the default first.
    observer_.events.clear();
    EXPECT_EQ(controller.DeleteProfile("Default").error, ProfileError::kDefault);
    ASSERT_TRUE(controller.DeleteProfile("Play").ok());
    EXPECT_EQ(controller.activeProfile(), "Default");
    EXPECT_EQ(controller.Profiles(), std::vector<std::string>{"Default"});
    EXPECT_EQ(observer_.Count("profile"), 2);
    EXPECT_EQ(GetKeyAssignmentStore().path(), dir_.path() / "record.xml");

    // Export and import through the controller.
    const auto file = dir_.path() / "default.keydeck-profile";
    ASSERT_TRUE(controller.ExportProfile("Default", file).ok());
    const ProfileResult imported = controller.ImportProfile(file, "Copy");
    ASSERT_TRUE(imported.ok()) << imported.message;
    EXPECT_EQ(testing::ReadBytes(ProfileFolder("Copy") / "record.xml"), defaultRecords);
    EXPECT_EQ(controller.ImportProfile(file, "Copy").error, ProfileError::kExists);
}

// A key held while the profile changes finishes with the table of its press;
// a switch key is swallowed and the switch waits for the controller's thread.
TEST_F(KeyboardControllerTest, KeysHeldAcrossASwitchFinishWithTheTableOfTheirPress) {
    KeyboardController& controller = StartWithProfiles();
    controller.AssignKey(KeyTo(0x41, "A", 0x42, "B"));
    controller.AssignKey(SwitchKey(0x70, "F1", "next"));
    ASSERT_TRUE(controller.CreateProfile("Games", false).ok());
    ASSERT_TRUE(controller.SwitchProfile("Games").ok());
    controller.AssignKey(KeyTo(0x41, "A", 0x43, "C"));
    controller.AssignKey(SwitchKey(0x71, "F2", "Default"));
    ASSERT_TRUE(controller.SwitchProfile("Default").ok());
    injector_.Clear();

    const struct {
        const char* step;
        std::uint32_t vk;
        bool down;
        bool swallowed;
    } script[] = {
        {"A down under Default sends B", 0x41, true, true},
        {"F1 down asks for the next profile", 0x70, true, true},
        {"F1 up finishes under Default", 0x70, false, true},
    };
    for (const auto& s : script) {
        EXPECT_EQ(Key(s.vk, s.down), s.swallowed) << s.step;
    }
    // The hook did not wait: the switch runs on this thread.
    EXPECT_EQ(controller.activeProfile(), "Default");
    ASSERT_TRUE(RunUntil([&] { return controller.activeProfile() == "Games"; }));
    EXPECT_TRUE(Key(0x41, true));   // auto-repeat of the held A: still B
    EXPECT_TRUE(Key(0x41, false));  // its release: B comes up, never C
    EXPECT_TRUE(Key(0x41, true));   // a new press: the new table's C
    EXPECT_TRUE(Key(0x41, false));
    EXPECT_FALSE(Key(0x70, true));  // F1 means nothing in Games
    EXPECT_FALSE(Key(0x70, false));
    EXPECT_TRUE(Key(0x71, true));  // F2 goes back by name
    EXPECT_TRUE(Key(0x71, false));
    ASSERT_TRUE(RunUntil([&] { return controller.activeProfile() == "Default"; }));
    EXPECT_EQ(Injected(),
              (std::vector<std::pair<uint8_t, bool>>{
                  {0x42, true}, {0x42, true}, {0x42, false}, {0x43, true}, {0x43, false}}));
}

// Per-application switching joined to the controller, the watcher simulated.
TEST_F(KeyboardControllerTest, TheWindowInFrontSwitchesAndAChoiceByHandHoldsUntilFocusMoves) {
    KeyboardController& controller = StartWithProfiles();
    controller.SetMainLighting(5, {3, 2, kKeep, kKeep});
    ASSERT_TRUE(controller.CreateProfile("Games", false).ok());
    ASSERT_TRUE(controller.CreateProfile("Work", true).ok());
    ASSERT_TRUE(controller.SwitchProfile("Games").ok());
    controller.SetMainLighting(9, {1, 1, kKeep, kKeep});
    ASSERT_TRUE(controller.SwitchProfile("Default").ok());
    const std::filesystem::path rulesFile = dir_.path() / "profile_rules.xml";

    auto owned = std::make_unique<SimForegroundWatcher>(dispatcher_);
    SimForegroundWatcher& watcher = *owned;
    ProfileAutomation automation(
        controller, ForegroundWatching{{ForegroundWatcherKind::X11, {}}, std::move(owned)},
        rulesFile);
    automation.Start();
    EXPECT_TRUE(watcher.started());
    EXPECT_EQ(automation.statusLine(), "Following the window in front: X11");
    EXPECT_FALSE(std::filesystem::exists(rulesFile));  // no rules, no file
    ASSERT_TRUE(automation.SetRules({{RuleMatch::WindowClass, "Game", "Games"}}).ok);
    EXPECT_EQ(LoadProfileRules(rulesFile).rules, automation.rules());

    const ForegroundWindow game{1, "game", "/opt/game", "Game", "Level 1"};
    const ForegroundWindow editor{2, "editor", "/usr/bin/editor", "Editor", "notes"};
    const auto focus = [&](const ForegroundWindow& window, const char* expected) {
        keyboard_.ClearReports();
        watcher.Focus(window);
        return RunUntil([&] { return controller.activeProfile() == expected; });
    };
    ASSERT_TRUE(focus(game, "Games"));
    EXPECT_EQ(controller.effect(), 9);
    EXPECT_EQ(Sent(), LightingOfStores());  // Games' lighting reached the keyboard
    ASSERT_TRUE(focus(editor, "Default"));
    EXPECT_EQ(controller.effect(), 5);
    EXPECT_EQ(Sent(), LightingOfStores());
    EXPECT_EQ(automation.recentWindows().size(), 2u);

    // By hand while the game is in front: it holds while that window stays,
    // and becomes the profile of windows no rule names.
    ASSERT_TRUE(focus(game, "Games"));
    ASSERT_TRUE(controller.SwitchProfile("Work").ok());
    ForegroundWindow retitled = game;
    retitled.title = "Level 2";
    watcher.Focus(retitled);
    dispatcher_.RunFor(std::chrono::milliseconds(50), [] { return false; });
    EXPECT_EQ(controller.activeProfile(), "Work");
    ASSERT_TRUE(focus(editor, "Work"));
    ASSERT_TRUE(focus(game, "Games"));
    ASSERT_TRUE(focus(editor, "Work"));
    // The next run starts in the profile chosen by hand, not a rule's.
    ASSERT_TRUE(focus(game, "Games"));
    EXPECT_EQ(LoadPreferences(Preferences()).activeProfile, "Work");

    // A renamed profile keeps its rules, in memory and in the file.
    ASSERT_TRUE(controller.RenameProfile("Games", "Play").ok());
    EXPECT_EQ(controller.activeProfile(), "Play");
    const ProfileRules renamed{{RuleMatch::WindowClass, "Game", "Play"}};
    EXPECT_EQ(automation.rules(), renamed);
    EXPECT_EQ(LoadProfileRules(rulesFile).rules, renamed);
    ASSERT_TRUE(focus(editor, "Work"));
    ASSERT_TRUE(focus(game, "Play"));
}

TEST_F(KeyboardControllerTest, ARulesFileThatCannotBeReadIsNotWrittenOver) {
    KeyboardController& controller = StartWithProfiles();
    ASSERT_TRUE(controller.CreateProfile("Games", false).ok());
    const std::filesystem::path rulesFile = dir_.path() / "profile_rules.xml";
    const std::string broken = "<profile_rules><rule match=\"class\" text=\"Game\"";
    testing::WriteBytes(rulesFile, broken);
    ProfileAutomation automation(controller, ForegroundWatching{}, rulesFile);
    automation.Start();
    EXPECT_FALSE(automation.rulesLoadError().empty());
    EXPECT_EQ(automation.statusLine(), "Per-application switching is not available here.");

    const auto saved = automation.SetRules({{RuleMatch::Program, "game", "Games"}});
    EXPECT_FALSE(saved.ok);
    EXPECT_NE(saved.message.find("profile_rules.xml"), std::string::npos) << saved.message;
    EXPECT_EQ(testing::ReadBytes(rulesFile), broken);
    // They apply all the same for this run.
    EXPECT_EQ(automation.rules().size(), 1u);
}

}  // namespace
}  // namespace keydeck
