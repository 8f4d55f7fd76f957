#include "input/key_assignment_actions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sim/sim_input.h"
#include "stores/app_settings.h"
#include "stores/key_assignment_store.h"
#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

using Sent = SimKeyInjector::Sent;

Sent SentDown(std::uint8_t vk, std::uint8_t scan = 0, std::uint32_t extra = 0) {
    return {vk, scan, extra, kInjectedEventMarker, {}};
}
Sent SentUp(std::uint8_t vk, std::uint8_t scan = 0, std::uint32_t extra = 0) {
    return {vk, scan, kKeyEventFKeyUp | extra, kInjectedEventMarker, {}};
}

// Records of one store file: (code, type, repeat, items "code:state:delay ...").
class KeyAssignmentActionsTest : public ::testing::Test {
protected:
    KeyAssignmentActionsTest() {
        FunKeyEntry notepad;
        notepad.code = 10001;
        notepad.path = "notepad.exe";
        settings_.funKeys.push_back(notepad);
    }

    void Load(const std::string& records) {
        const auto file = dir_.path() / "record.xml";
        std::ofstream(file) << "<?xml version=\"1.0\"?>\n" << records;
        ASSERT_TRUE(store_.Load(file));
        Publish();
    }
    // What the main window does after every change.
    void Publish() { actions_.Publish(MakeHookSnapshot(store_, settings_, connected_, editor_)); }

    bool Event(std::uint32_t message, std::uint32_t vk, std::uint32_t flags = 0,
               std::uint32_t scan = 0, std::uintptr_t extra = 0) {
        KeyboardHookEvent event;
        event.vkCode = vk;
        event.flags = flags;
        event.scanCode = scan;
        event.extraInfo = extra;
        int code = 0;
        return actions_.OnHookEvent(code, message, event);
    }
    std::vector<std::int32_t> QueuedCodes(bool withState = true) {
        std::vector<std::int32_t> out;
        for (const auto& s : actions_.QueuedSteps())
            out.push_back(withState ? s.code * 10 + s.state : s.code);
        return out;
    }

    TempDir dir_;
    KeyAssignmentStore store_;
    AppSettings settings_;
    SimKeyInjector injector_{{{0x42, 0x30}, {0x10, 0x2A}, {0x11, 0x1D}}};
    SimProgramLauncher launcher_;
    SimWorkstation workstation_;
    bool connected_ = true;
    MacroEditorHookState editor_;
    int wakes_ = 0;
    std::vector<bool> captures_;
    std::recursive_mutex lock_;
    // The player's clock: every wait lands `late` after its deadline.
    using TimePoint = KeyAssignmentActions::TimePoint;
    TimePoint start_{};
    TimePoint now_{};
    std::chrono::milliseconds late_{0};
    std::vector<std::int64_t> deadlines_;  // ms from the start of the test
    std::function<void()> onWait_;         // runs inside each wait
    KeyAssignmentActions::StepClock FakeClock() {
        return {[this] { return now_; },
                [this](TimePoint deadline) {
                    deadlines_.push_back(
                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - start_)
                            .count());
                    now_ = std::max(now_, deadline + late_);
                    if (onWait_) onWait_();
                }};
    }
    KeyAssignmentActions actions_{
        {injector_, launcher_, workstation_, [this] { ++wakes_; }, FakeClock(),
         [this](bool capture) { captures_.push_back(capture); }},
        lock_};
};

constexpr const char* kMacroAXml =
    "<record code=\"65\" type=\"0\" repeat=\"2\" name=\"A\" group=\"m\">"
    "<item code=\"66\" state=\"0\" delay=\"120\"/><item code=\"66\" state=\"1\" delay=\"0\"/>"
    "</record>\n";
constexpr const char* kKeyAtoBXml =
    "<record code=\"65\" type=\"1\" repeat=\"0\"><item code=\"66\" state=\"0\" "
    "delay=\"0\"/></record>\n";
constexpr const char* kVolumeUpOnAXml =
    "<record code=\"65\" type=\"2\" repeat=\"0\"><item code=\"175\" state=\"0\" "
    "delay=\"0\"/></record>\n";
