#include "controller/command_line.h"

#include <gtest/gtest.h>

namespace keydeck {
namespace {

struct ParseCase {
    std::vector<std::string> args;
    CommandAction action;
    Verb verb = Verb::kStatus;
    bool json = false;
};

TEST(CommandLine, Actions) {
    const ParseCase cases[] = {
        {{}, CommandAction::kWindow},
        {{"-hid"}, CommandAction::kHidden},
        // "-hid" hides only alone; any other word shows the window.
        {{"-hid", "x"}, CommandAction::kWindow},
        {{"file.txt"}, CommandAction::kWindow},
        {{"--help"}, CommandAction::kHelp},
        {{"-h"}, CommandAction::kHelp},
        {{"--version"}, CommandAction::kVersion},
        {{"--frobnicate"}, CommandAction::kUsageError},
        {{"x", "-q"}, CommandAction::kUsageError},
        {{"status"}, CommandAction::kVerb, Verb::kStatus},
        {{"--json", "status"}, CommandAction::kVerb, Verb::kStatus, true},
        {{"assignments", "--json"}, CommandAction::kVerb, Verb::kAssignments, true},
        {{"show"}, CommandAction::kVerb, Verb::kShow},
        {{"quit"}, CommandAction::kVerb, Verb::kQuit},
        {{"status", "extra"}, CommandAction::kUsageError},
        {{"lighting"}, CommandAction::kUsageError},  // --effect is needed
        {{"side", "--level", "3"}, CommandAction::kUsageError},
        {{"lighting", "--effect"}, CommandAction::kUsageError},
        {{"lighting", "--effect", "x"}, CommandAction::kUsageError},
        {{"lighting", "--effect", "-1"}, CommandAction::kUsageError},
        {{"profile", "Games"}, CommandAction::kVerb, Verb::kProfile},
        {{"--json", "profile", "--list"}, CommandAction::kVerb, Verb::kProfile, true},
        {{"profile"}, CommandAction::kUsageError},  // a name or --list
        {{"profile", "Games", "--list"}, CommandAction::kUsageError},
        {{"profile", "Games", "Work"}, CommandAction::kUsageError},
        {{"profile", "-x"}, CommandAction::kUsageError},
    };
    for (const ParseCase& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.action, c.action) << line.error;
        if (c.action == CommandAction::kVerb) {
            EXPECT_EQ(line.verb, c.verb);
            EXPECT_EQ(line.json, c.json);
        }
        if (c.action == CommandAction::kUsageError) {
            EXPECT_FALSE(line.error.empty());
        }
    }
}

TEST(CommandLine, VerbValues) {
    CommandLine line = ParseCommandLine(
        {"lighting", "--effect", "21", "--brightness=4", "--speed", "0", "--variant", "3"});
    ASSERT_EQ(line.action, CommandAction::kVerb);
    EXPECT_EQ(line.effect, 21);
    EXPECT_EQ(line.values, (MainLightingValues{4, 0, kKeep, 3}));
    line = ParseCommandLine({"side", "--mode", "4", "--level", "2", "--json"});
    ASSERT_EQ(line.action, CommandAction::kVerb);
    EXPECT_EQ(line.mode, 4);
    EXPECT_EQ(line.level, 2);
    EXPECT_TRUE(line.json);
}

TEST(CommandLine, ProfileValues) {
    const struct {
        std::vector<std::string> args;
        std::string profile;
        bool list;
    } cases[] = {
        {{"profile", "Games"}, "Games", false},   {{"profile", "next"}, "next", false},
        {{"profile", "游戏 2"}, "游戏 2", false}, {{"profile", "--", "-dash"}, "-dash", false},
        {{"profile", "--list"}, "", true},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        ASSERT_EQ(line.action, CommandAction::kVerb) << c.profile << line.error;
        EXPECT_EQ(line.profile, c.profile);
        EXPECT_EQ(line.listProfiles, c.list);
    }
    EXPECT_TRUE(RunsWithoutInstance(Verb::kProfile));
    EXPECT_NE(UsageText().find("profile NAME"), std::string::npos);
    EXPECT_EQ(FormatProfiles({"Default", "Games"}, "Games", false), "  Default\n* Games\n");
    EXPECT_EQ(FormatProfiles({"Default", "say \"hi\""}, "Default", true),
              "{\"active\":\"Default\",\"profiles\":[\"Default\",\"say \\\"hi\\\"\"]}\n");
}

TEST(CommandLine, StatusAndAssignmentsText) {
    StatusReport status{true, true, "1.2", 20, 3, {"no access to the keyboard's \"hidraw\""}};
    EXPECT_EQ(FormatStatus(status, true),
              "{\"running\":true,\"connected\":true,\"firmwareVersion\":\"1.2\",\"effect\":20,"
              "\"sideMode\":3,\"accessProblems\":[\"no access to the keyboard's \\\"hidraw\\\"\"]}"
              "\n");
    const std::string text = FormatStatus(StatusReport{}, false);
    EXPECT_NE(text.find("not running"), std::string::npos);
    EXPECT_NE(text.find("Firmware:        unknown"), std::string::npos);
    EXPECT_NE(text.find("Access problems: none"), std::string::npos);
    const std::vector<AssignmentLine> lines{{0x41, "A", "Copy"}, {0x42, "B", ""}};
    EXPECT_EQ(FormatAssignments(lines, false), "A : Copy\nB\n");
    EXPECT_EQ(FormatAssignments(lines, true),
              "[{\"code\":65,\"name\":\"A\",\"group\":\"Copy\"},"
              "{\"code\":66,\"name\":\"B\",\"group\":\"\"}]\n");
    EXPECT_EQ(FormatAssignments({}, true), "[]\n");
}

TEST(CommandLine, FirmwareVersionString) {
    EXPECT_EQ(FirmwareVersionString(0x0102), "1.2");
    EXPECT_EQ(FirmwareVersionString(0x0100), "1.0");
    EXPECT_EQ(FirmwareVersionString(0), "0.0");
    EXPECT_EQ(FirmwareVersionString(-1), "");
}

TEST(LightingRequest, RangesFromOutside) {
    EXPECT_FALSE(CheckMainLighting(21, {5, 2, 1, 3}));
    EXPECT_FALSE(CheckMainLighting(0, {}));
    for (const auto& [effect, values] :
         std::vector<std::pair<int32_t, MainLightingValues>>{{22, {}},
                                                             {-1, {}},
                                                             {1, {6}},
                                                             {1, {kKeep, 3}},
                                                             {1, {kKeep, kKeep, 2}},
                                                             {21, {kKeep, kKeep, kKeep, 0}},
                                                             {21, {kKeep, kKeep, kKeep, 4}}}) {
        EXPECT_TRUE(CheckMainLighting(effect, values)) << effect;
    }
    EXPECT_FALSE(CheckSideLight(11, 7));
    EXPECT_FALSE(CheckSideLight(0, kKeep));
    EXPECT_TRUE(CheckSideLight(12, 0));
    EXPECT_TRUE(CheckSideLight(0, 8));
}

}  // namespace
}  // namespace keydeck
