#include "stores/profile_library.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "stores/key_assignment_store.h"
#include "stores/led_effect_store.h"
#include "stores/preferences.h"
#include "stores/side_light_store.h"
#include "tests/stores/store_test_files.h"
#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

using testing::Fixture;
using testing::ReadBytes;
using testing::WriteBytes;

namespace fs = std::filesystem;

class ProfileLibraryTest : public ::testing::Test {
protected:
    // Names are UTF-8, as the library takes them on every platform.
    fs::path Folder(const std::string& name) const {
        return dir_.path() / "profiles" / PathFromUtf8(name);
    }
    // A profile's documents with text that an export must carry byte for byte.
    static ProfileDocuments Awkward() {
        return {ReadBytes(Fixture("ledeffect_reset.xml")),
                ReadBytes(Fixture("sidemodel_reset.xml")),
                "<?xml version=\"1.0\"?>\n<record code=\"65\" type=\"4\" repeat=\"0\" name=\"A\" "
                "group=\"Spiele ]]&gt; &amp; &lt;x&gt; 游戏\" />\n"};
    }
    TempDir dir_;
    ProfileLibrary library_{dir_.path()};
};

TEST(ProfileNameTest, NamesUsersTypeAreCheckedAsFolderNames) {
    const struct {
        std::string name;
        bool ok;
    } cases[] = {
        {"Games", true},
        {"Work 2", true},
        {"游戏", true},
        {"Ünïcödé-name_1", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"a/b", false},
        {"a\\b", false},
        {"../up", false},
        {"tab\there", false},
        {"ends.", false},
        {"ends ", false},
        {" starts", false},
        {"what?", false},
        {"a:b", false},
        {"CON", false},
        {"com1", false},
        {"lpt9.txt", false},
        {"console", true},
        {"next", false},
        {"Next", true},
        {"\xff\xfe", false},
        {"\xe6\xb8", false},  // a cut-off character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!CheckProfileName(c.name).has_value(), c.ok) << c.name;
    }
    // 64 characters of three bytes each are still 64 characters.
    std::string wide;
    for (int i = 0; i < 64; ++i) wide += "游";
    EXPECT_FALSE(CheckProfileName(wide).has_value());
    EXPECT_TRUE(CheckProfileName(wide + "游").has_value());
}

TEST_F(ProfileLibraryTest, TheDefaultProfileIsTheStoreFolderItself) {
    const ProfileFiles files = library_.FilesOf(kDefaultProfile);
    EXPECT_EQ(files.ledEffects, dir_.path() / "ledeffect.xml");
    EXPECT_EQ(files.sideLight, dir_.path() / "sidemodel.xml");
    EXPECT_EQ(files.keyAssignments, dir_.path() / "record.xml");
    EXPECT_EQ(library_.List(), std::vector<std::string>{"Default"});
    // Nothing is made on disk by looking.
    EXPECT_FALSE(fs::exists(dir_.path() / "profiles"));
    EXPECT_EQ(library_.FilesOf("Games").ledEffects, Folder("Games") / "ledeffect.xml");
    EXPECT_TRUE(ProfileLibrary().FilesOf(kDefaultProfile).ledEffects.empty());
}

TEST_F(ProfileLibraryTest, FoldersMadeByHandAreProfilesInNameOrder) {
    for (const char* name : {"Work", "Games", ".git", "Default", "游戏"}) {
        fs::create_directories(Folder(name));
    }
    WriteBytes(dir_.path() / "profiles" / "notes.txt", "not a profile");
    EXPECT_EQ(library_.List(), (std::vector<std::string>{"Default", "Games", "Work", "游戏"}));
    EXPECT_TRUE(library_.Exists("Work"));
    EXPECT_FALSE(library_.Exists("notes.txt"));
    EXPECT_EQ(library_.NextAfter("Default"), "Games");
    EXPECT_EQ(library_.NextAfter("游戏"), "Default");
    EXPECT_EQ(library_.NextAfter("gone"), "Default");
}

TEST_F(ProfileLibraryTest, CreateWritesTheGivenDocumentsOrAnEmptyFolder) {
    ProfileResult made = library_.Create("Factory");
    ASSERT_TRUE(made.ok()) << made.message;
    EXPECT_TRUE(fs::is_directory(Folder("Factory")));
    EXPECT_TRUE(fs::is_empty(Folder("Factory")));

    made = library_.Create("Copy", Awkward());
    ASSERT_TRUE(made.ok()) << made.message;
    EXPECT_EQ(ReadBytes(Folder("Copy") / "ledeffect.xml"), *Awkward().ledEffects);
    EXPECT_EQ(ReadBytes(Folder("Copy") / "sidemodel.xml"), *Awkward().sideLight);
    EXPECT_EQ(ReadBytes(Folder("Copy") / "record.xml"), *Awkward().keyAssignments);

    const struct {
        const char* name;
        ProfileError error;
    } refused[] = {{"Copy", ProfileError::kExists},
                   {"copy", ProfileError::kExists},  // one folder on Windows
                   {"Default", ProfileError::kExists},
                   {"../escape", ProfileError::kBadName},
                   {"", ProfileError::kBadName}};
    for (const auto& c : refused) {
        EXPECT_EQ(library_.Create(c.name, ProfileDocuments{"x", {}, {}}).error, c.error) << c.name;
    }
    // Nothing was replaced.
    EXPECT_EQ(ReadBytes(Folder("Copy") / "ledeffect.xml"), *Awkward().ledEffects);
    EXPECT_FALSE(fs::exists(dir_.path() / "escape"));
    EXPECT_EQ(ProfileLibrary().Create("X").error, ProfileError::kIo);
}