constexpr const char* kNotepadOnAXml =
    "<record code=\"65\" type=\"2\" repeat=\"0\"><item code=\"10001\" state=\"0\" "
    "delay=\"0\"/></record>\n";
constexpr const char* kCopyOnAXml =
    "<record code=\"65\" type=\"3\" repeat=\"0\">"
    "<item code=\"17\" state=\"1\" delay=\"11\"/><item code=\"67\" state=\"1\" delay=\"11\"/>"
    "<item code=\"17\" state=\"0\" delay=\"10\"/><item code=\"67\" state=\"0\" delay=\"10\"/>"
    "</record>\n";

struct Row {
    const char* name;
    const char* records;
    std::uint32_t message;
    std::vector<Sent> sent;
    std::vector<std::int32_t> queued;  // code * 10 + state
    int started;
};

class AssignmentTable : public KeyAssignmentActionsTest,
                        public ::testing::WithParamInterface<Row> {};

TEST_P(AssignmentTable, SwallowsAndActsByTypeAndMessage) {
    const Row& row = GetParam();
    Load(row.records);
    EXPECT_TRUE(Event(row.message, 0x41));
    EXPECT_EQ(injector_.sent(), row.sent);
    EXPECT_EQ(QueuedCodes(), row.queued);
    EXPECT_EQ(static_cast<int>(launcher_.started().size()), row.started);
}

INSTANTIATE_TEST_SUITE_P(
    Types, AssignmentTable,
    ::testing::Values(Row{"MacroDown", kMacroAXml, kWmKeyDown, {}, {}, 0},
                      Row{"MacroSysDown", kMacroAXml, kWmSysKeyDown, {}, {}, 0},
                      Row{"MacroUp", kMacroAXml, kWmKeyUp, {}, {660, 661, 660, 661}, 0},
                      Row{"MacroSysUp", kMacroAXml, kWmSysKeyUp, {}, {}, 0},
                      Row{"KeyDown", kKeyAtoBXml, kWmKeyDown, {SentDown(0x42, 0x30)}, {}, 0},
                      Row{"KeySysDown", kKeyAtoBXml, kWmSysKeyDown, {SentDown(0x42, 0x30)}, {}, 0},
                      Row{"KeyUp", kKeyAtoBXml, kWmKeyUp, {SentUp(0x42, 0x30)}, {}, 0},
                      Row{"KeySysUp", kKeyAtoBXml, kWmSysKeyUp, {SentUp(0x42, 0x30)}, {}, 0},
                      Row{"MediaDown", kVolumeUpOnAXml, kWmKeyDown, {SentDown(0xAF)}, {}, 0},
                      Row{"MediaUp", kVolumeUpOnAXml, kWmKeyUp, {SentUp(0xAF)}, {}, 0},
                      Row{"MediaSysUp", kVolumeUpOnAXml, kWmSysKeyUp, {SentUp(0xAF)}, {}, 0},
                      Row{"LauncherDown", kNotepadOnAXml, kWmKeyDown, {}, {}, 1},
                      Row{"LauncherSysDown", kNotepadOnAXml, kWmSysKeyDown, {}, {}, 1},
                      Row{"LauncherUp", kNotepadOnAXml, kWmKeyUp, {}, {}, 0},
                      Row{"LauncherSysUp", kNotepadOnAXml, kWmSysKeyUp, {}, {}, 0},
                      Row{"FunctionDown", kCopyOnAXml, kWmKeyDown, {}, {170, 670}, 0},
                      Row{"FunctionUp", kCopyOnAXml, kWmKeyUp, {}, {171, 671}, 0},
                      Row{"FunctionSysUp", kCopyOnAXml, kWmSysKeyUp, {}, {171, 671}, 0},
                      Row{"FunctionOtherMessage", kCopyOnAXml, 0x102, {}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyAssignmentActionsTest, LauncherGetsPathAndArguments) {
    settings_.funKeys[0].argm = "a b";
    Load(kNotepadOnAXml);  // the snapshot copies the entry
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));
    EXPECT_EQ(launcher_.started(),
              (std::vector<SimProgramLauncher::Started>{{"notepad.exe", "a b"}}));
}

