// The yardstick for KeyDeck's idle and start-up cost: a minimal Qt program
// that builds the same main layout the same way (uic's code, the theme on the
// window before any widget) and shows it, or keeps it hidden with --hidden.
// KeyDeck's own widget kinds are the Qt classes they extend; it loads no
// pictures, settings or translations.
//   minimal_window [--hidden]
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>
#include <string_view>

#include "main_theme.h"
#include "ui_main_plain.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool hidden = argc > 1 && std::strcmp(argv[1], "--hidden") == 0;
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    const std::u16string_view theme = keydeck::layout_themes::kMainTheme;
    window.setStyleSheet(QString(reinterpret_cast<const QChar*>(theme.data()),
                                 static_cast<qsizetype>(theme.size())));
    auto* content = new QWidget(&window);  // owned by the window
    Ui::MainWindow form;
    form.setupUi(content);
    auto* layout = new QVBoxLayout(&window);  // owned by the window
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    window.setWindowTitle(content->windowTitle());
    window.setMinimumSize(content->minimumSize());
    window.resize(content->size());
    if (!hidden) window.show();
    return app.exec();
}
