#include "controller/instance_verbs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/instance_messages.h"
#include "controller/keyboard_controller.h"
#include "platform/dispatcher.h"
#include "platform/sim/sim_input.h"
#include "platform/sim/sim_keyboard.h"
#include "platform/text.h"
#include "stores/app_settings.h"
#include "stores/key_assignment_store.h"
#include "stores/led_effect_store.h"
#include "stores/macro_store.h"
#include "stores/side_light_store.h"
#include "tests/protocol/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

using Bytes = std::vector<uint8_t>;

CommandLine Lighting(int32_t effect, MainLightingValues values, bool json = false) {
    CommandLine line;
    line.action = CommandAction::kVerb;
    line.verb = Verb::kLighting;
    line.effect = effect;
    line.values = values;
    line.json = json;
    return line;
}

CommandLine Side(int32_t mode, int32_t level) {
    CommandLine line;
    line.action = CommandAction::kVerb;
    line.verb = Verb::kSide;
    line.mode = mode;
    line.level = level;
    return line;
}

CommandLine Plain(Verb verb, bool json = false) {
    CommandLine line;
    line.action = CommandAction::kVerb;
    line.verb = verb;
    line.json = json;
    return line;
}

class InstanceVerbsTest : public ::testing::Test {
protected:
    InstanceVerbsTest() : keyboard_(Config()) {}

    static SimKeyboard::Config Config() {
        SimKeyboard::Config config;
        config.firmwareVersion = 0x0102;
        return config;
    }

    void SetUp() override {
        dispatcher_.BindToCurrentThread();
        GetAppSettings().identity = DeviceIdentity{0x1A2C, 0x6700, 1, 1};
        LoadStores(dir_.path());
        GetKeyAssignmentStore().Clear();
    }

    static void LoadStores(const std::filesystem::path& dir) {
        GetKeyAssignmentStore().Load(dir / "record.xml");
        GetMacroStore().Load(dir / "macro.xml");
        GetSideLightStore().Load(dir / "sidemodel.xml");
        GetLedEffectStore().Load(dir / "ledeffect.xml");
    }

    // The keyboard opened as a one-off command opens it.
    KeyboardController& Open() {
        controller_ = std::make_unique<KeyboardController>(
            ControllerPlatform{keyboard_, dispatcher_, injector_, launcher_, workstation_, clock_,
                               SleepFor, refusals_});
        controller_->OpenKeyboard();
        keyboard_.ClearReports();
        return *controller_;
    }

    // The running instance's way: the request and the answer as bytes.
    VerbOutcome RunThroughMessages(const CommandLine& line, const InstanceActions& actions) {
        const std::optional<CommandLine> request = DecodeVerbRequest(EncodeVerbRequest(line));
        EXPECT_TRUE(request.has_value());
        if (!request) return {};
        const std::optional<VerbOutcome> answer =
            DecodeVerbOutcome(EncodeVerbOutcome(RunVerbOn(*controller_, *request, &actions)));
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(VerbOutcome{});
    }

    std::vector<Bytes> Sent() const {
        std::vector<Bytes> sent;
        for (const auto& report : keyboard_.Reports()) {
            if (report.kind != SimKeyboard::Report::Kind::kGetFeature) sent.push_back(report.bytes);
        }
        return sent;
    }

    TempDir dir_;
    SimKeyboard keyboard_;
    QueueDispatcher dispatcher_;
    SimKeyInjector injector_;
    SimProgramLauncher launcher_;
    SimWorkstation workstation_;
    FakeClock clock_;
    AccessRefusals refusals_;
    std::unique_ptr<KeyboardController> controller_;
};