TEST_F(KeyAssignmentActionsTest, InjectedAndMarkedEventsPassUntouched) {
    Load(kKeyAtoBXml);
    EXPECT_FALSE(Event(kWmKeyDown, 0x41, kLlkhfInjected));
    EXPECT_FALSE(Event(kWmKeyDown, 0x41, 0, 0, kInjectedEventMarker));
    EXPECT_TRUE(injector_.sent().empty());
}

TEST_F(KeyAssignmentActionsTest, UnassignedAndDisconnectedKeysPass) {
    Load(kKeyAtoBXml);
    EXPECT_FALSE(Event(kWmKeyDown, 0x43));
    // Extended A is another key code.
    EXPECT_FALSE(Event(kWmKeyDown, 0x41, kLlkhfExtended));
    connected_ = false;
    Publish();
    EXPECT_FALSE(Event(kWmKeyDown, 0x41));
    EXPECT_FALSE(Event(kWmKeyUp, 0x41));
    EXPECT_TRUE(injector_.sent().empty());
}

TEST_F(KeyAssignmentActionsTest, ExtendedKeyCodeMatchesItsRecord) {
    Load("<record code=\"269\" type=\"1\"><item code=\"66\"/></record>\n");  // pad Enter
    EXPECT_FALSE(Event(kWmKeyDown, 0x0D));
    EXPECT_TRUE(Event(kWmKeyDown, 0x0D, kLlkhfExtended));
}

TEST_F(KeyAssignmentActionsTest, AutoRepeatOfAKeyRecordSendsRepeatedDownsAndOneUp) {
    Load(kKeyAtoBXml);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Event(kWmKeyDown, 0x41));
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));
    EXPECT_EQ(injector_.sent(), (std::vector<Sent>{SentDown(0x42, 0x30), SentDown(0x42, 0x30),
                                                   SentDown(0x42, 0x30), SentUp(0x42, 0x30)}));
}

TEST_F(KeyAssignmentActionsTest, KeyRecordOnShiftAlsoReleasesShift) {
    Load("<record code=\"16\" type=\"1\"><item code=\"66\"/></record>\n");
    EXPECT_TRUE(Event(kWmKeyUp, 0x10));
    EXPECT_EQ(injector_.sent(), (std::vector<Sent>{SentUp(0x42, 0x30), SentUp(0x10, 0x2A)}));
}

TEST_F(KeyAssignmentActionsTest, KeyRecordSwallowsScanCodesWithBit0x200WithoutSending) {
    Load(kKeyAtoBXml);
    EXPECT_TRUE(Event(kWmKeyDown, 0x41, 0, 0x21E));
    EXPECT_TRUE(injector_.sent().empty());
}

TEST_F(KeyAssignmentActionsTest, PassedOverRecordsLetTheNextRecordOrTheSystemAct) {
    Load(std::string("<record code=\"65\" type=\"1\"/>\n") +                   // Key without items
         "<record code=\"65\" type=\"2\"><item code=\"10099\"/></record>\n" +  // unknown funkey
         "<record code=\"65\" type=\"7\"><item code=\"67\"/></record>\n" +     // unknown type
         kVolumeUpOnAXml);
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));
    EXPECT_EQ(injector_.sent(), (std::vector<Sent>{SentDown(0xAF), SentUp(0xAF)}));
    Load(
        "<record code=\"65\" type=\"1\"/>\n<record code=\"65\" type=\"2\"><item "
        "code=\"10099\"/></record>\n");
    EXPECT_FALSE(Event(kWmKeyDown, 0x41));
}

TEST_F(KeyAssignmentActionsTest, AllButtonsCodeNeverMatches) {
    Load("<record code=\"2147483647\" type=\"1\"><item code=\"66\"/></record>\n");
    for (std::uint32_t vk = 0; vk < 256; ++vk) {
        EXPECT_FALSE(Event(kWmKeyDown, vk));
        EXPECT_FALSE(Event(kWmKeyDown, vk, kLlkhfExtended));
    }
}

TEST_F(KeyAssignmentActionsTest, MacroRepeatNotPositiveQueuesNothing) {
    Load("<record code=\"65\" type=\"0\" repeat=\"-1\"><item code=\"66\"/></record>\n");
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));
    EXPECT_TRUE(QueuedCodes().empty());
}

