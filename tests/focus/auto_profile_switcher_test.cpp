#include "focus/auto_profile_switcher.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "focus/recent_windows.h"

namespace keydeck {
namespace {

// One step of a script: a window comes to the front ("focus"), the user picks a
// profile ("manual"), or a profile disappears ("delete").
struct Step {
    enum Kind { Focus, Manual, Delete } kind;
    std::uint64_t id = 0;
    std::string text;  // the window's class, or the profile's name
};

Step Focus(std::uint64_t id, std::string cls) {
    return {Step::Focus, id, std::move(cls)};
}
Step Manual(std::string profile) {
    return {Step::Manual, 0, std::move(profile)};
}
Step Delete(std::string profile) {
    return {Step::Delete, 0, std::move(profile)};
}

struct Script {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> switches;  // what the switcher asked for, in order
    std::string active;                 // the active profile at the end
};

// A controller that does what it is asked at once and tells the switcher, as
// the real one reports every change of the active profile.
std::pair<std::vector<std::string>, std::string> RunScript(const std::vector<Step>& steps) {
    std::set<std::string> profiles = {"Default", "Games", "Work", "Paint"};
    std::vector<std::string> switches;
    std::string active = "Default";
    AutoProfileSwitcher* self = nullptr;
    AutoProfileSwitcher switcher({[&](const std::string& p) { return profiles.count(p) > 0; },
                                  [&](const std::string& p) {
                                      switches.push_back(p);
                                      active = p;
                                      self->OnActiveProfileChanged(p);
                                  }},
                                 active);
    self = &switcher;
    switcher.SetRules({{RuleMatch::WindowClass, "Game", "Games"},
                       {RuleMatch::WindowClass, "Paint", "Paint"},
                       {RuleMatch::Program, "game", "Work"}});
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::Focus: {
                ForegroundWindow w;
                w.id = step.id;
                w.windowClass = step.text;
                w.title = "title " + std::to_string(switches.size());
                switcher.OnForegroundChanged(w);
                break;
            }
            case Step::Manual:
                active = step.text;
                switcher.OnActiveProfileChanged(step.text);
                break;
            case Step::Delete:
                profiles.erase(step.text);
                if (active == step.text) {
                    active = "Default";
                    switcher.OnActiveProfileChanged("Default");
                }
                break;
        }
    }
    EXPECT_EQ(switcher.activeProfile(), active);
    return {switches, active};
}

TEST(AutoProfileSwitcher, FollowsFocusAndKeepsTheManualChoiceUntilAnotherWindow) {
    const Script scripts[] = {
        {"a matching window switches, another window switches back",
         {Focus(1, "Game"), Focus(2, "Editor")},
         {"Games", "Default"},
         "Default"},
        {"no rule matches: nothing to do", {Focus(1, "Editor"), Focus(2, "XTerm")}, {}, "Default"},
        {"two windows of the same rule: one switch",
         {Focus(1, "Game"), Focus(2, "Game")},
         {"Games"},
         "Games"},
        {"a manual choice is what unnamed windows get",
         {Manual("Work"), Focus(1, "Game"), Focus(2, "Editor")},
         {"Games", "Work"},
         "Work"},
        {"a manual choice holds while the same window reports again",
         {Focus(1, "Game"), Manual("Work"), Focus(1, "Game"), Focus(1, "Game")},
         {"Games"},
         "Work"},
        {"a manual choice ends when another window comes to the front",
         {Focus(1, "Game"), Manual("Work"), Focus(2, "Game")},
         {"Games", "Games"},
         "Games"},
        {"a manual choice ends when focus leaves and comes back",
         {Focus(1, "Game"), Manual("Work"), Focus(2, "Editor"), Focus(1, "Game")},
         {"Games", "Games"},
         "Games"},
        {"a manual choice made on an unnamed window applies there and after",
         {Focus(1, "Editor"), Manual("Paint"), Focus(2, "XTerm"), Focus(3, "Game"),
          Focus(2, "XTerm")},
         {"Games", "Paint"},
         "Paint"},
        {"a rule for a deleted profile is passed over",
         {Delete("Games"), Focus(1, "Game"), Focus(2, "Paint")},
         {"Paint"},
         "Paint"},
        {"the deleted manual profile is not asked for",
         {Manual("Work"), Focus(1, "Game"), Delete("Work"), Focus(2, "Editor")},
         {"Games"},
         "Games"},
        {"a window without an id is the same window while program and class stay",
         {Focus(0, "Game"), Manual("Work"), Focus(0, "Game"), Focus(0, "Editor")},
         {"Games"},
         "Work"},
    };
    for (const Script& script : scripts) {
        const auto [switches, active] = RunScript(script.steps);
        EXPECT_EQ(switches, script.switches) << script.name;
        EXPECT_EQ(active, script.active) << script.name;
    }
}

