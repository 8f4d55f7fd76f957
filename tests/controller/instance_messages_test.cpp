#include "controller/instance_messages.h"

#include <gtest/gtest.h>

namespace keydeck {
namespace {

CommandLine Verbed(Verb verb, bool json = false) {
    CommandLine line;
    line.action = CommandAction::kVerb;
    line.verb = verb;
    line.json = json;
    return line;
}

void ExpectSameVerb(const CommandLine& got, const CommandLine& sent) {
    EXPECT_EQ(got.action, CommandAction::kVerb);
    EXPECT_EQ(got.verb, sent.verb);
    EXPECT_EQ(got.json, sent.json);
    EXPECT_EQ(got.effect, sent.effect);
    EXPECT_EQ(got.values, sent.values);
    EXPECT_EQ(got.mode, sent.mode);
    EXPECT_EQ(got.level, sent.level);
    EXPECT_EQ(got.profile, sent.profile);
    EXPECT_EQ(got.listProfiles, sent.listProfiles);
}

TEST(InstanceMessages, RequestsComeBackAsSent) {
    CommandLine lighting = Verbed(Verb::kLighting, true);
    lighting.effect = 21;
    lighting.values = {5, 2, 1, 3};
    CommandLine kept = Verbed(Verb::kLighting);
    kept.effect = 0;  // every value kKeep
    CommandLine side = Verbed(Verb::kSide);
    side.mode = 11;
    side.level = 7;
    // Values out of range still travel: the instance answers them as usage errors.
    CommandLine wild = Verbed(Verb::kLighting);
    wild.effect = -2147483647 - 1;
    wild.values.brightness = 2147483647;
    CommandLine profile = Verbed(Verb::kProfile);
    profile.profile = "游戏 \"2\"";
    CommandLine list = Verbed(Verb::kProfile, true);
    list.listProfiles = true;
    const CommandLine cases[] = {profile,
                                 list,
                                 Verbed(Verb::kStatus),
                                 Verbed(Verb::kStatus, true),
                                 lighting,
                                 kept,
                                 side,
                                 Verbed(Verb::kShow),
                                 Verbed(Verb::kQuit),
                                 Verbed(Verb::kAssignments, true),
                                 wild};
    for (const CommandLine& sent : cases) {
        SCOPED_TRACE(static_cast<int>(sent.verb));
        const std::optional<CommandLine> got = DecodeVerbRequest(EncodeVerbRequest(sent));
        ASSERT_TRUE(got.has_value());
        ExpectSameVerb(*got, sent);
    }
}

TEST(InstanceMessages, OutcomesComeBackAsSent) {
    const VerbOutcome cases[] = {
        {},
        {kExitNotConnected, {}, "keydeck: stored; no keyboard is connected\n"},
        {kExitOk, "{\"running\":true}\n", {}},
        {kExitFailed, std::string("with\0nul", 8), "ü ✓\n"},
        {kExitOk, std::string(kMaxInstanceMessage - 100, 'x'), {}},
    };
    for (const VerbOutcome& sent : cases) {
        const std::optional<VerbOutcome> got = DecodeVerbOutcome(EncodeVerbOutcome(sent));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, sent);
    }
}

TEST(InstanceMessages, DamagedOrForeignMessagesAreRejected) {
    CommandLine side = Verbed(Verb::kSide);
    side.mode = 3;
    const std::string request = EncodeVerbRequest(side);
    const std::string outcome = EncodeVerbOutcome({kExitFailed, "out", "err"});

    std::string badVerb = request;
    badVerb[4] = 7;  // one past the last verb
    std::string negativeVerb = request;
    negativeVerb[7] = static_cast<char>(0x80);
    std::string badJson = request;
    badJson[8] = 2;
    std::string longText = outcome;
    longText[8] = 4;  // "out" claims one byte more than there is
    std::string negativeText = outcome;
    negativeText[11] = static_cast<char>(0xFF);

    struct Case {
        const char* what;
        std::string bytes;
        bool isRequest;
    };
    const Case cases[] = {
        {"empty request", "", true},
        {"empty outcome", "", false},
        {"tag only", request.substr(0, 4), true},
        {"request cut short", request.substr(0, request.size() - 1), true},
        {"outcome cut short", outcome.substr(0, outcome.size() - 1), false},
        {"request with bytes left over", request + "x", true},
        {"outcome with bytes left over", outcome + "x", false},
        {"outcome as a request", outcome, true},
        {"request as an outcome", request, false},
        {"another format", "KDV2" + request.substr(4), true},
        {"text", "status\n", true},
        {"verb out of range", badVerb, true},
        {"negative verb", negativeVerb, true},
        {"json neither yes nor no", badJson, true},
        {"text longer than the message", longText, false},
        {"negative text length", negativeText, false},
        {"over the size limit",
         EncodeVerbOutcome({kExitOk, std::string(kMaxInstanceMessage, 'x'), {}}), false},
        {"request padded over the limit", request + std::string(kMaxInstanceMessage, '\0'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.isRequest) {
            EXPECT_FALSE(DecodeVerbRequest(c.bytes).has_value());
        } else {
            EXPECT_FALSE(DecodeVerbOutcome(c.bytes).has_value());
        }
    }
}

}  // namespace
}  // namespace keydeck