TEST_F(InstanceVerbsTest, TheRunningInstanceAnswersEveryVerb) {
    struct Case {
        const char* what;
        CommandLine line;
        int exitCode;
        std::vector<std::string> outHas;  // each found in standard output
        std::string errHas;               // found in standard error; empty: nothing there
        std::vector<Bytes> sent;
        int shown = 0;
        int quit = 0;
    };
    KeyRecord record;
    record.code = 0x41;
    record.type = AssignmentType::Key;
    record.name = "A";
    record.group = "B";
    const Case cases[] = {
        {"status",
         Plain(Verb::kStatus),
         kExitOk,
         {"KeyDeck:         running\n", "Keyboard:        connected\n", "v1.2\n"},
         {},
         {}},
        {"lighting",
         Lighting(5, {3, 2, kKeep, kKeep}),
         kExitOk,
         {},
         {},
         {{0x07, 0xFF, 0xFF, 0x05, 0x03, 0x02, 0x00, 0x00}}},
        {"status after it",
         Plain(Verb::kStatus, true),
         kExitOk,
         {"\"running\":true,\"connected\":true,\"firmwareVersion\":\"1.2\",\"effect\":5,"},
         {},
         {}},
        {"lighting with the state after it",
         Lighting(21, {4, 0, 1, 3}, true),
         kExitOk,
         {"\"effect\":21,"},
         {},
         {{0x07, 0xFF, 0xFF, 0x15, 0x04, 0x00, 0x02, 0x01}}},
        {"effect out of range", Lighting(22, {}), kExitUsage, {}, "keydeck: ", {}},
        {"brightness out of range",
         Lighting(3, {6, kKeep, kKeep, kKeep}),
         kExitUsage,
         {},
         "keydeck: ",
         {}},
        {"side light",
         Side(4, 2),
         kExitOk,
         {},
         {},
         {{0x07, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x24, 0x00}}},
        {"side level out of range", Side(4, 8), kExitUsage, {}, "keydeck: ", {}},
        {"show", Plain(Verb::kShow), kExitOk, {}, {}, {}, 1, 0},
        {"quit", Plain(Verb::kQuit), kExitOk, {}, {}, {}, 0, 1},
        {"no assignments", Plain(Verb::kAssignments), kExitOk, {"No key is assigned.\n"}, {}, {}},
    };
    KeyboardController& controller = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keyboard_.ClearReports();
        int shown = 0;
        int quit = 0;
        const InstanceActions actions{[&] { ++shown; }, [&] { ++quit; }};
        const VerbOutcome outcome = RunThroughMessages(c.line, actions);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        for (const std::string& part : c.outHas) {
            EXPECT_NE(outcome.out.find(part), std::string::npos) << outcome.out;
        }
        if (c.outHas.empty()) {
            EXPECT_EQ(outcome.out, "");
        }
        if (c.errHas.empty()) {
            EXPECT_EQ(outcome.err, "");
        } else {
            EXPECT_EQ(outcome.err.rfind(c.errHas, 0), 0u) << outcome.err;
        }
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(quit, c.quit);
    }
    // What came from outside is stored as the window would store it.
    LedEffectStore reloaded;
    ASSERT_TRUE(reloaded.Load(dir_.path() / "ledeffect.xml"));
    EXPECT_EQ(reloaded.sel, 21);
    EXPECT_EQ(controller.sideMode(), 4);

    controller.AssignKey(record);
    EXPECT_EQ(RunThroughMessages(Plain(Verb::kAssignments), {}).out, "A : B\n");
    EXPECT_EQ(RunThroughMessages(Plain(Verb::kAssignments, true), {}).out,
              "[{\"code\":65,\"name\":\"A\",\"group\":\"B\"}]\n");
}