TEST(AutoProfileSwitcher, NewRulesApplyToTheWindowInFrontUnlessAManualChoiceHolds) {
    std::vector<std::string> switches;
    AutoProfileSwitcher* self = nullptr;
    AutoProfileSwitcher switcher({[](const std::string&) { return true; },
                                  [&](const std::string& p) {
                                      switches.push_back(p);
                                      self->OnActiveProfileChanged(p);
                                  }},
                                 "Default");
    self = &switcher;
    ForegroundWindow game;
    game.id = 7;
    game.program = "game.exe";
    switcher.OnForegroundChanged(game);
    EXPECT_TRUE(switches.empty());
    switcher.SetRules({{RuleMatch::Program, "GAME.exe", "Games"}});
    EXPECT_EQ(switches, std::vector<std::string>{"Games"});
    ASSERT_TRUE(switcher.appliedRule().has_value());
    EXPECT_EQ(switcher.appliedRule()->text, "GAME.exe");

    switcher.OnActiveProfileChanged("Work");
    EXPECT_FALSE(switcher.appliedRule().has_value());
    switcher.SetRules({{RuleMatch::Program, "game.exe", "Other"}});
    EXPECT_EQ(switches, std::vector<std::string>{"Games"});
    EXPECT_EQ(switcher.manualProfile(), "Work");
}

TEST(AutoProfileSwitcher, ASwitchNotYetConfirmedIsNotAskedForTwice) {
    std::vector<std::string> switches;
    AutoProfileSwitcher switcher({[](const std::string&) { return true; },
                                  [&](const std::string& p) { switches.push_back(p); }},
                                 "Default");
    switcher.SetRules({{RuleMatch::WindowClass, "Game", "Games"}});
    ForegroundWindow w;
    w.windowClass = "Game";
    w.id = 1;
    switcher.OnForegroundChanged(w);
    w.id = 2;
    switcher.OnForegroundChanged(w);
    EXPECT_EQ(switches, std::vector<std::string>{"Games"});
    // Confirmed late: still the switcher's own switch, not a choice by hand.
    switcher.OnActiveProfileChanged("Games");
    EXPECT_EQ(switcher.manualProfile(), "Default");
    w.windowClass = "Editor";
    w.id = 3;
    switcher.OnForegroundChanged(w);
    EXPECT_EQ(switches, (std::vector<std::string>{"Games", "Default"}));
}

TEST(AutoProfileSwitcher, ARenamedProfileIsTheSameProfile) {
    std::vector<std::string> switches;
    AutoProfileSwitcher* self = nullptr;
    AutoProfileSwitcher switcher({[](const std::string&) { return true; },
                                  [&](const std::string& p) {
                                      switches.push_back(p);
                                      self->OnActiveProfileChanged(p);
                                  }},
                                 "Work");
    self = &switcher;
    switcher.SetRules({{RuleMatch::WindowClass, "Game", "Games"}});
    ForegroundWindow w;
    w.windowClass = "Game";
    w.id = 1;
    switcher.OnForegroundChanged(w);
    ASSERT_EQ(switches, std::vector<std::string>{"Games"});

    // Both the rule's profile and the one chosen by hand are renamed; the
    // rules' owner renames the rules.
    switcher.OnProfileRenamed("Games", "Play");
    switcher.OnProfileRenamed("Work", "Office");
    switcher.SetRules({{RuleMatch::WindowClass, "Game", "Play"}});
    EXPECT_EQ(switcher.activeProfile(), "Play");
    EXPECT_EQ(switcher.manualProfile(), "Office");
    ASSERT_TRUE(switcher.appliedRule().has_value());
    EXPECT_EQ(switcher.appliedRule()->profile, "Play");
    w.windowClass = "Editor";
    w.id = 2;
    switcher.OnForegroundChanged(w);
    EXPECT_EQ(switches, (std::vector<std::string>{"Games", "Office"}));
}

TEST(RecentWindows, KeepsOneEntryPerApplicationNewestFirst) {
    RecentWindows recent(2);
    auto w = [](std::string program, std::string cls, std::string title) {
        ForegroundWindow x;
        x.program = std::move(program);
        x.windowClass = std::move(cls);
        x.title = std::move(title);
        return x;
    };
    recent.Add(w("a", "A", "1"));
    recent.Add(w("b", "B", "2"));
    recent.Add(w("a", "A", "3"));
    recent.Add(w("", "", "desktop"));
    ASSERT_EQ(recent.windows().size(), 2u);
    EXPECT_EQ(recent.windows()[0].title, "3");
    EXPECT_EQ(recent.windows()[1].title, "2");
    recent.Add(w("c", "C", "4"));
    ASSERT_EQ(recent.windows().size(), 2u);
    EXPECT_EQ(recent.windows()[1].program, "a");
}

}  // namespace
}  // namespace keydeck