TEST_F(KeyAssignmentActionsTest, FunctionAutoRepeatQueuesNothingWhileTheDownStepWaits) {
    Load(kCopyOnAXml);
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));
    EXPECT_EQ(actions_.LastComboDownStep().code, 67);
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));  // auto-repeat
    EXPECT_EQ(QueuedCodes(), (std::vector<std::int32_t>{170, 670}));
    actions_.PlayNextKeyStep();
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));  // the remembered step is still last
    EXPECT_EQ(QueuedCodes(), (std::vector<std::int32_t>{670}));
    actions_.PlayNextKeyStep();
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));  // taken: queue the downs again
    EXPECT_EQ(QueuedCodes(), (std::vector<std::int32_t>{170, 670}));
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));
    EXPECT_EQ(QueuedCodes(), (std::vector<std::int32_t>{170, 670, 171, 671}));
    EXPECT_EQ(actions_.LastComboDownStep().code, 0);
    EXPECT_EQ(actions_.LastComboDownStep().state, 1);
}

TEST_F(KeyAssignmentActionsTest, EditorSinkGetsTheEventsTheEditorTakesWithTheirTimes) {
    Load(kKeyAtoBXml);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got;  // message, time
    actions_.SetEditorSink([&](std::uint32_t message, const KeyboardHookEvent& event) {
        got.emplace_back(message, event.time);
    });
    editor_ = {true, false, AssignmentType::Macro, 0, true};
    Publish();
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));  // not recording, type Macro: assignments act
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));
    EXPECT_TRUE(got.empty());
    editor_.storeRecording = true;
    connected_ = false;  // the editor comes before the connected test
    Publish();
    KeyboardHookEvent event;
    event.vkCode = 0x43;
    event.time = 1234;
    int code = 0;
    std::uint32_t message = kWmKeyDown;
    EXPECT_TRUE(actions_.OnHookEvent(code, message, event));
    event.time = 1301;
    message = kWmKeyUp;
    EXPECT_TRUE(actions_.OnHookEvent(code, message, event));
    editor_ = {true, false, AssignmentType::Key, 1, false};
    Publish();
    EXPECT_TRUE(Event(kWmKeyDown, 0x44));
    EXPECT_FALSE(Event(kWmKeyUp, 0x44));  // the Key page leaves releases alone
    EXPECT_FALSE(Event(kWmKeyDown, 0x43, 0, 0, kInjectedEventMarker));  // still dropped first
    EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                       {kWmKeyDown, 1234}, {kWmKeyUp, 1301}, {kWmKeyDown, 0}}));
    actions_.SetEditorSink({});
    EXPECT_TRUE(Event(kWmKeyDown, 0x44));  // still the editor's, though nobody listens
    editor_ = {};
    Publish();
    EXPECT_FALSE(Event(kWmKeyDown, 0x43));
    EXPECT_EQ(injector_.sent().size(), 2u);  // only the Key record's down and up
}

TEST_F(KeyAssignmentActionsTest, EveryAppendWakesThePlayerAndNothingElseDoes) {
    Load(std::string(kMacroAXml) + kCopyOnAXml);
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));  // the macro: nothing queued
    EXPECT_EQ(wakes_, 0);
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));
    EXPECT_EQ(wakes_, 1);
    EXPECT_FALSE(Event(kWmKeyUp, 0x43));
    EXPECT_EQ(wakes_, 1);
}

// Counts what the player asks of the system timer.
class TimerLog final : public ITimerResolution {
public:
    void Raise() override { log.push_back('+'); }
    void Release() override { log.push_back('-'); }
    std::string log;
};

TEST_F(KeyAssignmentActionsTest, FineTimerOnlyWhileStepsAreQueued) {
    Load(kMacroAXml);  // four steps per release of A
    const auto timer = std::make_shared<TimerLog>();
    {
        KeyAssignmentActions actions{
            {injector_, launcher_, workstation_, {}, FakeClock(), {}, timer}, lock_};
        actions.Publish(MakeHookSnapshot(store_, settings_, true, {}));
        int code = 0;
        KeyboardHookEvent event;
        event.vkCode = 0x41;
        const auto release = [&] {
            std::uint32_t message = kWmKeyUp;
            ASSERT_TRUE(actions.OnHookEvent(code, message, event));
        };
        actions.PlayNextKeyStep();  // idle: the system timer stays as it is
        EXPECT_EQ(timer->log, "");
        release();
        release();  // appended while playing: still one request
        EXPECT_EQ(timer->log, "+");
        for (int i = 0; i < 7; ++i) actions.PlayNextKeyStep();
        EXPECT_EQ(timer->log, "+");
        actions.PlayNextKeyStep();  // the last step: given back
        EXPECT_EQ(timer->log, "+-");
        release();  // a window that closes with steps queued gives it back too
    }
    EXPECT_EQ(timer->log, "+-+-");
}

