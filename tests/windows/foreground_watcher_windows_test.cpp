#include <gtest/gtest.h>

#include "platform/foreground_watcher.h"
#include "platform/windows/foreground_window_windows.h"

namespace keydeck {
namespace {

TEST(ProgramFromImagePath, TakesTheFileName) {
    struct Case {
        const char* path;
        const char* program;
    };
    const Case cases[] = {
        {R"(C:\Games\Game.exe)", "Game.exe"},
        {R"(\\?\C:\Program Files\App\app.EXE)", "app.EXE"},
        {"C:/mixed\\sep/tool.exe", "tool.exe"},
        {"bare.exe", "bare.exe"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgramFromImagePath(c.path), c.program) << c.path;
}

TEST(WindowsForegroundWatcher, StartsAndStopsOnTheSystem) {
    QueueDispatcher dispatcher;
    EXPECT_EQ(CreateForegroundWatcher(ForegroundWatcherKind::X11, dispatcher, {}), nullptr);
    auto watcher = CreateForegroundWatcher(ForegroundWatcherKind::Windows, dispatcher, {});
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->name(), "Windows");
    ASSERT_TRUE(watcher->Start([](const ForegroundWindow&) {})) << watcher->error();
    EXPECT_EQ(watcher->error(), "");
    watcher->Stop();
    // Started again after a stop, and stopped by its destructor.
    ASSERT_TRUE(watcher->Start([](const ForegroundWindow&) {}));
}

}  // namespace
}  // namespace keydeck
