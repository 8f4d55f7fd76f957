#include <gtest/gtest.h>

#include "stores/preferences.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

TEST(PreferencesTest, WhatIsSavedIsReadBack) {
    TempDir dir;
    const auto file = dir.path() / "preferences.xml";
    for (const auto scope : {ReassignScope::kEveryKeyboard, ReassignScope::kThisKeyboardOnly}) {
        for (const bool shown : {false, true}) {
            ASSERT_TRUE(SavePreferences(file, Preferences{scope, shown}));
            const Preferences read = LoadPreferences(file);
            EXPECT_EQ(read.reassignOn, scope);
            EXPECT_EQ(read.trayNoticeShown, shown);
        }
    }
}

TEST(PreferencesTest, AMissingOrUnreadableFileGivesTheDefaults) {
    TempDir dir;
    const std::string cases[] = {"", "not xml", "<preferences reassign=\"some\" traynotice=\"x\"/>",
                                 "<other reassign=\"this\"/>"};
    for (const std::string& text : cases) {
        const auto file = dir.path() / "preferences.xml";
        if (!text.empty()) Write(file, text);
        const Preferences read = LoadPreferences(text.empty() ? dir.path() / "none.xml" : file);
        EXPECT_EQ(read.reassignOn, ReassignScope::kEveryKeyboard) << text;
        EXPECT_FALSE(read.trayNoticeShown) << text;
    }
    EXPECT_FALSE(SavePreferences({}, Preferences{}));
}

}  // namespace
}  // namespace keydeck