TEST_F(KeyAssignmentActionsTest, EveryPublishTellsTheHookWhetherToTakeTheKeyboards) {
    Load(kKeyAtoBXml);
    connected_ = false;
    Publish();
    editor_ = {true, false, AssignmentType::Key, 1, false};
    Publish();
    EXPECT_EQ(captures_, (std::vector<bool>{true, false, true}));
}

TEST_F(KeyAssignmentActionsTest, NothingActsBeforeTheFirstSnapshot) {
    const auto file = dir_.path() / "record.xml";
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n" << kKeyAtoBXml;
    ASSERT_TRUE(store_.Load(file));
    EXPECT_FALSE(Event(kWmKeyDown, 0x41));
    EXPECT_FALSE(Event(kWmKeyUp, 0x41));
    EXPECT_TRUE(injector_.sent().empty());
}

TEST_F(KeyAssignmentActionsTest, SnapshotIsACopyThatLaterStoreChangesDoNotReach) {
    Load(kKeyAtoBXml);
    const auto file = dir_.path() / "record.xml";
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n"
                        << "<record code=\"67\" type=\"1\"><item code=\"68\"/></record>\n";
    ASSERT_TRUE(store_.Load(file));  // not published
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));
    EXPECT_FALSE(Event(kWmKeyDown, 0x43));
    EXPECT_FALSE(Event(kWmKeyUp, 0x43));
    Publish();
    EXPECT_FALSE(Event(kWmKeyDown, 0x41));
    EXPECT_TRUE(Event(kWmKeyDown, 0x43));
}

// The hook thread decides while the UI thread publishes and the task thread
// plays; under ThreadSanitizer this shows the three share nothing unguarded.
TEST(KeyAssignmentActionsThreadsTest, PublishingWhileTheHookThreadDecidesLosesNoRelease) {
    SimKeyInjector injector;
    SimProgramLauncher launcher;
    SimWorkstation workstation;
    std::recursive_mutex lock;
    KeyAssignmentActions actions{{injector, launcher, workstation, {}}, lock};
    HookSnapshot withKey;
    KeyRecord record;
    record.code = 0x41;
    record.type = AssignmentType::Key;
    record.items.push_back({0x42, 0, 0, ""});
    withKey.records.push_back(record);
    withKey.connected = true;
    std::atomic<bool> done{false};
    std::thread ui([&] {
        for (int i = 0; !done; ++i) actions.Publish(i % 2 ? withKey : HookSnapshot{});
    });
    int passedDowns = 0;
    int passedUps = 0;
    for (int i = 0; i < 2000; ++i) {
        for (std::uint32_t message : {kWmKeyDown, kWmKeyUp}) {
            int code = 0;
            KeyboardHookEvent event;
            event.vkCode = 0x41;
            if (!actions.OnHookEvent(code, message, event)) {
                ++(message == kWmKeyDown ? passedDowns : passedUps);
            }
        }
        actions.PlayNextKeyStep();
    }
    done = true;
    ui.join();
    // Every press ends the way it began: passed with a passed release, or a B
    // down with a B up.
    EXPECT_EQ(passedDowns, passedUps);
    int downs = 0;
    int ups = 0;
    for (const auto& sent : injector.sent()) ++((sent.flags & kKeyEventFKeyUp) ? ups : downs);
    EXPECT_EQ(downs, ups);
    EXPECT_EQ(downs + passedDowns, 2000);
}

