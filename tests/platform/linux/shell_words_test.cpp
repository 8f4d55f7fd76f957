// How a program line of a launcher key is cut into its arguments.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/spawn_linux.h"

namespace keydeck {
namespace {

using Words = std::vector<std::string>;

TEST(SplitShellWordsTest, SplitsAsAShellDoesWithoutExpanding) {
    const struct {
        const char* text;
        Words words;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"gedit", {"gedit"}},
        {"  a   b\tc  ", {"a", "b", "c"}},
        {R"(a "b c" 'd "e"' f\ g "h\"i" )", {"a", "b c", "d \"e\"", "f g", "h\"i"}},
        {R"('a\b')", {R"(a\b)"}},                    // single quotes keep backslashes
        {R"("a\b")", {R"(a\b)"}},                    // so do double quotes before others
        {R"("\\ \$ \` \"")", {R"(\ $ ` ")"}},        // but not before these four
        {R"(a\\b)", {R"(a\b)"}},                     // outside quotes it escapes anything
        {R"(x""y ''z)", {"xy", "z"}},                // quotes join onto their word
        {R"("" '')", {"", ""}},                      // empty quotes are empty words
        {"$HOME ~ *.txt", {"$HOME", "~", "*.txt"}},  // nothing is expanded
        {"/opt/My Program/run", {"/opt/My", "Program/run"}},
    };
    for (const auto& c : cases) {
        const auto words = SplitShellWords(c.text);
        ASSERT_TRUE(words.has_value()) << c.text;
        EXPECT_EQ(*words, c.words) << c.text;
    }
}

TEST(SplitShellWordsTest, RefusesAnOpenQuote) {
    for (const char* text : {"\"open", "'open", R"(a "b\")", "ok 'x\"y"}) {
        EXPECT_FALSE(SplitShellWords(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace keydeck
