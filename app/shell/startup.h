#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/program_directories.h"

class QApplication;

namespace keydeck {

class CMainDlg;
class IDispatcher;
class IHidPlatform;
class IKeyInjector;
class ILoginStart;
class IProgramLauncher;
class ISystemKeyboardHook;
class IWorkstation;

// The machine the program runs on: the system's services for the real
// program, the simulated keyboard and input for the demo and the tests.
struct PlatformServices {
    IHidPlatform& hid;
    // The keyboard hook, made when start-up installs it.
    std::function<std::unique_ptr<ISystemKeyboardHook>()> makeHook;
    IKeyInjector& injector;
    IProgramLauncher& launcher;
    IWorkstation& workstation;
    // Called with the initialised window before the message loop (the demo's
    // controls); may be empty.
    std::function<void(CMainDlg&, IDispatcher&)> onWindowReady;
    // Where the files are; the process's directories when empty.
    std::optional<ProgramDirectories> directories;
    // Start at login; the system's when empty (the demo keeps it in memory).
    std::function<std::unique_ptr<ILoginStart>()> makeLoginStart{};
    // Added to the single-instance name: the demo's own, so that a demo left
    // running never answers a start of the real program.
    std::string instanceSuffix{};
};

// The exit code when the program cannot start (its resources are missing).
inline constexpr int kExitNoResources = 2;

// The program from start to end: returns the process's exit code.
int RunKeyDeck(int argc, char** argv, PlatformServices& platform);
// The same within an application object that the caller made.
int RunKeyDeckIn(QApplication& app, bool hidden, PlatformServices& platform);

// True when the command line asks to start hidden: exactly "-hid", alone.
bool StartsHidden(int argc, char** argv);

// Says why the program cannot start, on standard error and in a plain
// message box, so that a start without a console sees it too.
void ReportStartFailure(const std::string& text);

}  // namespace keydeck
