#include "app/shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QMessageBox>
#include <cstdio>

#include "app/shell/bus/instance_bus.h"
#include "app/shell/foreground_watching.h"
#include "app/shell/sleep_signal.h"
#include "app/shell/verbs.h"
#include "app/shell/widget_map.h"
#include "controller/program_version.h"
#include "input/keyboard_hook.h"
#include "input/sleep_guard.h"
#include "platform/console.h"
#include "platform/login_start.h"
#include "platform/single_instance.h"
#include "platform/text.h"
#include "protocol/pacing.h"
#include "stores/app_settings.h"
#include "stores/key_assignment_store.h"
#include "stores/led_effect_store.h"
#include "stores/macro_store.h"
#include "stores/own_key_store.h"
#include "stores/side_light_store.h"
#include "ui/framework/layout_builder.h"
#include "ui/framework/qt_dispatcher.h"
#include "ui/framework/resource_index.h"
#include "ui/framework/timeline.h"
#include "ui/framework/translator.h"
#include "ui/framework/ui_context.h"
#include "ui/layouts/compiled_layouts.h"
#include "ui/main_window/main_dlg.h"

Q_LOGGING_CATEGORY(lcStartup, "keydeck.startup")

namespace keydeck {

bool StartsHidden(int argc, char** argv) {
    if (argc < 1) return false;
    return ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc)).action ==
           CommandAction::kHidden;
}

void ReportStartFailure(const std::string& text) {
    std::fprintf(stderr, "KeyDeck: %s\n", text.c_str());
    std::fflush(stderr);
    // Plain, untranslated and unthemed: the resources that would style it are
    // what is missing.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("KeyDeck"), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("start_failure"));
    box.exec();
}

