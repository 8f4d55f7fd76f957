#include "platform/linux/i3_ipc_linux.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/linux/json_linux.h"

namespace keydeck {
namespace {

using namespace std::string_literals;

TEST(ParseJson, ReadsValuesAndRefusesBrokenText) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"{}", true},
        {" [1, -2.5e3, true, false, null, \"x\"] ", true},
        {"{\"a\":{\"b\":[{}]}}", true},
        {"", false},
        {"{", false},
        {"{\"a\"}", false},
        {"{\"a\":1,}", false},
        {"[1 2]", false},
        {"{} {}", false},
        {"\"unterminated", false},
        {"\"bad \\q escape\"", false},
        {"\"control \x01 char\"", false},
        {"\"\\ud800 lone surrogate\"", false},
        {"tru", false},
        {"-", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseJson(c.text).has_value(), c.ok) << c.text;

    const auto doc = ParseJson(
        R"({"s":"a\"b\\c\/d\n\u00e9\u6e38\ud83c\udfae","n":42,"t":true,"o":{"k":"v"},"a":[1]})");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->String("s"), "a\"b\\c/d\n\xC3\xA9\xE6\xB8\xB8\xF0\x9F\x8E\xAE");
    EXPECT_EQ(doc->Number("n"), 42.0);
    EXPECT_EQ(doc->String("n"), std::nullopt);
    EXPECT_EQ(doc->Number("s"), std::nullopt);
    EXPECT_EQ(doc->Find("o")->String("k"), "v");
    EXPECT_EQ(doc->Find("missing"), nullptr);
    EXPECT_EQ(doc->Find("a")->Find("k"), nullptr);

    // Deep nesting is refused, not a stack overflow.
    EXPECT_FALSE(ParseJson(std::string(100000, '[') + std::string(100000, ']')));
    EXPECT_TRUE(ParseJson(std::string(100, '[') + std::string(100, ']')));
}

TEST(I3Ipc, FramesMessagesHoweverTheReadsSplitThem) {
    const std::string subscribe = EncodeI3Message(kI3Subscribe, R"(["window"])");
    ASSERT_EQ(subscribe.size(), 14u + 10u);
    EXPECT_EQ(subscribe.substr(0, 6), "i3-ipc");
    std::uint32_t length = 0;
    std::uint32_t type = 0;
    std::memcpy(&length, subscribe.data() + 6, 4);
    std::memcpy(&type, subscribe.data() + 10, 4);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(type, kI3Subscribe);
    EXPECT_EQ(subscribe.substr(14), R"(["window"])");

    const std::string stream = EncodeI3Message(kI3GetTree, "{}") +
                               EncodeI3Message(kI3WindowEvent, R"({"change":"focus"})") +
                               EncodeI3Message(kI3Subscribe, "");
    for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{13}, stream.size()}) {
        I3MessageReader reader;
        std::vector<I3Message> got;
        for (std::size_t i = 0; i < stream.size(); i += chunk) {
            reader.Append(std::string_view(stream).substr(i, chunk));
            while (auto m = reader.Next()) got.push_back(*m);
        }
        ASSERT_EQ(got.size(), 3u) << chunk;
        EXPECT_EQ(got[0].type, kI3GetTree);
        EXPECT_EQ(got[0].payload, "{}");
        EXPECT_EQ(got[1].type, kI3WindowEvent);
        EXPECT_EQ(got[1].payload, R"({"change":"focus"})");
        EXPECT_EQ(got[2].payload, "");
        EXPECT_FALSE(reader.broken());
    }

    I3MessageReader wrong;
    wrong.Append("HTTP/1.1 200 OK\r\n");
    EXPECT_FALSE(wrong.Next());
    EXPECT_TRUE(wrong.broken());
    I3MessageReader early;
    early.Append("i3x");
    EXPECT_FALSE(early.Next());
    EXPECT_TRUE(early.broken());
    I3MessageReader huge;
    huge.Append("i3-ipc\xff\xff\xff\x7f\x00\x00\x00\x00"s);
    EXPECT_FALSE(huge.Next());
    EXPECT_TRUE(huge.broken());
}

TEST(I3Ipc, FocusEventsNameTheWindow) {
    struct Case {
        const char* name;
        const char* json;
        bool window;
        std::uint64_t id;
        const char* cls;
        const char* title;
        long pid;
    };
    const Case cases[] = {
        {"a Wayland client",
         R"({"change":"focus","container":{"id":12,"name":"Game window","app_id":"Game",
             "pid":4242,"focused":true,"window_properties":null}})",
         true, 12, "Game", "Game window", 4242},
        {"an Xwayland client",
         R"({"change":"focus","container":{"id":7,"name":"t","app_id":null,"pid":9,
             "window_properties":{"class":"Steam","instance":"steam","title":"t"}}})",
         true, 7, "Steam", "t", 9},
        {"without a pid", R"({"change":"focus","container":{"id":3,"app_id":"x"}})", true, 3, "x",
         "", 0},
        {"a title change", R"({"change":"title","container":{"id":12,"app_id":"Game"}})", false, 0,
         "", "", 0},
        {"no container", R"({"change":"focus"})", false, 0, "", "", 0},
        {"not JSON", "{change", false, 0, "", "", 0},
    };
    for (const Case& c : cases) {
        const auto w = FocusedWindowFromEvent(c.json);
        ASSERT_EQ(w.has_value(), c.window) << c.name;
        if (!w) continue;
        EXPECT_EQ(w->window.id, c.id) << c.name;
        EXPECT_EQ(w->window.windowClass, c.cls) << c.name;
        EXPECT_EQ(w->window.title, c.title) << c.name;
        EXPECT_EQ(w->pid, c.pid) << c.name;
    }
}

TEST(I3Ipc, TheTreeNamesItsFocusedNode) {
    const char* tree = R"({"id":1,"type":"root","focused":false,"nodes":[
        {"id":2,"type":"output","focused":false,"nodes":[
          {"id":3,"type":"workspace","focused":false,"nodes":[
            {"id":4,"name":"Editor window","app_id":"Editor","pid":10,"focused":false,"nodes":[]}],
           "floating_nodes":[
            {"id":5,"name":"Game window","app_id":"Game","pid":11,"focused":true}]}]}]})";
    const auto w = FocusedWindowFromTree(tree);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->window.id, 5u);
    EXPECT_EQ(w->window.windowClass, "Game");
    EXPECT_EQ(w->pid, 11);
    EXPECT_FALSE(FocusedWindowFromTree(R"({"id":1,"nodes":[{"id":2,"focused":false}]})"));
    EXPECT_FALSE(FocusedWindowFromTree("[]"));
    EXPECT_FALSE(FocusedWindowFromTree(""));
}

}  // namespace
}  // namespace keydeck