TEST_F(KeyAssignmentActionsTest, PlayerSendsOneStepPerCallWithFlagsAndLocksForTheLockCode) {
    Load(
        "<record code=\"65\" type=\"0\" repeat=\"1\">"
        "<item code=\"91\" state=\"0\" delay=\"5\"/><item code=\"11111\" state=\"0\" "
        "delay=\"999\"/>"
        "<item code=\"91\" state=\"1\" delay=\"7\"/><item code=\"66\" state=\"2\" delay=\"0\"/>"
        "</record>\n");
    auto& actions = actions_;
    actions.PlayNextKeyStep();  // empty queue: nothing
    EXPECT_TRUE(injector_.sent().empty());
    int code = 0;
    std::uint32_t message = kWmKeyUp;
    KeyboardHookEvent event;
    event.vkCode = 0x41;
    ASSERT_TRUE(actions.OnHookEvent(code, message, event));
    for (int i = 0; i < 4; ++i) actions.PlayNextKeyStep();
    EXPECT_EQ(injector_.sent(),
              (std::vector<Sent>{SentDown(0x5B, 0, kKeyEventFExtendedKey),
                                 SentUp(0x5B, 0, kKeyEventFExtendedKey), SentDown(0x42, 0x30)}));
    EXPECT_EQ(workstation_.lockCount(), 1);
    // Each step waits for its deadline from the run's start; the lock step adds none.
    EXPECT_EQ(deadlines_, (std::vector<std::int64_t>{5, 12, 12}));
    EXPECT_TRUE(actions.QueuedSteps().empty());
}

TEST(KeyStepPlaybackTest, RealTaskThreadPlaysAMacroWithItsDelays) {
    TempDir dir;
    const auto file = dir.path() / "record.xml";
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n"
                        << "<record code=\"65\" type=\"0\" repeat=\"1\">"
                           "<item code=\"66\" state=\"0\" delay=\"30\"/>"
                           "<item code=\"66\" state=\"1\" delay=\"30\"/>"
                           "<item code=\"67\" state=\"0\" delay=\"0\"/></record>\n";
    KeyAssignmentStore store;
    ASSERT_TRUE(store.Load(file));
    AppSettings settings;
    SimKeyInjector injector;
    SimProgramLauncher launcher;
    SimWorkstation workstation;
    TaskThread thread;
    KeyAssignmentActions actions{{injector, launcher, workstation, {}}, thread.KeyStepLock()};
    actions.Publish(MakeHookSnapshot(store, settings, true, {}));
    ASSERT_EQ(thread.Start(&actions), 0);
    thread.SetCallbacks(
        [](void* self) { static_cast<KeyAssignmentActions*>(self)->PlayNextKeyStep(); }, nullptr,
        nullptr);
    int code = 0;
    std::uint32_t message = kWmKeyUp;
    KeyboardHookEvent event;
    event.vkCode = 0x41;
    ASSERT_TRUE(actions.OnHookEvent(code, message, event));
    for (int i = 0; i < 5000 && injector.sent().size() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread.Stop(true);
    const auto sent = injector.sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].vk, 0x42);
    EXPECT_EQ(sent[1].flags, kKeyEventFKeyUp);
    EXPECT_EQ(sent[2].vk, 0x43);
    // No step before its deadline, counted from the first: a late step makes
    // the next gap shorter instead of pushing the rest back.
    EXPECT_GE(sent[1].at - sent[0].at, std::chrono::milliseconds(30));
    EXPECT_GE(sent[2].at - sent[0].at, std::chrono::milliseconds(60));
}

// One macro "B down 10 ms, B up 10 ms" on A in each play mode.
std::string MacroOnA(const char* play, int repeat = 1, int key = 65) {
    std::string record = "<record code=\"" + std::to_string(key) + "\" type=\"0\" repeat=\"" +
                         std::to_string(repeat) + "\" name=\"A\" group=\"m\"";
    if (*play != 0) record += std::string(" play=\"") + play + "\"";
    return record +
           "><item code=\"66\" state=\"0\" delay=\"10\"/>"
           "<item code=\"66\" state=\"1\" delay=\"10\"/></record>\n";
}

struct PlayRow {
    const char* name;
    const char* play;
    std::vector<std::uint32_t> messages;  // events of A, in order
    std::vector<std::int32_t> queued;     // code * 10 + state afterwards
};

class PlayModeTable : public KeyAssignmentActionsTest,
                      public ::testing::WithParamInterface<PlayRow> {};