TEST_F(ProfileLibraryTest, RenameAndRemoveKeepToTheirRules) {
    ASSERT_TRUE(library_.Create("Games", Awkward()).ok());
    ASSERT_TRUE(library_.Create("Work").ok());

    EXPECT_EQ(library_.Rename("Default", "Other").error, ProfileError::kDefault);
    EXPECT_EQ(library_.Rename("Games", "work").error, ProfileError::kExists);
    EXPECT_EQ(library_.Rename("Games", "a/b").error, ProfileError::kBadName);
    EXPECT_EQ(library_.Rename("Nope", "Other").error, ProfileError::kNotFound);
    ASSERT_TRUE(library_.Rename("Games", "Play").ok());
    EXPECT_EQ(ReadBytes(Folder("Play") / "record.xml"), *Awkward().keyAssignments);
    EXPECT_FALSE(fs::exists(Folder("Games")));
    ASSERT_TRUE(library_.Rename("Play", "PLAY").ok());  // a change of case alone
    EXPECT_EQ(library_.List(), (std::vector<std::string>{"Default", "PLAY", "Work"}));

    EXPECT_EQ(library_.Remove("Default", "Work").error, ProfileError::kDefault);
    EXPECT_EQ(library_.Remove("Work", "Work").error, ProfileError::kActive);
    EXPECT_EQ(library_.Remove("Nope", "Default").error, ProfileError::kNotFound);
    ASSERT_TRUE(library_.Remove("PLAY", "Default").ok());
    EXPECT_EQ(library_.List(), (std::vector<std::string>{"Default", "Work"}));
}

TEST_F(ProfileLibraryTest, ExportAndImportCarryTheDocumentsByteForByte) {
    ASSERT_TRUE(library_.Create("Games", Awkward()).ok());
    const fs::path file = dir_.path() / "games.keydeck-profile";
    ASSERT_TRUE(library_.Export("Games", file).ok());
    EXPECT_EQ(library_.Export("Nope", file).error, ProfileError::kNotFound);

    // An existing name is never replaced; another name takes it.
    const ProfileResult clash = library_.Import(file);
    EXPECT_EQ(clash.error, ProfileError::kExists);
    const ProfileResult imported = library_.Import(file, "Games 2");
    ASSERT_TRUE(imported.ok()) << imported.message;
    EXPECT_EQ(imported.name, "Games 2");
    EXPECT_EQ(ReadBytes(Folder("Games 2") / "ledeffect.xml"), *Awkward().ledEffects);
    EXPECT_EQ(ReadBytes(Folder("Games 2") / "sidemodel.xml"), *Awkward().sideLight);
    EXPECT_EQ(ReadBytes(Folder("Games 2") / "record.xml"), *Awkward().keyAssignments);

    // The name inside is used when none is given; a missing file stays missing.
    ASSERT_TRUE(
        library_
            .Create("Half", {std::nullopt, std::string("<?xml version=\"1.0\"?>\n"), std::nullopt})
            .ok());
    ASSERT_TRUE(library_.Export("Half", file).ok());
    ASSERT_TRUE(library_.Remove("Half", "Default").ok());
    ASSERT_TRUE(library_.Import(file).ok());
    EXPECT_FALSE(fs::exists(Folder("Half") / "ledeffect.xml"));
    EXPECT_EQ(ReadBytes(Folder("Half") / "sidemodel.xml"), "<?xml version=\"1.0\"?>\n");

    // The default profile exports its own files.
    WriteBytes(dir_.path() / "record.xml", *Awkward().keyAssignments);
    ASSERT_TRUE(library_.Export("Default", file).ok());
    ASSERT_TRUE(library_.Import(file, "From default").ok());
    EXPECT_EQ(ReadBytes(Folder("From default") / "record.xml"), *Awkward().keyAssignments);
}

