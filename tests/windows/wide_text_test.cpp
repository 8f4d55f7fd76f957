// Text between the core's UTF-8 and Win32's wide strings.
#include "platform/windows/wide_text.h"

#include <gtest/gtest.h>

namespace keydeck {
namespace {

TEST(WideTextTest, ConvertsBothWaysWithoutLosingCharacters) {
    const struct {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"KeyDeck", L"KeyDeck"},
        {"\xE9\x94\xAE\xE7\x9B\x98", L"\x952E\x76D8"},       // two Chinese characters
        {"\xF0\x9F\x8E\xB9", L"\xD83C\xDFB9"},               // outside the BMP
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},  // embedded NUL kept
        {"\\\\?\\hid#vid_1234&pid_5678", L"\\\\?\\hid#vid_1234&pid_5678"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WideFromUtf8(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(Utf8FromWide(c.wide), c.utf8) << c.utf8;
    }
}

}  // namespace
}  // namespace keydeck