TEST_F(InstanceVerbsTest, WhatWentWrongIsInTheExitCode) {
    KeyboardController& controller = Open();
    const InstanceActions none{};

    // Without a window there is nothing to show, quit or list.
    for (const Verb verb : {Verb::kShow, Verb::kQuit, Verb::kAssignments}) {
        const VerbOutcome outcome = RunVerbOn(controller, Plain(verb), nullptr);
        EXPECT_EQ(outcome.exitCode, kExitNotRunning);
        EXPECT_EQ(outcome.err, "keydeck: KeyDeck is not running.\n");
    }
    EXPECT_NE(RunVerbOn(controller, Plain(Verb::kStatus), nullptr).out.find("not running"),
              std::string::npos);

    keyboard_.SetFailTransfers(true);
    VerbOutcome outcome = RunVerbOn(controller, Lighting(2, {}), &none);
    EXPECT_EQ(outcome.exitCode, kExitFailed);
    EXPECT_EQ(outcome.err, "keydeck: the keyboard did not take the report\n");
    keyboard_.SetFailTransfers(false);

    // The stores' folder goes away: the change stays in memory, and says so.
    const std::filesystem::path gone = dir_.path() / "gone";
    std::filesystem::create_directory(gone);
    LoadStores(gone);
    std::filesystem::remove_all(gone);
    // Each change says so, not only the first (the window is told once).
    for (const int32_t level : {5, 6}) {
        outcome = RunVerbOn(controller, Side(3, level), &none);
        EXPECT_EQ(outcome.exitCode, kExitFailed);
        EXPECT_EQ(outcome.err,
                  "keydeck: could not save " + PathToUtf8(gone / "sidemodel.xml") + "\n");
        EXPECT_EQ(GetSideLightStore().GetEntry(3)->level, level);
    }
    EXPECT_EQ(RunVerbOn(controller, Lighting(3, {}), &none).err,
              "keydeck: could not save " + PathToUtf8(gone / "ledeffect.xml") + "\n");
    LoadStores(dir_.path());

    keyboard_.Unplug();
    KeyboardController& offline = Open();
    ASSERT_FALSE(offline.connected());
    outcome = RunVerbOn(offline, Lighting(7, {}, true), &none);
    EXPECT_EQ(outcome.exitCode, kExitNotConnected);
    EXPECT_EQ(outcome.err, "keydeck: stored; no keyboard is connected\n");
    EXPECT_NE(outcome.out.find("\"connected\":false"), std::string::npos) << outcome.out;
    EXPECT_EQ(GetLedEffectStore().sel, 7);
}

CommandLine Profile(std::string name, bool list = false, bool json = false) {
    CommandLine line = Plain(Verb::kProfile, json);
    line.profile = std::move(name);
    line.listProfiles = list;
    return line;
}

// Through the running instance's messages and in a process of its own alike.
TEST_F(InstanceVerbsTest, TheProfileVerbListsAndSwitches) {
    std::filesystem::create_directories(dir_.path() / "profiles" / "Games");
    ControllerPlatform platform{keyboard_,    dispatcher_, injector_, launcher_,
                                workstation_, clock_,      SleepFor,  refusals_};
    platform.profiles = ProfileLibrary(dir_.path());
    platform.preferencesFile = dir_.path() / "preferences.xml";
    controller_ = std::make_unique<KeyboardController>(std::move(platform));
    controller_->OpenKeyboard();
    const InstanceActions actions;
    const struct {
        const char* what;
        CommandLine line;
        VerbOutcome expected;
        const char* active;
        std::size_t reports;
    } cases[] = {
        {"list", Profile({}, true), {kExitOk, "* Default\n  Games\n", {}}, "Default", 0},
        {"unknown",
         Profile("Nope"),
         {kExitUsage, {}, "keydeck: No profile is named \"Nope\".\n"},
         "Default",
         0},
        {"by name", Profile("Games"), {}, "Games", 2},
        {"the active one again", Profile("Games"), {}, "Games", 0},
        {"next wraps round", Profile("next"), {}, "Default", 2},
        {"list as JSON",
         Profile({}, true, true),
         {kExitOk, "{\"active\":\"Default\",\"profiles\":[\"Default\",\"Games\"]}\n", {}},
         "Default",
         0},
    };
    for (const bool throughMessages : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (throughMessages ? " (instance)" : " (here)"));
            keyboard_.ClearReports();
            const VerbOutcome got = throughMessages ? RunThroughMessages(c.line, actions)
                                                    : RunVerbOn(*controller_, c.line, nullptr);
            EXPECT_EQ(got, c.expected);
            EXPECT_EQ(controller_->activeProfile(), c.active);
            // A switch sends the profile's lighting and side light.
            EXPECT_EQ(Sent().size(), c.reports);
        }
    }
}

}  // namespace
}  // namespace keydeck
