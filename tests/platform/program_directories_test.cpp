#include "platform/program_directories.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <vector>

#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

EnvLookup Env(std::map<std::string, std::string> vars) {
    return [vars](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(ResolveProgramDirectories, PortableLayoutKeepsEverythingBesideTheExecutable) {
    TempDir dir;
    const auto bin = dir.path() / "bin";
    std::filesystem::create_directories(bin / "uires");
    for (bool unix : {false, true}) {
        const auto d = ResolveProgramDirectories(bin, unix, Env({{"HOME", "/home/u"}}));
        EXPECT_EQ(d.resources, bin);
        EXPECT_EQ(d.settings, bin);
        EXPECT_EQ(d.stores, bin);
        EXPECT_EQ(d.StoreFile("macro.xml"), bin / "macro.xml");
    }
    // Windows never uses the installed layout, with or without "uires".
    const auto bare = dir.path() / "bare";
    EXPECT_EQ(ResolveProgramDirectories(bare, false, Env({})).stores, bare);
}

TEST(ResolveProgramDirectories, InstalledLayoutSplitsResourcesAndUserFiles) {
    TempDir dir;
    const auto bin = dir.path() / "usr" / "bin";
    const auto share = dir.path() / "usr" / "share" / "keydeck";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(share);

    auto d = ResolveProgramDirectories(bin, true, Env({{"HOME", "/home/u"}}));
    EXPECT_EQ(d.resources, share);
    EXPECT_EQ(d.settings, share);
    EXPECT_EQ(d.stores, std::filesystem::path("/home/u/.config/keydeck"));

    const auto xdg = dir.path() / "xdg";
    d = ResolveProgramDirectories(bin, true,
                                  Env({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", xdg.string()}}));
    EXPECT_EQ(d.stores, xdg / "keydeck");
    EXPECT_EQ(d.settings, share);

    // A relative XDG_CONFIG_HOME is invalid and ignored.
    d = ResolveProgramDirectories(bin, true,
                                  Env({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "rel"}}));
    EXPECT_EQ(d.stores, std::filesystem::path("/home/u/.config/keydeck"));

    // The user's own config.xml wins over the packaged one.
    std::filesystem::create_directories(xdg / "keydeck");
    { std::ofstream(xdg / "keydeck" / "config.xml") << "<usb/>"; }
    d = ResolveProgramDirectories(bin, true, Env({{"XDG_CONFIG_HOME", xdg.string()}}));
    EXPECT_EQ(d.settings, xdg / "keydeck");
    EXPECT_EQ(d.SettingsFile(), xdg / "keydeck" / "config.xml");
}

// The layout follows from where the executable is installed, never from which
// files happen to be present beside it.
TEST(ResolveProgramDirectories, LayoutIsDecidedByTheExecutablesPlace) {
    struct Case {
        const char* what;
        const char* exeDir;                    // relative to the test root
        std::vector<const char*> directories;  // made before resolving
        bool installed;
    };
    const std::vector<Case> cases = {
        {"build tree", "build/bin", {"build/bin/uires"}, false},
        {"prefix without share/keydeck", "opt/bin", {}, false},
        {"prefix with share/keydeck", "usr/bin", {"usr/share/keydeck/uires"}, true},
        {"installed, uires lost from share", "usr/bin", {"usr/share/keydeck"}, true},
        {"installed, a stray uires beside the executable",
         "usr/bin",
         {"usr/share/keydeck/uires", "usr/bin/uires"},
         true},
        {"share/keydeck beside a directory not called bin",
         "usr/keydeck",
         {"usr/share/keydeck/uires"},
         false},
        {"portable folder without uires", "portable", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const char* d : c.directories) std::filesystem::create_directories(dir.path() / d);
        const auto exeDir = dir.path() / c.exeDir;
        std::filesystem::create_directories(exeDir);
        EXPECT_EQ(IsInstalledLayout(exeDir), c.installed);
        EXPECT_EQ(IsInstalledLayout(exeDir / ""), c.installed) << "with a trailing separator";

        const auto d = ResolveProgramDirectories(exeDir, true, Env({{"HOME", "/home/u"}}));
        if (c.installed) {
            const auto share = exeDir.parent_path() / "share" / "keydeck";
            EXPECT_EQ(d.resources, share);
            EXPECT_EQ(d.stores, std::filesystem::path("/home/u/.config/keydeck"));
        } else {
            // A missing uires stays missing here: the stores do not move away.
            EXPECT_EQ(d.resources, exeDir);
            EXPECT_EQ(d.settings, exeDir);
            EXPECT_EQ(d.stores, exeDir);
        }
        // Windows is portable whatever lies around the executable.
        EXPECT_EQ(ResolveProgramDirectories(exeDir, false, Env({{"HOME", "/home/u"}})).stores,
                  exeDir);
    }
}

TEST(ResolveProgramDirectories, InstalledLayoutWithoutAnyHomeHasNoStoresDirectory) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "usr" / "bin");
    std::filesystem::create_directories(dir.path() / "usr" / "share" / "keydeck");
    for (const char* home : {"", "relative/home"}) {
        const auto d =
            ResolveProgramDirectories(dir.path() / "usr" / "bin", true, Env({{"HOME", home}}));
        EXPECT_TRUE(d.stores.empty()) << home;
        EXPECT_TRUE(d.StoreFile("macro.xml").empty()) << home;
        EXPECT_FALSE(PrepareStoresDirectory(d));
    }
}

TEST(PrepareStoresDirectory, CreatesMissingDirectoriesPrivateAndKeepsExistingOnes) {
    TempDir dir;
    namespace fs = std::filesystem;
    const auto existing = dir.path() / "home";
    fs::create_directories(existing);
    const auto existingPerms =
        fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(existing, existingPerms);
    // Windows keeps only a read-only bit; the modes are checked where they exist.
    const bool posixModes = fs::status(existing).permissions() == existingPerms;

    ProgramDirectories d{{}, {}, existing / ".config" / "keydeck"};
    ASSERT_TRUE(PrepareStoresDirectory(d));
    EXPECT_TRUE(fs::is_directory(d.stores));
    if (posixModes) {
        EXPECT_EQ(fs::status(existing).permissions(), existingPerms);
        EXPECT_EQ(fs::status(existing / ".config").permissions(), fs::perms::owner_all);
        EXPECT_EQ(fs::status(d.stores).permissions(), fs::perms::owner_all);
        // A second start finds it and changes nothing.
        const auto chosen = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
        fs::permissions(d.stores, chosen);
        ASSERT_TRUE(PrepareStoresDirectory(d));
        EXPECT_EQ(fs::status(d.stores).permissions(), chosen);
    }

    // A file where the directory should be is a failure, not a success.
    const auto blocked = dir.path() / "blocked";
    { std::ofstream(blocked) << "x"; }
    EXPECT_FALSE(PrepareStoresDirectory(ProgramDirectories{{}, {}, blocked / "keydeck"}));
}

TEST(StoresDirectoryWritable, TrueOnlyWhereAFileCanBeMadeAndLeavesNothingBehind) {
    TempDir dir;
    namespace fs = std::filesystem;
    {
        std::ofstream(dir.path() / "file") << "x";
    }
    const struct {
        const char* name;
        fs::path stores;
        bool writable;
    } rows[] = {
        {"the folder itself", dir.path(), true},
        {"no place for the stores", {}, false},
        {"a missing folder", dir.path() / "missing", false},
        {"a file where the folder should be", dir.path() / "file", false},
        {"below a file", dir.path() / "file" / "keydeck", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(StoresDirectoryWritable(ProgramDirectories{{}, {}, row.stores}), row.writable)
            << row.name;
    }
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path>{dir.path() / "file"});
}

}  // namespace
}  // namespace keydeck
