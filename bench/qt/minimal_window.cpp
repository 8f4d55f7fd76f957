// The yardstick for KeyDeck's idle and start-up cost: a minimal Qt program
// that loads the same main layout (Qt's own loader; KeyDeck's own widget
// kinds become plain widgets) and shows it, or keeps it hidden with --hidden.
//   minimal_window [--hidden] [layout.ui]
#include <QApplication>
#include <QFile>
#include <QUiLoader>
#include <QWidget>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bool hidden = false;
    QString layout = QStringLiteral(KEYDECK_SOURCE_DIR "/uires/layout/main.ui");
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == u"--hidden") {
            hidden = true;
        } else {
            layout = arg;
        }
    }
    QFile file(layout);
    if (!file.open(QIODevice::ReadOnly)) return 2;
    QUiLoader loader;
    // Widget kinds the loader does not know are made as plain widgets.
    std::unique_ptr<QWidget> window(loader.load(&file));
    if (!window) return 3;
    if (!hidden) window->show();
    return app.exec();
}
