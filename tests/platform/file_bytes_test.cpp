#include "platform/file_bytes.h"

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

TEST(FileBytes, ReadsWhatWasWrittenWholeAndExactly) {
    TempDir dir;
    // Empty, a NUL and a CR LF (no text-mode translation), and more than
    // one read's buffer.
    std::string large(70001, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
    for (const std::string& bytes : {std::string(), std::string("a\0b\r\n", 5), large}) {
        const auto file = dir.path() / "data";
        ASSERT_TRUE(WriteFileBytes(file, bytes));
        EXPECT_EQ(ReadAll(file), bytes);
        EXPECT_EQ(ReadFileBytes(file), bytes);
    }
}

TEST(FileBytes, WritingReplacesTheWholeOldContent) {
    TempDir dir;
    const auto file = dir.path() / "data";
    Write(file, std::string(5000, 'o'));
    ASSERT_TRUE(WriteFileBytes(file, "new"));
    EXPECT_EQ(ReadAll(file), "new");
}

TEST(FileBytes, WhatCannotBeReadOrWrittenSaysSo) {
    TempDir dir;
    EXPECT_EQ(ReadFileBytes(dir.path() / "missing"), std::nullopt);
    EXPECT_EQ(ReadFileBytes(dir.path()), std::nullopt);  // a folder
    EXPECT_FALSE(WriteFileBytes(dir.path() / "no-such-folder" / "data", "x"));
    EXPECT_FALSE(WriteFileBytes(dir.path(), "x"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-such-folder"));
}

}  // namespace
}  // namespace keydeck
