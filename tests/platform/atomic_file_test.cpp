#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/atomic_file_detail.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

// No system gives out process ids this large, so a file naming it is the
// leftover of a process that is gone.
constexpr const char* kGonePid = "999999996";

std::vector<std::string> Names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteFileAtomically, CreatesAndReplacesWithoutLeavingTemporaries) {
    TempDir dir;
    const auto target = dir.path() / "store.xml";
    ASSERT_TRUE(WriteFileAtomically(target, "first"));
    EXPECT_EQ(ReadAll(target), "first");
    ASSERT_TRUE(WriteFileAtomically(target, std::string(100000, 'x')));
    EXPECT_EQ(ReadAll(target), std::string(100000, 'x'));
    ASSERT_TRUE(WriteFileAtomically(target, ""));
    EXPECT_EQ(ReadAll(target), "");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"store.xml"});
}

TEST(WriteFileAtomically, FailureLeavesTheOldFile) {
    TempDir dir;
    const auto target = dir.path() / "missing-dir" / "store.xml";
    EXPECT_FALSE(WriteFileAtomically(target, "data"));
    EXPECT_FALSE(std::filesystem::exists(target));

    // The target is a directory: the rename fails and the directory stays.
    const auto blocked = dir.path() / "blocked";
    std::filesystem::create_directory(blocked);
    std::ofstream(blocked / "inner") << "keep";
    EXPECT_FALSE(WriteFileAtomically(blocked, "data"));
    EXPECT_EQ(ReadAll(blocked / "inner"), "keep");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"blocked"});
}

TEST(WriteFileAtomically, ReadOnlyFileIsNeverReplaced) {
    TempDir dir;
    const auto target = dir.path() / "store.xml";
    Write(target, "the user's");
    std::filesystem::permissions(target,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_FALSE(WriteFileAtomically(target, "new"));
    EXPECT_EQ(ReadAll(target), "the user's");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"store.xml"});
    std::filesystem::permissions(target, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

TEST(IsSaveLeftoverName, OnlyTheNamesASaveMakes) {
    struct Case {
        const char* name;
        bool leftover;
        long pid;
    };
    const Case cases[] = {
        {".macro.xml.keydeck-save-1234-a1B2c3", true, 1234},
        {".macro.xml.keydeck-save-7-Z", true, 7},
        {".macro.xml.keydeck-save-1234-", false, 0},      // no suffix
        {".macro.xml.keydeck-save--abc", false, 0},       // no pid
        {".macro.xml.keydeck-save-12a-abc", false, 0},    // pid not a number
        {".macro.xml.keydeck-save-1234-ab.c", false, 0},  // suffix not alphanumeric
        {".macro.xml.keydeck-save-12345678901-abc", false, 0},
        {"macro.xml.keydeck-save-1234-abc", false, 0},  // no leading dot
        {".macro.xml.tmp1234", false, 0},
        {".macro.xml.XXXXXX", false, 0},
        {".record.xml.keydeck-save-1234-abc", false, 0},  // another store's
        {".macro.xmlx.keydeck-save-1234-abc", false, 0},
        {"macro.xml", false, 0},
        {".macro.xml", false, 0},
    };
    for (const Case& c : cases) {
        long pid = 0;
        EXPECT_EQ(IsSaveLeftoverName(c.name, "macro.xml", &pid), c.leftover) << c.name;
        if (c.leftover) {
            EXPECT_EQ(pid, c.pid) << c.name;
        }
    }
}

TEST(RemoveSaveLeftovers, RemovesOnlyTheLeftoversOfGoneSaves) {
    TempDir dir;
    const auto target = dir.path() / "macro.xml";
    Write(target, "store");
    const std::string gone = std::string(".macro.xml.keydeck-save-") + kGonePid + "-";
    // (name, is a leftover to remove)
    const std::vector<std::pair<std::string, bool>> files = {
        {gone + "a1b2c3", true},
        {gone + "QWERTY", true},
        {".macro.xml.keydeck-save-" + std::to_string(atomic_file_detail::CurrentProcessId()) +
             "-abc",
         false},
        {".record.xml.keydeck-save-" + std::string(kGonePid) + "-abc", false},
        {".macro.xml.tmp1", false},
        {".macro.xml.abcdef", false},
        {"macro.xml.keydeck-save-" + std::string(kGonePid) + "-abc", false},
        {"notes.txt", false},
    };
    for (const auto& [name, removed] : files) Write(dir.path() / name, "x");
    // A folder with a leftover's name was not made by a save.
    std::filesystem::create_directory(dir.path() / (gone + "dir"));

    EXPECT_EQ(RemoveSaveLeftovers(target), 2);
    for (const auto& [name, removed] : files) {
        EXPECT_EQ(std::filesystem::exists(dir.path() / name), !removed) << name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / (gone + "dir")));
    EXPECT_EQ(ReadAll(target), "store");

    // A save cleans up as well.
    Write(dir.path() / (gone + "later"), "x");
    ASSERT_TRUE(WriteFileAtomically(target, "new"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / (gone + "later")));
    EXPECT_EQ(ReadAll(target), "new");
}

}  // namespace
}  // namespace keydeck