namespace {

// Without this a folder the user cannot write to (a copy under the system's
// programs folder) would lose every change silently at the next save.
void WarnStoresNotWritable(QWidget* owner, const std::filesystem::path& dir) {
    const std::string text =
        "KeyDeck cannot save its settings in " + PathToUtf8(dir) +
        ": the folder is not writable, so changes made now are lost when KeyDeck ends. "
        "Install KeyDeck with its installer (it installs for your user only) or copy it into "
        "a folder you can write to.";
    std::fprintf(stderr, "KeyDeck: %s\n", text.c_str());
    std::fflush(stderr);
    // Owned by the window; not modal, so that the program runs on behind it.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("KeyDeck"),
                                QString::fromStdString(text), QMessageBox::Ok, owner);
    box->setObjectName(QStringLiteral("stores_not_writable"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace

int RunKeyDeck(int argc, char** argv, PlatformServices& platform) {
    // Read before Qt takes its own options out of the command line.
    const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.action != CommandAction::kWindow && line.action != CommandAction::kHidden) {
        UseCallersConsole();
    }
    switch (line.action) {
        case CommandAction::kHelp:
            std::fputs(UsageText().c_str(), stdout);
            return kExitOk;
        case CommandAction::kVersion:
            std::printf("keydeck %s\n", ProgramVersion());
            return kExitOk;
        case CommandAction::kUsageError:
            std::fprintf(stderr, "keydeck: %s\n\n%s", line.error.c_str(), UsageText().c_str());
            return kExitUsage;
        case CommandAction::kVerb: {
            // The bus needs an event loop's application object, not a window.
            QCoreApplication app(argc, argv);
            return RunVerb(line, platform);
        }
        case CommandAction::kWindow:
        case CommandAction::kHidden:
            break;
    }
    QApplication app(argc, argv);
    return RunKeyDeckIn(app, line.action == CommandAction::kHidden, platform);
}

int RunKeyDeckIn(QApplication& app, bool hidden, PlatformServices& platform) {
    // OLE, the image decoder name, the renderer and decoder factories and the
    // host window class have no counterpart: Qt sets these up itself.
    QApplication::setApplicationName(QStringLiteral("KeyDeck"));
    QApplication::setQuitOnLastWindowClosed(false);  // the main window ends the loop
    QtDispatcher dispatcher(&app);

    // Everything is found next to the executable, whatever the caller's directory.
    const ProgramDirectories dirs = platform.directories.value_or(GetProgramDirectories());
    QDir::setCurrent(QString::fromStdString(PathToUtf8(ExecutableDirectory())));

    // Resources, the widget-ID table (compiled in) and the UI definition.
    const std::filesystem::path uires = dirs.resources / "uires";
    ResourceIndex resources;
    if (!resources.Load(uires)) {
        ReportStartFailure("the resource folder " + PathToUtf8(uires) +
                           " is missing or has no readable index.xml");
        return kExitNoResources;
    }

    // Settings, then the interface language of the settings.
    TranslatorManager translators;
    GetAppSettings().LoadFrom(dirs.SettingsFile());
    translators.SetLanguage(resources, GetAppSettings().chinese);

    Timeline timeline;
    timeline.Start();
    UiContext context{resources, timeline, dirs.resources};

    if (!IsKeyboardHookInstalled() && platform.makeHook) {
        InstallKeyboardHook(platform.makeHook());
    }

    GetMacroStore().Load(dirs.StoreFile("macro.xml"));
    GetKeyAssignmentStore().Load(dirs.StoreFile("record.xml"));
    GetSideLightStore().Load(dirs.StoreFile("sidemodel.xml"));
    GetLedEffectStore().Load(dirs.StoreFile("ledeffect.xml"));
    // The user's own programs and combinations; "config.xml" stays as installed.
    GetOwnKeyStore().Load(dirs.StoreFile("ownkeys.xml"));

    const QString instanceName =
        resources.StringAt(0) + QString::fromStdString(platform.instanceSuffix);
    auto instance = ClaimSingleInstance(instanceName.toStdString());
    if (!instance->IsFirst()) {
        // A hidden start (the login entry, or the user unit when the keyboard
        // is plugged in) finds KeyDeck running already: there is nothing to show.
        if (hidden) return 0;
        if (!instance->BringFirstForward(std::chrono::seconds(10))) {
            qCWarning(lcStartup, "another instance runs but did not answer");
        }
        return 0;
    }

    // The keyboard picture is most of what the main window decodes: it is
    // decoded beside the layout, and not before the window first shows when
    // KeyDeck starts into the tray.
    if (!hidden) resources.Prefetch(u"main:img_keboard_normal_png");
    int result = 0;
    {
        const LayoutBuilder layouts(CompiledLayouts(), context);
        SteadyClock clock;
        MainDlgPlatform windowPlatform{
            platform.hid,         dispatcher, platform.injector, platform.launcher,
            platform.workstation, clock,      SleepFor,          {}};
        const std::unique_ptr<ILoginStart> loginStart =
            platform.makeLoginStart ? platform.makeLoginStart() : CreateLoginStart();
        windowPlatform.loginStart = loginStart.get();
        windowPlatform.preferencesFile = dirs.StoreFile("preferences.xml");
        windowPlatform.profiles = ProfileLibrary(dirs.stores);
        windowPlatform.watchForeground = [&dispatcher] {
            return WatchSessionForeground(dispatcher);
        };
        windowPlatform.rulesFile = ProfileRulesFile(dirs);
        CMainDlg mainDlg(layouts, context, translators, instanceName, windowPlatform);
        if (!mainDlg.Create()) {
            timeline.Stop();
            ShutdownKeyboardHook();
            ReportStartFailure("the main window's layout LAYOUT:XML_MAINWND in " +
                               PathToUtf8(uires) + " does not load");
            return kExitNoResources;
        }
        resources.DropPrefetched();
        // The loop ends with this window alone: closing a message box while the
        // window is hidden must not end the program.
        QObject::connect(&mainDlg, &CMainDlg::windowDestroyed, &app,
                         [] { QCoreApplication::exit(kQuitCode); });
        mainDlg.Initialise();
        mainDlg.CentreOnScreen();
        instance->MarkWindow(static_cast<std::uintptr_t>(mainDlg.winId()));
        // A later start hears its answer only once the window shows.
        instance->OnShowRequest([&dispatcher, &mainDlg](std::function<void()> shown) {
            dispatcher.Post([&mainDlg, shown = std::move(shown)] {
                mainDlg.RestoreAndRaise();
                qCInfo(lcStartup, "shown on request, visible %d", mainDlg.isVisible() ? 1 : 0);
                shown();
            });
        });
        // Around a sleep: no key stays down, and the keyboard's lighting comes back.
        SleepGuard sleepGuard(
            {SetKeyboardHookSleeping, [&mainDlg] { mainDlg.controller().ResendLighting(); }});
        const std::unique_ptr<QObject> sleepWatch = WatchSystemSleep(
            [&sleepGuard](bool sleeping) { sleepGuard.OnPrepareForSleep(sleeping); });
        // Scripts and later starts' verbs reach the same controller.
        const auto service =
            ServeInstance(mainDlg.controller(), dispatcher,
                          InstanceActions{[&mainDlg] { mainDlg.RestoreAndRaise(); },
                                          [&mainDlg] { mainDlg.close(); }});
        if (platform.onWindowReady) platform.onWindowReady(mainDlg, dispatcher);
        std::unique_ptr<WidgetMapWriter> widgetMap;
        if (const QString mapFile = qEnvironmentVariable("KEYDECK_WIDGET_MAP"); !mapFile.isEmpty())
            widgetMap = std::make_unique<WidgetMapWriter>(mapFile);
        if (!hidden) mainDlg.show();
        if (!StoresDirectoryWritable(dirs)) WarnStoresNotWritable(&mainDlg, dirs.stores);
        // A removal while the window was being made has ended it already.
        if (!mainDlg.destroyed())
            result = QApplication::exec();
        else
            result = kQuitCode;
        // Show requests stop before the window goes.
        instance->OnShowRequest({});
        instance->UnmarkWindow();
    }
    timeline.Stop();
    // The hook's thread ends before the objects its listeners use.
    ShutdownKeyboardHook();
    return result;
}

}  // namespace keydeck
