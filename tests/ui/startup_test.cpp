#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/shell/startup.h"
#include "platform/dispatcher.h"
#include "platform/sim/sim_input.h"
#include "platform/sim/sim_keyboard.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_fixture.h"
#include "ui/main_window/main_dlg.h"

namespace keydeck {
namespace {

bool Hidden(std::vector<std::string> args) {
    args.insert(args.begin(), "keydeck");
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    return StartsHidden(static_cast<int>(argv.size()), argv.data());
}

TEST(StartupTest, OnlyExactlyHidStartsHidden) {
    EXPECT_TRUE(Hidden({"-hid"}));
    for (const auto& args : std::vector<std::vector<std::string>>{{},
                                                                  {"-HID"},
                                                                  {"-Hid"},
                                                                  {" -hid"},
                                                                  {"-hid "},
                                                                  {"--hid"},
                                                                  {"-hid", "x"},
                                                                  {"x", "-hid"}}) {
        EXPECT_FALSE(Hidden(args)) << (args.empty() ? "" : args[0]);
    }
}

}  // namespace
}  // namespace keydeck

namespace keydeck {
namespace {

// Starts the program on the simulated keyboard with `dirs`, answers the box
// that explains a failed start, and returns the exit code, the box's text and
// what went to standard error.
struct FailedStart {
    int code = 0;
    QString boxText;
    std::string stderrText;
};

FailedStart StartWith(const ProgramDirectories& dirs,
                      std::function<void(CMainDlg&, IDispatcher&)> onWindowReady = {}) {
    SimKeyboard keyboard;
    SimKeyInjector injector;
    SimProgramLauncher launcher;
    SimWorkstation workstation;
    PlatformServices platform{keyboard, {},          injector,
                              launcher, workstation, std::move(onWindowReady),
                              dirs,     {},          TestInstanceSuffix()};
    FailedStart result;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box != nullptr && box->isVisible()) {
                result.boxText = box->text();
                box->accept();
            }
        }
    });
    answer.start(10);
    testing::internal::CaptureStderr();
    result.code = RunKeyDeckIn(*qApp, true, platform);
    result.stderrText = testing::internal::GetCapturedStderr();
    return result;
}

TEST(StartupTest, MissingResourcesSayWhyAndExitNonZero) {
    TempDir dir;
    const ProgramDirectories dirs{dir.path(), dir.path(), dir.path()};
    // No uires at all.
    FailedStart none = StartWith(dirs);
    EXPECT_EQ(none.code, kExitNoResources);
    EXPECT_TRUE(none.boxText.contains(QStringLiteral("uires"))) << none.boxText.toStdString();
    EXPECT_NE(none.stderrText.find("uires"), std::string::npos) << none.stderrText;
}

TEST(StartupTest, TheWindowIsCompiledInAndReadsNoLayoutFile) {
    TempDir dir;
    const ProgramDirectories dirs{dir.path(), dir.path(), dir.path()};
    std::filesystem::copy(std::filesystem::path(KEYDECK_SOURCE_DIR) / "uires", dir.path() / "uires",
                          std::filesystem::copy_options::recursive);
    std::ofstream(dir.path() / "uires" / "layout" / "main.ui", std::ios::trunc) << "<ui";
    QString title;
    bool keyboardShown = false;
    const FailedStart started = StartWith(dirs, [&](CMainDlg& window, IDispatcher& dispatcher) {
        title = window.windowTitle();
        keyboardShown = window.findChild<QWidget*>(QStringLiteral("img_keyboard")) != nullptr;
        dispatcher.Post([] { QCoreApplication::exit(0); });
    });
    EXPECT_EQ(started.code, 0) << started.stderrText;
    EXPECT_TRUE(started.boxText.isEmpty()) << started.boxText.toStdString();
    EXPECT_EQ(title, QStringLiteral("KeyDeck"));
    EXPECT_TRUE(keyboardShown);
}

}  // namespace
}  // namespace keydeck
