// What both screenshot programs set up: the program's resources and widget
// kinds, the simulated devices keydeck-demo uses, and where the pictures go.
// The stores have no files here: nothing is written but the pictures.
#pragma once

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/sim/sim_input.h"
#include "protocol/pacing.h"
#include "stores/app_settings.h"
#include "ui/framework/layout_builder.h"
#include "ui/framework/qt_dispatcher.h"
#include "ui/framework/resource_index.h"
#include "ui/framework/timeline.h"
#include "ui/framework/translator.h"
#include "ui/layouts/compiled_layouts.h"
#include "ui/main_window/main_dlg.h"

namespace keydeck::screenshots {

inline void Settle() {
    // The window puts its own texts back once the layout has retranslated.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The command line: <program dir holding uires> <output folder> [scale]. The
// scale must be in the environment before the application is made.
struct Arguments {
    std::filesystem::path programDir;
    QString outDir;
    QString suffix;  // "_x2" for scale 2, so each scale has its own files

    static std::optional<Arguments> Parse(int argc, char** argv) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: %s <program dir> <output folder> [scale]\n", argv[0]);
            return std::nullopt;
        }
        Arguments arguments{argv[1], QString::fromLocal8Bit(argv[2]), {}};
        if (argc > 3) {
            qputenv("QT_SCALE_FACTOR", argv[3]);
            arguments.suffix = QStringLiteral("_x") + QString::fromLocal8Bit(argv[3]);
        }
        return arguments;
    }
};

struct Stage {
    Stage(QApplication& app, Arguments given)
        : arguments(std::move(given)),
          context{resources, timeline, arguments.programDir},
          layouts(CompiledLayouts(), context),
          dispatcher(&app) {}

    // False when the resources or the settings next to the program are missing.
    bool Load() {
        if (!resources.Load(arguments.programDir / "uires")) return false;
        GetAppSettings().LoadFrom(arguments.programDir / "config.xml");
        return true;
    }

    MainDlgPlatform Platform(IHidPlatform& keyboard,
                             AccessRefusals& refusals = GetAccessRefusals()) {
        return MainDlgPlatform{keyboard, dispatcher, injector, launcher, workstation,
                               clock,    SleepFor,   {},       refusals};
    }

    // Writes <name>_<en|cn><suffix>.png and prints its path.
    bool Save(const QPixmap& shot, const QString& name, bool chinese) const {
        const QString language = chinese ? QStringLiteral("cn") : QStringLiteral("en");
        const QString file =
            QDir(arguments.outDir)
                .filePath(name + u'_' + language + arguments.suffix + QStringLiteral(".png"));
        if (!shot.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
        std::printf("%s\n", qPrintable(file));
        return true;
    }

    Arguments arguments;
    ResourceIndex resources;
    Timeline timeline;
    UiContext context;
    TranslatorManager translators;
    const LayoutBuilder layouts;
    QtDispatcher dispatcher;
    SimKeyInjector injector;
    SimProgramLauncher launcher;
    SimWorkstation workstation;
    SteadyClock clock;
};

}  // namespace keydeck::screenshots
