#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/login_start_linux.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

class LoginStartTest : public ::testing::Test {
protected:
    XdgLoginStart Make(bool systemEntry) {
        if (systemEntry) {
            std::filesystem::create_directories(system_ / "autostart");
            Write(system_ / "autostart" / XdgLoginStart::kEntryName,
                  "[Desktop Entry]\nType=Application\nName=KeyDeck\nExec=keydeck -hid\n");
        }
        return XdgLoginStart(home_, {dir_.path() / "none", system_},
                             [this](const std::vector<std::string>& argv) {
                                 commands_.push_back(argv);
                                 return true;
                             });
    }
    std::vector<std::string> Systemctl(const char* verb) const {
        return {"systemctl", "--user", verb, "keydeck.service"};
    }

    TempDir dir_;
    std::filesystem::path home_ = dir_.path() / "config";
    std::filesystem::path system_ = dir_.path() / "xdg";
    std::vector<std::vector<std::string>> commands_;
};

TEST_F(LoginStartTest, OffHidesThePackagesEntryAndMasksTheUnitOnUndoesBoth) {
    XdgLoginStart login = Make(true);
    EXPECT_TRUE(login.IsEnabled());
    ASSERT_TRUE(login.SetEnabled(false));
    EXPECT_FALSE(login.IsEnabled());
    const std::string entry = ReadAll(login.OverrideFile());
    EXPECT_NE(entry.find("\nHidden=true\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    ASSERT_TRUE(login.SetEnabled(true));
    EXPECT_TRUE(login.IsEnabled());
    EXPECT_FALSE(std::filesystem::exists(login.OverrideFile()));
    EXPECT_EQ(commands_,
              (std::vector<std::vector<std::string>>{Systemctl("mask"), Systemctl("unmask")}));
}

TEST_F(LoginStartTest, WithoutThePackagesEntryOnWritesTheUsersOwn) {
    XdgLoginStart login = Make(false);
    EXPECT_FALSE(login.IsEnabled());
    ASSERT_TRUE(login.SetEnabled(true));
    EXPECT_TRUE(login.IsEnabled());
    const std::string entry = ReadAll(login.OverrideFile());
    EXPECT_NE(entry.find("Exec=keydeck -hid\n"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("Hidden"), std::string::npos);
}

TEST_F(LoginStartTest, AUsersOwnVisibleEntryIsLeftWhenTurningOn) {
    XdgLoginStart login = Make(true);
    std::filesystem::create_directories(login.OverrideFile().parent_path());
    const std::string own =
        "[Desktop Entry]\nType=Application\nName=KeyDeck\nExec=keydeck -hid --x\n";
    Write(login.OverrideFile(), own);
    ASSERT_TRUE(login.SetEnabled(true));
    EXPECT_EQ(ReadAll(login.OverrideFile()), own);
}

TEST_F(LoginStartTest, NoConfigurationFolderFailsAndChangesNothing) {
    XdgLoginStart login({}, {system_}, {});
    EXPECT_FALSE(login.SetEnabled(false));
}

}  // namespace
}  // namespace keydeck
