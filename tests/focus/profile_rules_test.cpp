#include "focus/profile_rules.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

ForegroundWindow Window(std::string program, std::string path, std::string cls) {
    ForegroundWindow w;
    w.program = std::move(program);
    w.programPath = std::move(path);
    w.windowClass = std::move(cls);
    return w;
}

TEST(RuleMatches, ComparesProgramNamePathOrClassIgnoringAsciiCase) {
    const ForegroundWindow game = Window("Game.EXE", R"(C:\Games\Game.EXE)", "GameWindowClass");
    const ForegroundWindow firefox = Window("firefox", "/usr/lib/firefox-esr/firefox", "Firefox");
    const ForegroundWindow unknown = Window("", "", "");
    struct Case {
        RuleMatch match;
        const char* text;
        const ForegroundWindow& window;
        bool matches;
    };
    const Case cases[] = {
        {RuleMatch::Program, "game.exe", game, true},
        {RuleMatch::Program, "GAME.EXE", game, true},
        {RuleMatch::Program, "game", game, false},  // the whole file name, not a prefix
        {RuleMatch::Program, "gamewindowclass", game, false},
        {RuleMatch::Program, R"(c:\games\game.exe)", game, true},
        {RuleMatch::Program, "C:/Games/Game.exe", game, true},
        {RuleMatch::Program, R"(D:\Games\Game.exe)", game, false},
        {RuleMatch::Program, "firefox", firefox, true},
        {RuleMatch::Program, "/usr/lib/firefox-esr/firefox", firefox, true},
        {RuleMatch::Program, "/usr/bin/firefox", firefox, false},
        {RuleMatch::Program, "firefox-esr", firefox, false},
        {RuleMatch::WindowClass, "firefox", firefox, true},
        {RuleMatch::WindowClass, "GameWindowClass", game, true},
        {RuleMatch::WindowClass, "game.exe", game, false},
        {RuleMatch::Program, "", unknown, false},
        {RuleMatch::WindowClass, "", unknown, false},
        {RuleMatch::Program, "x", unknown, false},
        // Only ASCII folds: the same letters in another script stay apart.
        {RuleMatch::WindowClass,
         "\xC3\x89"
         "diteur",
         Window("", "",
                "\xC3\xA9"
                "diteur"),
         false},
        {RuleMatch::WindowClass,
         "\xC3\xA9"
         "DITEUR",
         Window("", "",
                "\xC3\xA9"
                "diteur"),
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RuleMatches({c.match, c.text, "P"}, c.window), c.matches)
            << c.text << " vs " << c.window.program << "/" << c.window.windowClass;
    }
}

TEST(FindMatchingRule, FirstMatchWinsAndRulesForMissingProfilesAreSkipped) {
    const ProfileRules rules = {
        {RuleMatch::Program, "game.exe", "Gone"},
        {RuleMatch::WindowClass, "Game", "Games"},
        {RuleMatch::Program, "game.exe", "Other"},
        {RuleMatch::WindowClass, "Editor", "Work"},
    };
    const std::set<std::string> existing = {"Default", "Games", "Other", "Work"};
    auto exists = [&](const std::string& name) { return existing.count(name) > 0; };

    const ProfileRule* rule = FindMatchingRule(rules, Window("game.exe", "", "Game"), exists);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->profile, "Games");
    rule = FindMatchingRule(rules, Window("game.exe", "", "Launcher"), exists);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->profile, "Other");
    EXPECT_EQ(FindMatchingRule(rules, Window("xterm", "", "XTerm"), exists), nullptr);
    EXPECT_EQ(FindMatchingRule({}, Window("game.exe", "", "Game"), exists), nullptr);
}

TEST(RenameProfileInRules, FollowsTheRenamedProfileOnly) {
    ProfileRules rules = {{RuleMatch::Program, "a", "Games"},
                          {RuleMatch::Program, "b", "Work"},
                          {RuleMatch::WindowClass, "c", "Games"}};
    EXPECT_EQ(RenameProfileInRules(rules, "Games", "Play"), 2);
    EXPECT_EQ(rules[0].profile, "Play");
    EXPECT_EQ(rules[1].profile, "Work");
    EXPECT_EQ(rules[2].profile, "Play");
}