TEST_F(ProfileLibraryTest, ImportRefusesWhatIsNotAProfileFile) {
    const std::string record = "<file name=\"record.xml\">&lt;record/&gt;</file>";
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not XML", "hello"},
        {"another document", "<effect sel=\"1\"/>"},
        {"a newer version", "<keydeck-profile version=\"2\" name=\"X\"/>"},
        {"no version", "<keydeck-profile name=\"X\"/>"},
        {"an unknown file",
         "<keydeck-profile version=\"1\" name=\"X\"><file "
         "name=\"../../evil.xml\">x</file></keydeck-profile>"},
        {"an unknown part", "<keydeck-profile version=\"1\" name=\"X\"><dir/></keydeck-profile>"},
        {"a file twice",
         "<keydeck-profile version=\"1\" name=\"X\">" + record + record + "</keydeck-profile>"},
        {"a damaged document",
         "<keydeck-profile version=\"1\" name=\"X\"><file "
         "name=\"ledeffect.xml\">&lt;effect</file></keydeck-profile>"},
        {"a bad name inside", "<keydeck-profile version=\"1\" name=\"../x\"/>"},
    };
    const fs::path file = dir_.path() / "in.xml";
    for (const auto& c : cases) {
        WriteBytes(file, c.text);
        const ProfileResult result = library_.Import(file);
        EXPECT_FALSE(result.ok()) << c.why;
        EXPECT_FALSE(result.message.empty()) << c.why;
    }
    EXPECT_EQ(library_.Import(dir_.path() / "missing.xml").error, ProfileError::kIo);
    EXPECT_EQ(library_.List(), std::vector<std::string>{"Default"});
    EXPECT_FALSE(fs::exists(dir_.path() / "evil.xml"));
}

// The process-wide stores follow a profile's files; missing files give factory
// values, never the previous profile's.
TEST_F(ProfileLibraryTest, LoadingAProfileReplacesTheStoresWithoutTouchingTheOldFiles) {
    WriteBytes(dir_.path() / "record.xml", ReadBytes(Fixture("record_one_macro.xml")));
    LoadProfileStores(library_.FilesOf(kDefaultProfile));
    ASSERT_EQ(GetKeyAssignmentStore().records().size(), 1u);
    ASSERT_TRUE(GetLedEffectStore().SetCurrent(3));
    const std::string defaultLed = ReadBytes(dir_.path() / "ledeffect.xml");

    ASSERT_TRUE(library_.Create("Factory").ok());
    LoadProfileStores(library_.FilesOf("Factory"));
    EXPECT_TRUE(GetKeyAssignmentStore().records().empty());
    EXPECT_EQ(GetLedEffectStore().sel, LedEffectStore::kFactorySel);
    EXPECT_EQ(GetSideLightStore().sel, 0);
    EXPECT_EQ(GetLedEffectStore().path(), Folder("Factory") / "ledeffect.xml");
    EXPECT_EQ(ReadBytes(dir_.path() / "record.xml"), ReadBytes(Fixture("record_one_macro.xml")));
    EXPECT_EQ(ReadBytes(dir_.path() / "ledeffect.xml"), defaultLed);

    // A copy of the current profile is what the stores hold.
    LoadProfileStores(library_.FilesOf(kDefaultProfile));
    ASSERT_TRUE(library_.Create("Copy", CurrentProfileDocuments()).ok());
    EXPECT_EQ(ReadBytes(Folder("Copy") / "record.xml"), ReadBytes(dir_.path() / "record.xml"));
    EXPECT_EQ(ReadBytes(Folder("Copy") / "ledeffect.xml"), defaultLed);
    LoadProfileStores({});
}

TEST_F(ProfileLibraryTest, ASwitchProfileRecordSurvivesLoadAndSave) {
    const fs::path file = dir_.path() / "record.xml";
    const std::string bytes =
        "<?xml version=\"1.0\"?>\n"
        "<record code=\"112\" type=\"4\" repeat=\"0\" name=\"F1\" group=\"next\" />\n"
        "<record code=\"113\" type=\"9\" repeat=\"0\" name=\"F2\" group=\"future\">\n"
        "\t<item code=\"1\" state=\"0\" delay=\"0\" name=\"\" />\n"
        "</record>\n";
    WriteBytes(file, bytes);
    KeyAssignmentStore store;
    ASSERT_TRUE(store.Load(file));
    ASSERT_EQ(store.records().size(), 2u);
    EXPECT_EQ(store.records()[0].type, AssignmentType::SwitchProfile);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadBytes(file), bytes);
}

TEST(ActiveProfilePreferenceTest, KeptOnlyOnceAnotherProfileIsChosen) {
    TempDir dir;
    const fs::path file = dir.path() / "preferences.xml";
    // The default profile alone writes nothing new.
    ASSERT_TRUE(SaveActiveProfile(file, "Default"));
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(SavePreferences(file, Preferences{ReassignScope::kThisKeyboardOnly, true, {}}));
    const std::string before = ReadBytes(file);
    EXPECT_EQ(before.find("profile"), std::string::npos);

    ASSERT_TRUE(SaveActiveProfile(file, "游戏"));
    const Preferences read = LoadPreferences(file);
    EXPECT_EQ(read.activeProfile, "游戏");
    EXPECT_EQ(read.reassignOn, ReassignScope::kThisKeyboardOnly);
    EXPECT_TRUE(read.trayNoticeShown);
    ASSERT_TRUE(SaveActiveProfile(file, "Default"));
    EXPECT_EQ(ReadBytes(file), before);
}

}  // namespace
}  // namespace keydeck
