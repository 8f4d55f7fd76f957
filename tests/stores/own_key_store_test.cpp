#include "stores/own_key_store.h"

#include <gtest/gtest.h>

#include "tests/stores/store_test_files.h"
#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

class OwnKeyStoreTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir_.path() / "ownkeys.xml"; }
    TempDir dir_;
};

TEST_F(OwnKeyStoreTest, EntriesAreWrittenInTheSettingsFilesFormAndReadBack) {
    OwnKeyStore store;
    EXPECT_FALSE(store.Load(File()));  // none yet; the path is taken
    EXPECT_FALSE(std::filesystem::exists(File()));
    store.AddProgram("Editor <new>", "/usr/bin/editor", "--new \"a b\"", {});
    ASSERT_TRUE(store.AddCombination("Undo", {{0xA2, 0}, {0x5A, 10}}));
    EXPECT_EQ(ReadBytes(File()),
              "<?xml version=\"1.0\"?>\n"
              "<funkey>\n"
              "\t<item name=\"Editor &lt;new>\" code=\"1000000\" path=\"/usr/bin/editor\" "
              "argm=\"--new &quot;a b&quot;\" />\n"
              "</funkey>\n"
              "<combkey>\n"
              "\t<item name=\"Undo\" code=\"162:0,90:10\" />\n"
              "</combkey>\n");
    OwnKeyStore reloaded;
    ASSERT_TRUE(reloaded.Load(File()));
    EXPECT_EQ(reloaded.programs(), store.programs());
    EXPECT_EQ(reloaded.combinations(), store.combinations());

    // Emptied, both lists stay as empty elements.
    ASSERT_TRUE(store.RemoveProgram(0));
    ASSERT_TRUE(store.RemoveCombination(0));
    EXPECT_FALSE(store.RemoveProgram(0));
    EXPECT_EQ(ReadBytes(File()), "<?xml version=\"1.0\"?>\n<funkey />\n<combkey />\n");
}

struct CodeCase {
    const char* label;
    std::set<uint32_t> taken;   // the settings file's and the records' codes
    std::vector<uint32_t> own;  // codes of programs added before
    uint32_t expected;
};

TEST_F(OwnKeyStoreTest, ProgramCodesNeverMeetTakenOrOwnOnes) {
    const CodeCase cases[] = {
        {"first", {}, {}, kFirstOwnProgramCode},
        {"above the settings file's", {10001, 10002}, {}, kFirstOwnProgramCode},
        {"past taken ones",
         {kFirstOwnProgramCode, kFirstOwnProgramCode + 1},
         {},
         kFirstOwnProgramCode + 2},
        {"a record's -1 wraps nothing", {0xFFFFFFFFu}, {}, kFirstOwnProgramCode},
        {"above the own ones", {10001}, {kFirstOwnProgramCode}, kFirstOwnProgramCode + 1},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.label);
        OwnKeyStore store;
        for (uint32_t code : c.own) {
            WriteBytes(File(), "<funkey><item name=\"P\" code=\"" + std::to_string(code) +
                                   "\" path=\"p\" /></funkey>");
            ASSERT_TRUE(store.Load(File()));
        }
        EXPECT_EQ(store.AddProgram("New", "/bin/new", "", c.taken).code, c.expected);
        std::filesystem::remove(File());
    }
}

TEST_F(OwnKeyStoreTest, OfferedListsPutTheOwnEntriesAfterTheSettingsFiles) {
    AppSettings settings;
    settings.funKeys = {FunKeyEntry{"Volume up", 0xAF, "", ""}};
    settings.combKeys = {CombKeyEntry{"Copy", {{17, 0}, {67, 10}}}};
    OwnKeyStore own;
    own.Load(File());
    own.AddProgram("Editor", "/usr/bin/editor", "", {0xAF});
    own.AddCombination("Undo", {{17, 0}, {90, 10}});
    const OfferedKeys offered = MakeOfferedKeys(settings, own);
    ASSERT_EQ(offered.funKeys.size(), 2u);
    EXPECT_EQ(offered.funKeys[0].name, "Volume up");
    EXPECT_EQ(offered.funKeys[1].name, "Editor");
    ASSERT_EQ(offered.combKeys.size(), 2u);
    EXPECT_EQ(offered.combKeys[1].name, "Undo");
}

TEST_F(OwnKeyStoreTest, UnreadableFileKeepsTheEntriesAndIsKeptAside) {
    OwnKeyStore store;
    store.Load(File());
    store.AddProgram("Editor", "/usr/bin/editor", "", {});
    WriteBytes(File(), "<funkey><item name=");
    EXPECT_FALSE(store.Load(File()));
    EXPECT_EQ(store.programs().size(), 1u);
    // The next save keeps the unreadable file beside it instead of losing it.
    store.AddCombination("Undo", {{17, 0}});
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "ownkeys.xml.unreadable"));
}

}  // namespace
}  // namespace keydeck
