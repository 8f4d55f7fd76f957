// The decision core against scripts of events: each row is a sequence of
// events (and of snapshots published between them) with what each event must
// produce.
#include "input/key_decision.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/key_injector.h"

namespace keydeck {
namespace {

constexpr std::uint32_t kWmChar = 0x102;

KeyRecord Rec(std::int32_t code, AssignmentType type, std::int32_t repeat,
              std::vector<MacroStep> items) {
    KeyRecord r;
    r.code = code;
    r.type = type;
    r.repeat = repeat;
    r.items = std::move(items);
    return r;
}
MacroStep S(std::int32_t code, std::int32_t state = 0, std::int32_t delay = 0) {
    MacroStep s;
    s.code = code;
    s.state = state;
    s.delay = delay;
    return s;
}

const KeyRecord kMacroA = Rec(0x41, AssignmentType::Macro, 2, {S(0x42, 0, 120), S(0x42, 1)});
const KeyRecord kKeyAtoB = Rec(0x41, AssignmentType::Key, 0, {S(0x42)});
const KeyRecord kKeyAtoC = Rec(0x41, AssignmentType::Key, 0, {S(0x43)});
const KeyRecord kVolumeUpOnA = Rec(0x41, AssignmentType::Media, 0, {S(0xAF)});
const KeyRecord kNotepadOnA = Rec(0x41, AssignmentType::Media, 0, {S(10001)});
const KeyRecord kCopyOnA = Rec(0x41, AssignmentType::Function, 0,
                               {S(17, 1, 11), S(67, 1, 11), S(17, 0, 10), S(67, 0, 10)});
KeyRecord SwitchOnA(std::string profile) {
    KeyRecord r = Rec(0x41, AssignmentType::SwitchProfile, 0, {});
    r.group = std::move(profile);
    return r;
}
const KeyRecord kGamesOnA = SwitchOnA("Games");

HookSnapshot Snap(std::vector<KeyRecord> records, bool connected = true,
                  MacroEditorHookState editor = {}) {
    HookSnapshot s;
    s.records = std::move(records);
    FunKeyEntry notepad;
    notepad.code = 10001;
    notepad.path = "notepad.exe";
    s.funKeys.push_back(notepad);
    s.connected = connected;
    s.editor = editor;
    return s;
}
MacroEditorHookState Editor(bool recording, AssignmentType type, int page, bool box) {
    return {true, recording, type, page, box};
}
// The dialog asking for a combination of the user's own, which is being pressed.
MacroEditorHookState PressingCombination() {
    MacroEditorHookState editor{true, false, AssignmentType::Function, 3, false};
    editor.capturingKeys = true;
    return editor;
}

struct Ev {
    Ev(std::uint32_t message, std::uint32_t vk = 0x41, std::uint32_t flags = 0,
       std::uint32_t scan = 0, std::uintptr_t extra = 0)
        : message(message), vk(vk), flags(flags), scan(scan), extra(extra) {}
    std::uint32_t message;
    std::uint32_t vk;
    std::uint32_t flags;
    std::uint32_t scan;
    std::uintptr_t extra;
};
constexpr KeySend Down(std::int32_t code) {
    return {code, 0};
}
constexpr KeySend Up(std::int32_t code) {
    return {code, kKeyEventFKeyUp};
}

struct Outcome {
    Outcome(bool swallow = false, std::vector<KeySend> sends = {},
            std::vector<std::int32_t> queued = {}, std::string launched = {}, bool toEditor = false,
            std::string switched = {})
        : swallow(swallow),
          sends(std::move(sends)),
          queued(std::move(queued)),
          launched(std::move(launched)),
          toEditor(toEditor),
          switched(std::move(switched)) {}
    bool swallow;
    std::vector<KeySend> sends;
    std::vector<std::int32_t> queued;  // code * 10 + state
    std::string launched;
    bool toEditor;
    std::string switched;  // the profile a switch key asked for
};
// A script line: publish snapshot `publish` (if set), play `play` queued steps,
// then feed `ev` and compare with `out`.
struct Line {
    Line(Ev ev, Outcome out, int publish = -1, int play = 0)
        : ev(ev), out(std::move(out)), publish(publish), play(play) {}
    Ev ev;
    Outcome out;
    int publish;
    int play;
};
struct Script {
    const char* name;
    std::vector<HookSnapshot> snapshots;  // the first is current at the start
    std::vector<Line> lines;
};

// The key-step queue as the hook thread and the player share it.
class FakeQueue final : public IKeyStepQueueTail {
public:
    bool HasRunOf(std::int32_t key) const override { return runs.count(key) != 0; }
    bool EndsWith(const MacroStep& s) const override {
        return !steps.empty() && steps.back().code == s.code && steps.back().state == s.state &&
               steps.back().delay == s.delay;
    }
    std::deque<MacroStep> steps;
    std::set<std::int32_t> runs;  // keys whose run is queued
};

class ScriptTest : public ::testing::TestWithParam<Script> {};

TEST_P(ScriptTest, EachEventGetsItsVerdictAndActions) {
    const Script& script = GetParam();
    std::vector<std::shared_ptr<const HookTable>> tables;
    for (const auto& s : script.snapshots) tables.push_back(std::make_shared<HookTable>(s));
    auto current = tables.at(0);
    HookThreadState state;
    FakeQueue queue;
    for (std::size_t i = 0; i < script.lines.size(); ++i) {
        const Line& line = script.lines[i];
        SCOPED_TRACE("line " + std::to_string(i));
        if (line.publish >= 0) current = tables.at(static_cast<std::size_t>(line.publish));
        for (int p = 0; p < line.play; ++p) queue.steps.pop_front();
        KeyboardHookEvent event;
        event.vkCode = line.ev.vk;
        event.flags = line.ev.flags;
        event.scanCode = line.ev.scan;
        event.extraInfo = line.ev.extra;
        const KeyDecision d = DecideKeyEvent(current, state, line.ev.message, event, queue);
        EXPECT_EQ(d.swallow, line.out.swallow);
        EXPECT_EQ(d.toEditor, line.out.toEditor);
        EXPECT_EQ(std::vector<KeySend>(d.sends.begin(), d.sends.begin() + d.sendCount),
                  line.out.sends);
        std::vector<std::int32_t> queued;
        for (const auto& s : d.queued) queued.push_back(s.code * 10 + s.state);
        EXPECT_EQ(queued, line.out.queued);
        EXPECT_EQ(d.launch ? d.launch->path : "", line.out.launched);
        EXPECT_EQ(d.switchProfile ? *d.switchProfile : "", line.out.switched);
        queue.steps.insert(queue.steps.end(), d.queued.begin(), d.queued.end());
    }
}

const Outcome kPass{};
const Outcome kSwallow{true};
const Outcome kEditor{true, {}, {}, "", true};

// Every cell of the assignment table: one event on a fresh hook thread.
INSTANTIATE_TEST_SUITE_P(
    AssignmentTable, ScriptTest,
    ::testing::Values(
        Script{"MacroDown", {Snap({kMacroA})}, {{{kWmKeyDown}, kSwallow}}},
        Script{"MacroSysDown", {Snap({kMacroA})}, {{{kWmSysKeyDown}, kSwallow}}},
        Script{"MacroUp", {Snap({kMacroA})}, {{{kWmKeyUp}, {true, {}, {660, 661, 660, 661}}}}},
        Script{"MacroSysUp", {Snap({kMacroA})}, {{{kWmSysKeyUp}, kSwallow}}},
        Script{"KeyDown", {Snap({kKeyAtoB})}, {{{kWmKeyDown}, {true, {Down(0x42)}}}}},
        Script{"KeySysDown", {Snap({kKeyAtoB})}, {{{kWmSysKeyDown}, {true, {Down(0x42)}}}}},
        Script{"KeyUp", {Snap({kKeyAtoB})}, {{{kWmKeyUp}, {true, {Up(0x42)}}}}},
        Script{"KeySysUp", {Snap({kKeyAtoB})}, {{{kWmSysKeyUp}, {true, {Up(0x42)}}}}},
        Script{"MediaDown", {Snap({kVolumeUpOnA})}, {{{kWmKeyDown}, {true, {Down(0xAF)}}}}},
        Script{"MediaSysDown", {Snap({kVolumeUpOnA})}, {{{kWmSysKeyDown}, {true, {Down(0xAF)}}}}},
        Script{"MediaUp", {Snap({kVolumeUpOnA})}, {{{kWmKeyUp}, {true, {Up(0xAF)}}}}},
        Script{"MediaSysUp", {Snap({kVolumeUpOnA})}, {{{kWmSysKeyUp}, {true, {Up(0xAF)}}}}},
        Script{
            "LauncherDown", {Snap({kNotepadOnA})}, {{{kWmKeyDown}, {true, {}, {}, "notepad.exe"}}}},
        Script{"LauncherSysDown",
               {Snap({kNotepadOnA})},
               {{{kWmSysKeyDown}, {true, {}, {}, "notepad.exe"}}}},
        Script{"LauncherUp", {Snap({kNotepadOnA})}, {{{kWmKeyUp}, kSwallow}}},
        Script{"LauncherSysUp", {Snap({kNotepadOnA})}, {{{kWmSysKeyUp}, kSwallow}}},
        Script{"FunctionDown", {Snap({kCopyOnA})}, {{{kWmKeyDown}, {true, {}, {170, 670}}}}},
        Script{"FunctionSysDown", {Snap({kCopyOnA})}, {{{kWmSysKeyDown}, {true, {}, {170, 670}}}}},
        Script{"FunctionUp", {Snap({kCopyOnA})}, {{{kWmKeyUp}, {true, {}, {171, 671}}}}},
        Script{"FunctionSysUp", {Snap({kCopyOnA})}, {{{kWmSysKeyUp}, {true, {}, {171, 671}}}}},
        Script{"FunctionOtherMessage", {Snap({kCopyOnA})}, {{{kWmChar}, kSwallow}}},
        Script{"SwitchDown",
               {Snap({kGamesOnA})},
               {{{kWmKeyDown}, {true, {}, {}, "", false, "Games"}}}},
        Script{"SwitchSysDown",
               {Snap({SwitchOnA("next")})},
               {{{kWmSysKeyDown}, {true, {}, {}, "", false, "next"}}}},
        Script{"SwitchUp", {Snap({kGamesOnA})}, {{{kWmKeyUp}, kSwallow}}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Sequences, ScriptTest,
    ::testing::Values(
        // Once per press; the release after the new profile's table came in is
        // still decided by the table of its press, which swallows it.
        Script{"SwitchOncePerPressAndItsReleaseFollowsThePress",
               {Snap({kGamesOnA}), Snap({kKeyAtoB})},
               {{{kWmKeyDown}, {true, {}, {}, "", false, "Games"}},
                {{kWmKeyDown}, kSwallow},
                {{kWmKeyUp}, kSwallow, 1},
                {{kWmKeyDown}, {true, {Down(0x42)}}},
                {{kWmKeyUp}, {true, {Up(0x42)}}}}},
        Script{"KeyAutoRepeatSendsRepeatedDownsAndOneUp",
               {Snap({kKeyAtoB})},
               {{{kWmKeyDown}, {true, {Down(0x42)}}},
                {{kWmKeyDown}, {true, {Down(0x42)}}},
                {{kWmKeyDown}, {true, {Down(0x42)}}},
                {{kWmKeyUp}, {true, {Up(0x42)}}}}},
        Script{"KeyRecordOnShiftAlsoReleasesShift",
               {Snap({Rec(0x10, AssignmentType::Key, 0, {S(0x42)})})},
               {{{kWmKeyDown, 0x10}, {true, {Down(0x42)}}},
                {{kWmKeyUp, 0x10}, {true, {Up(0x42), Up(0x10)}}}}},
        Script{"KeyRecordSwallowsScanCodeBit0x200WithoutSending",
               {Snap({kKeyAtoB})},
               {{{kWmKeyDown, 0x41, 0, 0x21E}, kSwallow}, {{kWmKeyUp, 0x41, 0, 0x21E}, kSwallow}}},
        Script{"MacroPressedAndReleasedWithAltQueuesNothing",
               {Snap({kMacroA})},
               {{{kWmSysKeyDown}, kSwallow}, {{kWmSysKeyUp}, kSwallow}}},
        Script{"MacroRepeatNotPositiveQueuesNothing",
               {Snap({Rec(0x41, AssignmentType::Macro, -1, {S(0x42)}),
                      Rec(0x42, AssignmentType::Macro, 0, {S(0x42)})})},
               {{{kWmKeyUp}, kSwallow}, {{kWmKeyUp, 0x42}, kSwallow}}},
        Script{"LauncherStartsOncePerPressNotOnRepeatedReleases",
               {Snap({kNotepadOnA})},
               {{{kWmKeyDown}, {true, {}, {}, "notepad.exe"}},
                {{kWmKeyUp}, kSwallow},
                {{kWmKeyUp}, kSwallow}}},
        Script{"FunctionAutoRepeatQueuesNothingWhileTheDownStepWaits",
               {Snap({kCopyOnA})},
               {{{kWmKeyDown}, {true, {}, {170, 670}}},
                {{kWmKeyDown}, kSwallow},                       // the queue ends with 67 down
                {{kWmKeyDown}, kSwallow, -1, 1},                // 17 played, 67 still waits
                {{kWmKeyDown}, {true, {}, {170, 670}}, -1, 1},  // taken: queue again
                {{kWmKeyUp}, {true, {}, {171, 671}}},
                {{kWmKeyDown}, {true, {}, {170, 670}}}}},  // the release reset the memory
        Script{"ExtendedKeyIsAnotherKeyCode",
               {Snap({Rec(0x10D, AssignmentType::Key, 0, {S(0x42)})})},
               {{{kWmKeyDown, 0x0D}, kPass},
                {{kWmKeyDown, 0x0D, kLlkhfExtended}, {true, {Down(0x42)}}}}},
        Script{
            "PassedOverRecordsLetTheNextOneAct",
            {Snap({Rec(0x41, AssignmentType::Key, 0, {}), Rec(0x41, AssignmentType::Media, 0, {}),
                   Rec(0x41, AssignmentType::Media, 0, {S(10099)}),
                   Rec(0x41, static_cast<AssignmentType>(7), 0, {S(0x43)}), kVolumeUpOnA}),
             Snap({Rec(0x41, AssignmentType::Key, 0, {}),
                   Rec(0x41, AssignmentType::Media, 0, {S(10099)})})},
            {{{kWmKeyDown}, {true, {Down(0xAF)}}},
             {{kWmKeyUp}, {true, {Up(0xAF)}}},
             {{kWmKeyDown}, kPass, 1}}},
        Script{"FirstMatchingRecordWins",
               {Snap({kKeyAtoB, kKeyAtoC})},
               {{{kWmKeyDown}, {true, {Down(0x42)}}}}},
        Script{"OtherKeysPass",
               {Snap({kKeyAtoB, kMacroA, kCopyOnA})},
               {{{kWmKeyDown, 0x43}, kPass}, {{kWmKeyUp, 0x43}, kPass}}},
        Script{"DisconnectedKeyboardLetsEveryKeyPass",
               {Snap({kKeyAtoB, kMacroA}, false)},
               {{{kWmKeyDown}, kPass}, {{kWmKeyUp}, kPass}}},
        Script{"InjectedAndMarkedEventsPassUntouched",
               {Snap({kKeyAtoB}),
                Snap({kKeyAtoB}, true, Editor(true, AssignmentType::Macro, 0, true))},
               {{{kWmKeyDown, 0x41, kLlkhfInjected}, kPass},
                {{kWmKeyDown, 0x41, 0, 0, kInjectedEventMarker}, kPass},
                {{kWmKeyUp, 0x41, kLlkhfInjected}, kPass, 1},  // not even the editor sees them
                {{kWmKeyUp, 0x41, 0, 0, kInjectedEventMarker}, kPass}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The macro editor: it is asked while the store records or its type is Key,
// and then nothing else acts; its answer depends on its page.
INSTANTIATE_TEST_SUITE_P(
    Editor, ScriptTest,
    ::testing::Values(
        Script{"ClosedEditorLeavesAssignmentsActing",
               {Snap({kKeyAtoB}, true, {false, true, AssignmentType::Key, 1, true})},
               {{{kWmKeyDown}, {true, {Down(0x42)}}}}},
        Script{"OpenButNotRecordingOnTheMacroTypeLeavesAssignmentsActing",
               {Snap({kKeyAtoB}, true, Editor(false, AssignmentType::Macro, 0, true))},
               {{{kWmKeyDown}, {true, {Down(0x42)}}}}},
        Script{"RecordingWithTheBoxCheckedTakesEveryMessage",
               {Snap({kKeyAtoB}, true, Editor(true, AssignmentType::Macro, 0, true))},
               {{{kWmKeyDown}, kEditor},
                {{kWmSysKeyDown, 0x43}, kEditor},
                {{kWmChar, 0x43}, kEditor},
                {{kWmSysKeyUp, 0x43}, kEditor},
                {{kWmKeyUp}, kEditor}}},
        Script{"RecordingWithTheBoxUncheckedPassesAndNoAssignmentActs",
               {Snap({kKeyAtoB}, true, Editor(true, AssignmentType::Macro, 0, false))},
               {{{kWmKeyDown}, kPass}, {{kWmKeyUp}, kPass}}},
        Script{"KeyPageTakesPressesOnly",
               {Snap({kKeyAtoB}, true, Editor(false, AssignmentType::Key, 1, false))},
               {{{kWmKeyDown}, kEditor},
                {{kWmSysKeyDown, 0x43}, kEditor},
                {{kWmKeyUp}, kPass},
                {{kWmSysKeyUp, 0x43}, kPass}}},
        Script{"MediaAndFunctionPagesTakeNothing",
               {Snap({kKeyAtoB}, true, Editor(true, AssignmentType::Media, 2, true)),
                Snap({kKeyAtoB}, true, Editor(true, AssignmentType::Function, 3, true))},
               {{{kWmKeyDown}, kPass},
                {{kWmKeyUp}, kPass},
                {{kWmKeyDown}, kPass, 1},
                {{kWmKeyUp}, kPass}}},
        Script{"CombinationBeingPressedTakesPressesAndReleases",
               {Snap({kKeyAtoB}, true, PressingCombination())},
               {{{kWmKeyDown}, kEditor},
                {{kWmSysKeyDown, 0x43}, kEditor},
                {{kWmKeyUp}, kEditor},
                {{kWmSysKeyUp, 0x43}, kEditor}}},
        Script{"EditorGetsEventsWithoutAKeyboard",
               {Snap({kKeyAtoB}, false, Editor(true, AssignmentType::Macro, 0, true))},
               {{{kWmKeyDown}, kEditor}, {{kWmKeyUp}, kEditor}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A snapshot published while a key is down: its repeats and its release are
// decided as its press was, so nothing stays down; the next press sees the new one.
INSTANTIATE_TEST_SUITE_P(
    SnapshotSwaps, ScriptTest,
    ::testing::Values(
        Script{"KeyRecordRemovedWhileHeldStillReleasesTheSentKey",
               {Snap({kKeyAtoB}), Snap({})},
               {{{kWmKeyDown}, {true, {Down(0x42)}}},
                {{kWmKeyDown}, {true, {Down(0x42)}}, 1},
                {{kWmKeyUp}, {true, {Up(0x42)}}},
                {{kWmKeyDown}, kPass}}},
        Script{"KeyboardUnpluggedWhileHeldStillReleasesTheSentKey",
               {Snap({kVolumeUpOnA}), Snap({kVolumeUpOnA}, false)},
               {{{kWmKeyDown}, {true, {Down(0xAF)}}},
                {{kWmKeyUp}, {true, {Up(0xAF)}}, 1},
                {{kWmKeyDown}, kPass}}},
        Script{
            "RecordAddedWhileAPassedKeyIsHeldLetsItsReleasePass",
            {Snap({}), Snap({kKeyAtoB})},
            {{{kWmKeyDown}, kPass}, {{kWmKeyUp}, kPass, 1}, {{kWmKeyDown}, {true, {Down(0x42)}}}}},
        Script{"RecordChangedWhileHeldKeepsThePressRecordUntilRelease",
               {Snap({kKeyAtoB}), Snap({kKeyAtoC})},
               {{{kWmKeyDown}, {true, {Down(0x42)}}},
                {{kWmKeyUp}, {true, {Up(0x42)}}, 1},
                {{kWmKeyDown}, {true, {Down(0x43)}}}}},
        Script{"FunctionRemovedWhileHeldStillQueuesItsReleases",
               {Snap({kCopyOnA}), Snap({})},
               {{{kWmKeyDown}, {true, {}, {170, 670}}}, {{kWmKeyUp}, {true, {}, {171, 671}}, 1}}},
        Script{"MacroReplacedWhileHeldPlaysTheMacroOfThePress",
               {Snap({kMacroA}), Snap({kKeyAtoB})},
               {{{kWmKeyDown}, kSwallow},
                {{kWmKeyUp}, {true, {}, {660, 661, 660, 661}}, 1},
                {{kWmKeyDown}, {true, {Down(0x42)}}}}},
        Script{"RecordBoxCheckedWhileAKeyIsHeldLetsItsReleasePass",
               {Snap({}, true, Editor(true, AssignmentType::Macro, 0, false)),
                Snap({}, true, Editor(true, AssignmentType::Macro, 0, true))},
               {{{kWmKeyDown}, kPass}, {{kWmKeyUp}, kPass, 1}, {{kWmKeyDown}, kEditor}}},
        Script{"EditorClosedWhileARecordedKeyIsHeldStillTakesItsRelease",
               {Snap({kKeyAtoB}, true, Editor(true, AssignmentType::Macro, 0, true)),
                Snap({kKeyAtoB})},
               {{{kWmKeyDown}, kEditor},
                {{kWmKeyUp}, kEditor, 1},
                {{kWmKeyDown}, {true, {Down(0x42)}}}}},
        Script{"OtherKeysFollowTheNewSnapshotAtOnce",
               {Snap({kKeyAtoB}), Snap({kKeyAtoB, Rec(0x43, AssignmentType::Key, 0, {S(0x44)})})},
               {{{kWmKeyDown}, {true, {Down(0x42)}}},
                {{kWmKeyDown, 0x43}, {true, {Down(0x44)}}, 1},
                {{kWmKeyUp, 0x43}, {true, {Up(0x44)}}},
                {{kWmKeyUp}, {true, {Up(0x42)}}}}},
        Script{"InjectedEventsDoNotEndAHeldKey",
               {Snap({kKeyAtoB}), Snap({})},
               {{{kWmKeyDown}, {true, {Down(0x42)}}},
                {{kWmKeyUp, 0x41, kLlkhfInjected}, kPass, 1},
                {{kWmKeyUp}, {true, {Up(0x42)}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecisionTest, AllButtonsCodeNeverMatches) {
    const auto table =
        std::make_shared<HookTable>(Snap({Rec(0x7FFFFFFF, AssignmentType::Key, 0, {S(0x42)})}));
    HookThreadState state;
    FakeQueue queue;
    for (std::uint32_t vk = 0; vk < 256; ++vk) {
        for (std::uint32_t flags : {0u, kLlkhfExtended}) {
            KeyboardHookEvent event;
            event.vkCode = vk;
            event.flags = flags;
            EXPECT_FALSE(DecideKeyEvent(table, state, kWmKeyDown, event, queue).swallow) << vk;
        }
    }
}

TEST(KeyDecisionTest, BeforeAnySnapshotEverythingPasses) {
    HookThreadState state;
    FakeQueue queue;
    KeyboardHookEvent event;
    event.vkCode = 0x41;
    EXPECT_FALSE(DecideKeyEvent(nullptr, state, kWmKeyDown, event, queue).swallow);
    EXPECT_FALSE(
        DecideKeyEvent(std::make_shared<HookTable>(), state, kWmKeyUp, event, queue).swallow);
}

TEST(KeyDecisionTest, TableKeepsTheRecordCodesInStoreOrder) {
    const HookTable table(Snap({kKeyAtoB, Rec(0x10D, AssignmentType::Key, 0, {}), kMacroA}));
    EXPECT_EQ(table.codes(), (std::vector<std::int32_t>{0x41, 0x10D, 0x41}));
}

}  // namespace
}  // namespace keydeck

namespace keydeck {
namespace {

struct CaptureRow {
    const char* name;
    HookSnapshot snapshot;
    bool maySwallow;
};
class CaptureTable : public ::testing::TestWithParam<CaptureRow> {};

TEST_P(CaptureTable, KeyboardsAreTakenOnlyWhileSomethingCanSwallow) {
    EXPECT_EQ(MaySwallow(GetParam().snapshot), GetParam().maySwallow);
}

INSTANTIATE_TEST_SUITE_P(
    Snapshots, CaptureTable,
    ::testing::Values(
        CaptureRow{"NothingAtAll", HookSnapshot{}, false},
        CaptureRow{"RecordsButDisconnected", Snap({kKeyAtoB}, false), false},
        CaptureRow{"ConnectedWithoutRecords", Snap({}, true), false},
        CaptureRow{"ConnectedWithARecord", Snap({kMacroA}, true), true},
        CaptureRow{"RecordingWithTheBoxChecked",
                   Snap({}, false, Editor(true, AssignmentType::Macro, 0, true)), true},
        CaptureRow{"RecordingWithTheBoxUnchecked",
                   Snap({kKeyAtoB}, true, Editor(true, AssignmentType::Macro, 0, false)), false},
        CaptureRow{"KeyPage", Snap({}, false, Editor(false, AssignmentType::Key, 1, false)), true},
        CaptureRow{"CombinationBeingPressed", Snap({}, false, PressingCombination()), true},
        CaptureRow{"MediaPageWhileRecording",
                   Snap({kKeyAtoB}, true, Editor(true, AssignmentType::Media, 2, true)), false},
        CaptureRow{"EditorNotEngagedLeavesTheRecordsDeciding",
                   Snap({kKeyAtoB}, true, Editor(false, AssignmentType::Macro, 0, false)), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keydeck