TEST_P(PlayModeTable, QueuesOnTheModesOwnMessageOnly) {
    const PlayRow& row = GetParam();
    Load(MacroOnA(row.play, 2));
    for (std::uint32_t message : row.messages) EXPECT_TRUE(Event(message, 0x41));
    EXPECT_EQ(QueuedCodes(), row.queued);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PlayModeTable,
    ::testing::Values(
        PlayRow{"ReleasePress", "", {kWmKeyDown, kWmKeyDown}, {}},
        PlayRow{"ReleaseRelease", "", {kWmKeyDown, kWmKeyUp}, {660, 661, 660, 661}},
        PlayRow{"PressPress", "press", {kWmKeyDown}, {660, 661, 660, 661}},
        // Auto-repeated presses and the release add nothing.
        PlayRow{"PressRepeatRelease",
                "press",
                {kWmKeyDown, kWmKeyDown, kWmKeyUp},
                {660, 661, 660, 661}},
        // One pass at a time, whatever the repeat count.
        PlayRow{"HeldPress", "held", {kWmKeyDown, kWmKeyDown}, {660, 661}},
        PlayRow{"TogglePress", "toggle", {kWmKeyDown, kWmKeyUp}, {660, 661}},
        // A press while the key's run waits stops it (nothing played yet).
        PlayRow{"ToggleSecondPress", "toggle", {kWmKeyDown, kWmKeyUp, kWmKeyDown, kWmKeyUp}, {}},
        PlayRow{"ReleasePressAgain", "", {kWmKeyUp, kWmKeyDown, kWmKeyUp}, {}},
        PlayRow{"PressPressAgain", "press", {kWmKeyDown, kWmKeyUp, kWmKeyDown}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyAssignmentActionsTest, HeldRepeatsWhileDownAndFinishesItsPassAfterRelease) {
    Load(MacroOnA("held"));
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));
    for (int i = 0; i < 6; ++i) actions_.PlayNextKeyStep();  // three passes
    EXPECT_EQ(QueuedCodes(), (std::vector<std::int32_t>{660, 661}));
    actions_.PlayNextKeyStep();  // B down of the fourth pass
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));
    actions_.PlayNextKeyStep();  // its B up
    EXPECT_TRUE(QueuedCodes().empty());
    EXPECT_EQ(injector_.sent().size(), 8u);
    EXPECT_EQ(injector_.sent().back(), SentUp(0x42, 0x30));
    // One time line for all passes: 10 ms apart, measured from the first press.
    EXPECT_EQ(deadlines_, (std::vector<std::int64_t>{10, 20, 30, 40, 50, 60, 70, 80}));
    EXPECT_TRUE(actions_.KeysHeldDown().empty());
}

TEST_F(KeyAssignmentActionsTest, ToggleSecondPressStopsTheRunAndReleasesItsKeys) {
    Load(MacroOnA("toggle"));
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));
    for (int i = 0; i < 5; ++i) actions_.PlayNextKeyStep();  // ends on a B down
    EXPECT_EQ(actions_.KeysHeldDown(), (std::vector<std::int32_t>{0x42}));
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));
    EXPECT_TRUE(QueuedCodes().empty());
    EXPECT_TRUE(actions_.KeysHeldDown().empty());
    EXPECT_EQ(injector_.sent().back(), SentUp(0x42, 0x30));
    // A third press starts it again.
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));
    EXPECT_EQ(QueuedCodes(), (std::vector<std::int32_t>{660, 661}));
}

TEST_F(KeyAssignmentActionsTest, PressDuringAStepsWaitStopsTheRunAfterThatStep) {
    Load(MacroOnA("", 3));
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));
    bool pressed = false;
    onWait_ = [&] {
        if (pressed) return;
        pressed = true;
        // The player waits out the first B down's delay: the key comes again.
        EXPECT_TRUE(Event(kWmKeyDown, 0x41));
        EXPECT_EQ(QueuedCodes(), (std::vector<std::int32_t>{660}));
    };
    actions_.PlayNextKeyStep();
    EXPECT_TRUE(QueuedCodes().empty());
    EXPECT_TRUE(actions_.KeysHeldDown().empty());
    EXPECT_EQ(injector_.sent(), (std::vector<Sent>{SentDown(0x42, 0x30), SentUp(0x42, 0x30)}));
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));  // the release of the stopping press
    EXPECT_TRUE(QueuedCodes().empty());
}

