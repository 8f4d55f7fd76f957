#include "platform/linux/window_properties_linux.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

using namespace std::string_literals;

TEST(WindowProperties, DecodeWhatTheXServerSends) {
    struct ClassCase {
        std::string bytes;
        const char* cls;
    };
    const ClassCase classes[] = {
        {"game\0Game\0"s, "Game"},
        {"navigator\0firefox-esr\0"s, "firefox-esr"},
        {"game\0Game"s, "Game"},  // no final NUL
        {"only\0"s, "only"},      // one string
        {"only"s, "only"},
        {"\0Cls\0"s, "Cls"},
        {""s, ""},
    };
    for (const auto& c : classes) EXPECT_EQ(WmClassName(c.bytes), c.cls) << c.bytes;

    std::uint32_t word = 0x00a00007;
    std::string bytes(sizeof word, '\0');
    std::memcpy(bytes.data(), &word, sizeof word);
    EXPECT_EQ(FirstWord32(bytes, 32), 0x00a00007u);
    EXPECT_EQ(FirstWord32(bytes + "more", 32), 0x00a00007u);
    EXPECT_EQ(FirstWord32(bytes, 8), std::nullopt);
    EXPECT_EQ(FirstWord32("abc", 32), std::nullopt);
    EXPECT_EQ(FirstWord32("", 0), std::nullopt);

    EXPECT_EQ(PropertyText("Title\0junk"s), "Title");
    EXPECT_EQ(PropertyText("\xE6\xB8\xB8 x"), "\xE6\xB8\xB8 x");
}

TEST(WindowProperties, ProgramNameFromTheProcess) {
    struct Case {
        const char* link;
        const char* program;
    };
    const Case links[] = {
        {"/usr/lib/firefox-esr/firefox-esr", "firefox-esr"},
        {"/opt/game/bin/game (deleted)", "game"},
        {"/opt/my game/run", "run"},
        {"game", "game"},
        {"", ""},
    };
    for (const auto& c : links) EXPECT_EQ(ProgramFromExeLink(c.link), c.program) << c.link;
    EXPECT_EQ(ProgramFromComm("kwrite\n"), "kwrite");
    EXPECT_EQ(ProgramFromComm(""), "");

    // A fake /proc: one process with its executable, one where only comm reads.
    TempDir proc;
    std::filesystem::create_directories(proc.path() / "42");
    std::filesystem::create_symlink("/opt/game/bin/game (deleted)", proc.path() / "42" / "exe");
    std::filesystem::create_directories(proc.path() / "43");
    std::ofstream(proc.path() / "43" / "comm") << "editor\n";

    ForegroundWindow w;
    FillProgramFromProcess(w, 42, proc.path());
    EXPECT_EQ(w.program, "game");
    EXPECT_EQ(w.programPath, "/opt/game/bin/game");
    w = {};
    FillProgramFromProcess(w, 43, proc.path());
    EXPECT_EQ(w.program, "editor");
    EXPECT_EQ(w.programPath, "");
    w = {};
    FillProgramFromProcess(w, 44, proc.path());
    FillProgramFromProcess(w, 0, proc.path());
    FillProgramFromProcess(w, -1, proc.path());
    EXPECT_EQ(w, ForegroundWindow{});
}

}  // namespace
}  // namespace keydeck