TEST(ProfileRulesFile, WritesOnlyWhileRulesExistAndReadsBackWhatItWrote) {
    TempDir dir;
    ProgramDirectories dirs{dir.path(), dir.path(), dir.path()};
    const auto file = ProfileRulesFile(dirs);
    EXPECT_EQ(file.filename(), "profile_rules.xml");
    EXPECT_TRUE(LoadProfileRules(file).rules.empty());
    EXPECT_TRUE(LoadProfileRules(file).error.empty());

    const ProfileRules rules = {
        {RuleMatch::Program, "game.exe", "Games"},
        {RuleMatch::WindowClass, "Editor & \"Co\" <x>", "Work"},
        {RuleMatch::WindowClass, "\xE6\xB8\xB8\xE6\x88\x8F", "\xE6\xB8\xB8"}};
    ASSERT_TRUE(SaveProfileRules(file, rules));
    EXPECT_EQ(
        ReadAll(file),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<profile_rules>\n"
        "\t<rule match=\"program\" text=\"game.exe\" profile=\"Games\" />\n"
        "\t<rule match=\"class\" text=\"Editor &amp; &quot;Co&quot; &lt;x>\" "
        "profile=\"Work\" />\n"
        "\t<rule match=\"class\" text=\"\xE6\xB8\xB8\xE6\x88\x8F\" profile=\"\xE6\xB8\xB8\" />\n"
        "</profile_rules>\n");
    const ProfileRulesLoad load = LoadProfileRules(file);
    EXPECT_EQ(load.error, "");
    EXPECT_EQ(load.rules, rules);

    // Deleting the last rule removes the file; removing it again is no fault.
    ASSERT_TRUE(SaveProfileRules(file, {}));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(SaveProfileRules(file, {}));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(SaveProfileRules({}, rules));
}

TEST(ParseProfileRules, BadInputGivesAnErrorAndKeepsWhatCanBeRead) {
    struct Case {
        const char* xml;
        std::size_t rules;
        bool error;
    };
    const Case cases[] = {
        {"", 0, true},
        {"not xml at all", 0, true},
        {"<profile_rules><rule", 0, true},
        {"<other><rule match=\"program\" text=\"a\" profile=\"P\"/></other>", 0, true},
        {"<profile_rules/>", 0, false},
        {"<profile_rules><rule match=\"program\" text=\"a\" profile=\"P\"/></profile_rules>", 1,
         false},
        {"<profile_rules><rule match=\"title\" text=\"a\" profile=\"P\"/>"
         "<rule match=\"class\" text=\"b\" profile=\"P\"/></profile_rules>",
         1, true},
        {"<profile_rules><rule match=\"program\" profile=\"P\"/></profile_rules>", 0, true},
        {"<profile_rules><rule match=\"program\" text=\"a\"/></profile_rules>", 0, true},
        {"<profile_rules><unknown/><rule match=\"class\" text=\"a\" "
         "profile=\"P\"/></profile_rules>",
         1, false},
        {"\xFF\xFE\x00<", 0, true},
    };
    for (const Case& c : cases) {
        const ProfileRulesLoad load = ParseProfileRules(c.xml);
        EXPECT_EQ(load.rules.size(), c.rules) << c.xml;
        EXPECT_EQ(!load.error.empty(), c.error) << c.xml;
    }
}

TEST(LoadProfileRules, AFolderInPlaceOfTheFileIsAnErrorNotACrash) {
    TempDir dir;
    const auto file = dir.path() / "profile_rules.xml";
    std::filesystem::create_directory(file);
    const ProfileRulesLoad load = LoadProfileRules(file);
    EXPECT_TRUE(load.rules.empty());
    EXPECT_FALSE(load.error.empty());
}

}  // namespace
}  // namespace keydeck
