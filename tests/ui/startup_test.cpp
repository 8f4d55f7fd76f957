#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "app/shell/startup.h"
#include "platform/sim/sim_input.h"
#include "platform/sim/sim_keyboard.h"
#include "tests/support/temp_dir.h"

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

FailedStart StartWith(const ProgramDirectories& dirs) {
    SimKeyboard keyboard;
    SimKeyInjector injector;
    SimProgramLauncher launcher;
    SimWorkstation workstation;
    PlatformServices platform{keyboard, {}, injector, launcher, workstation, {}, dirs, {}};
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

TEST(StartupTest, MissingOrBrokenResourcesSayWhyAndExitNonZero) {
    TempDir dir;
    const ProgramDirectories dirs{dir.path(), dir.path(), dir.path()};
    // No uires at all.
    FailedStart none = StartWith(dirs);
    EXPECT_EQ(none.code, kExitNoResources);
    EXPECT_TRUE(none.boxText.contains(QStringLiteral("uires"))) << none.boxText.toStdString();
    EXPECT_NE(none.stderrText.find("uires"), std::string::npos) << none.stderrText;
    // The resources are there but the main window's layout is not a layout.
    std::filesystem::copy(std::filesystem::path(KEYDECK_SOURCE_DIR) / "uires", dir.path() / "uires",
                          std::filesystem::copy_options::recursive);
    std::ofstream(dir.path() / "uires" / "layout" / "main.ui", std::ios::trunc) << "<ui";
    FailedStart broken = StartWith(dirs);
    EXPECT_EQ(broken.code, kExitNoResources);
    EXPECT_TRUE(broken.boxText.contains(QStringLiteral("XML_MAINWND")))
        << broken.boxText.toStdString();
    EXPECT_NE(broken.stderrText.find("XML_MAINWND"), std::string::npos) << broken.stderrText;
}

}  // namespace
}  // namespace keydeck
