// A store file that cannot be read is kept aside before anything replaces it.
#include <gtest/gtest.h>

#include <functional>

#include "stores/key_assignment_store.h"
#include "stores/led_effect_store.h"
#include "stores/macro_store.h"
#include "stores/side_light_store.h"
#include "stores/xml_file.h"
#include "tests/stores/store_test_files.h"
#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

using testing::CountFiles;
using testing::ReadBytes;
using testing::WriteBytes;

// Loads `file` into a fresh store, makes one change that saves, and returns
// whether that change's save succeeded. The lighting stores save already
// while loading a file they cannot read.
using LoadAndChange = std::function<bool(const std::filesystem::path& file)>;

struct StoreCase {
    const char* file_name;
    LoadAndChange run;
};

const StoreCase kStores[] = {
    {"ledeffect.xml",
     [](const std::filesystem::path& file) {
         LedEffectStore store;
         store.Load(file);
         return store.SetCurrent(3);
     }},
    {"sidemodel.xml",
     [](const std::filesystem::path& file) {
         SideLightStore store;
         store.Load(file);
         return store.SetCurrent(2);
     }},
    {"record.xml",
     [](const std::filesystem::path& file) {
         KeyAssignmentStore store;
         store.Load(file);
         return store.Clear();
     }},
    {"macro.xml",
     [](const std::filesystem::path& file) {
         MacroStore store;
         store.Load(file);
         return store.AddGroup();
     }},
};

TEST(UnreadableStore, IsKeptAsideOnceBeforeTheFirstSaveAndNeverOverwritten) {
    for (const StoreCase& s : kStores) {
        TempDir dir;
        const auto file = dir.path() / s.file_name;
        const auto first = dir.path() / (std::string(s.file_name) + ".unreadable");
        const auto second = dir.path() / (std::string(s.file_name) + ".unreadable-2");

        WriteBytes(file, "<effect sel=\"3\"><item speed=\"2\" the user's first");
        ASSERT_TRUE(s.run(file)) << s.file_name;
        EXPECT_EQ(ReadBytes(first), "<effect sel=\"3\"><item speed=\"2\" the user's first")
            << s.file_name;
        EXPECT_EQ(CountFiles(dir.path()), 2) << s.file_name;
        // The store now reads its own file: nothing more is kept.
        ASSERT_TRUE(s.run(file)) << s.file_name;
        EXPECT_EQ(CountFiles(dir.path()), 2) << s.file_name;

        // Broken again: the earlier copy stays as it was.
        WriteBytes(file, "<second");
        ASSERT_TRUE(s.run(file)) << s.file_name;
        EXPECT_EQ(ReadBytes(first), "<effect sel=\"3\"><item speed=\"2\" the user's first")
            << s.file_name;
        EXPECT_EQ(ReadBytes(second), "<second") << s.file_name;
        EXPECT_EQ(CountFiles(dir.path()), 3) << s.file_name;
    }
}

TEST(UnreadableStore, NothingIsKeptForAMissingOrEmptyFile) {
    for (const StoreCase& s : kStores) {
        for (const bool empty_file : {false, true}) {
            TempDir dir;
            const auto file = dir.path() / s.file_name;
            if (empty_file) WriteBytes(file, "");
            ASSERT_TRUE(s.run(file)) << s.file_name;
            EXPECT_EQ(CountFiles(dir.path()), 1) << s.file_name << " empty " << empty_file;
        }
    }
}

TEST(ReadOnlyStore, IsNeverReplaced) {
    for (const StoreCase& s : kStores) {
        TempDir dir;
        const auto file = dir.path() / s.file_name;
        // A store's own form, so that loading it changes nothing; the line
        // added after it gives the save something to replace.
        ASSERT_TRUE(s.run(file)) << s.file_name;
        WriteBytes(file, ReadBytes(file) + "\n");
        const std::string before = ReadBytes(file);
        std::filesystem::permissions(file,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
        EXPECT_FALSE(s.run(file)) << s.file_name;
        EXPECT_EQ(ReadBytes(file), before) << s.file_name;
        EXPECT_EQ(CountFiles(dir.path()), 1) << s.file_name;
        std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
}

// A read-only file shows whether a save tried to replace it.
TEST(StoreSave, BytesTheFileHoldsAlreadyAreNotWrittenAgain) {
    TempDir dir;
    const auto file = dir.path() / "ledeffect.xml";
    ASSERT_TRUE(SaveStoreBytes(file, "<a/>\n", nullptr));
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_TRUE(SaveStoreBytes(file, "<a/>\n", nullptr));
    for (const char* changed : {"<b/>\n", "<a/>\n\n", "<a/>"}) {
        EXPECT_FALSE(SaveStoreBytes(file, changed, nullptr)) << changed;
    }
    EXPECT_EQ(ReadBytes(file), "<a/>\n");
    EXPECT_EQ(CountFiles(dir.path()), 1);
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

TEST(UnreadableStore, KeepAsideNamesAreNumberedAndReported) {
    TempDir dir;
    const auto file = dir.path() / "macro.xml";
    WriteBytes(file, "bad");
    // Names taken by anything (even a folder) are skipped.
    std::filesystem::create_directory(dir.path() / "macro.xml.unreadable");
    WriteBytes(dir.path() / "macro.xml.unreadable-2", "older");
    ::testing::internal::CaptureStderr();
    bool ok = false;
    const auto kept = KeepUnreadableStore(file, &ok);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ok);
    EXPECT_EQ(kept, dir.path() / "macro.xml.unreadable-3");
    EXPECT_EQ(ReadBytes(kept), "bad");
    EXPECT_EQ(ReadBytes(dir.path() / "macro.xml.unreadable-2"), "older");
    EXPECT_NE(said.find(kept.string()), std::string::npos) << said;
}

}  // namespace
}  // namespace keydeck
