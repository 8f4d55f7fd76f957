#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "app/shell/startup.h"
#include "platform/sim/sim_input.h"
#include "platform/sim/sim_keyboard.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_fixture.h"

namespace keydeck {
namespace {

// Starts the program with its stores in `stores` and returns the text of the
// box that says they cannot be saved (empty when none came), then closes it.
QString StoresWarningAt(const std::filesystem::path& program, const std::filesystem::path& stores) {
    SimKeyboard keyboard;
    SimKeyInjector injector;
    SimProgramLauncher launcher;
    SimWorkstation workstation;
    PlatformServices platform{keyboard,
                              {},
                              injector,
                              launcher,
                              workstation,
                              {},
                              ProgramDirectories{program, program, stores},
                              {},
                              TestInstanceSuffix()};
    QString text;
    QTimer look;
    int turns = 0;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QStringLiteral("XML_MAINWND")) window = widget;
        }
        if (window == nullptr) return;
        if (auto* box = window->findChild<QMessageBox*>(QStringLiteral("stores_not_writable"));
            box != nullptr && box->isVisible()) {
            text = box->text();
            box->accept();
        }
        // The box opens with the window; two seconds later (a loaded machine
        // included) it has come or never will.
        if (!text.isEmpty() || ++turns > 200) window->close();
    });
    look.start(10);
    RunKeyDeckIn(*qApp, false, platform);
    return text;
}

TEST(StoresFolderTest, AFolderThatCannotTakeTheStoresIsSaidAtStartAndAWritableOneIsNot) {
    TempDir dir;
    namespace fs = std::filesystem;
    fs::copy(fs::path(KEYDECK_SOURCE_DIR) / "uires", dir.path() / "uires",
             fs::copy_options::recursive);
    { std::ofstream(dir.path() / "file") << "x"; }
    const fs::path unwritable = dir.path() / "file" / "keydeck";
    const QString said = StoresWarningAt(dir.path(), unwritable);
    EXPECT_TRUE(said.contains(QString::fromStdString(unwritable.string()))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("not writable"))) << said.toStdString();
    EXPECT_TRUE(StoresWarningAt(dir.path(), dir.path()).isEmpty());
}

}  // namespace
}  // namespace keydeck