TEST_F(KeyAssignmentActionsTest, DeadlinesCountFromTheRunStartSoLatenessDoesNotAddUp) {
    late_ = std::chrono::milliseconds(3);  // every wait ends 3 ms late
    Load(MacroOnA("", 3));
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));
    for (int i = 0; i < 6; ++i) actions_.PlayNextKeyStep();
    EXPECT_EQ(deadlines_, (std::vector<std::int64_t>{10, 20, 30, 40, 50, 60}));
    // A later run starts its own time line when its first step is taken.
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));
    actions_.PlayNextKeyStep();
    EXPECT_EQ(deadlines_.back(), 63 + 10);
}

TEST_F(KeyAssignmentActionsTest, PanicChordClearsTheQueueAndReleasesEveryKeyHeld) {
    Load(std::string(kKeyAtoBXml) + MacroOnA("held", 1, 0x43));  // held macro on C
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));                        // B down, held by the Key record
    EXPECT_TRUE(Event(kWmKeyDown, 0x43));
    actions_.PlayNextKeyStep();             // the macro's B down
    EXPECT_FALSE(Event(kWmKeyDown, 0x1B));  // Escape alone is typing
    EXPECT_FALSE(Event(kWmKeyUp, 0x1B));
    EXPECT_FALSE(Event(kWmKeyDown, 0xA0));
    EXPECT_FALSE(Event(kWmKeyDown, 0xA1));
    const auto sentBefore = injector_.sent().size();
    EXPECT_TRUE(Event(kWmKeyDown, 0x1B));  // swallowed
    EXPECT_TRUE(QueuedCodes().empty());
    EXPECT_TRUE(actions_.KeysHeldDown().empty());
    const auto sent = injector_.sent();
    EXPECT_EQ(std::vector<Sent>(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end()),
              (std::vector<Sent>{SentUp(0x42, 0x30)}));
    // The held macro does not come back by itself.
    actions_.PlayNextKeyStep();
    EXPECT_EQ(injector_.sent().size(), sent.size());
}

TEST_F(KeyAssignmentActionsTest, PanicFromTheMenuDoesTheSame) {
    Load(MacroOnA("toggle"));
    EXPECT_TRUE(Event(kWmKeyDown, 0x41));
    actions_.PlayNextKeyStep();
    actions_.Panic();
    EXPECT_TRUE(QueuedCodes().empty());
    EXPECT_TRUE(actions_.KeysHeldDown().empty());
    EXPECT_EQ(injector_.sent().back(), SentUp(0x42, 0x30));
}

TEST_F(KeyAssignmentActionsTest, LauncherStartsOncePerPressNotPerAutoRepeat) {
    Load(kNotepadOnAXml);
    for (int i = 0; i < 29; ++i) EXPECT_TRUE(Event(kWmKeyDown, 0x41));
    EXPECT_TRUE(Event(kWmKeyUp, 0x41));
    EXPECT_EQ(launcher_.started().size(), 1u);
    EXPECT_TRUE(Event(kWmSysKeyDown, 0x41));
    EXPECT_EQ(launcher_.started().size(), 2u);
}

TEST_F(KeyAssignmentActionsTest, TargetWithTheExtendedFlagIsSentAsTheExtendedKey) {
    // Right Ctrl onto the pad's Enter, and the arrow Up onto Right Ctrl.
    Load(
        "<record code=\"419\" type=\"1\"><item code=\"269\"/></record>\n"
        "<record code=\"294\" type=\"1\"><item code=\"419\"/></record>\n");
    EXPECT_TRUE(Event(kWmKeyDown, 0xA3, kLlkhfExtended));
    EXPECT_TRUE(Event(kWmKeyUp, 0x26, kLlkhfExtended));
    EXPECT_EQ(injector_.sent(), (std::vector<Sent>{SentDown(0x0D, 0, kKeyEventFExtendedKey),
                                                   SentUp(0xA3, 0, kKeyEventFExtendedKey)}));
}

}  // namespace
}  // namespace keydeck
