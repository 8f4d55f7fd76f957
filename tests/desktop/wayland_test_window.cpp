// A plain Wayland window whose app_id and title are given on the command line,
// for the desktop tests: keydeck_wayland_test_window APP_ID TITLE.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace {

class PlainWindow final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), Qt::white);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) return 2;
    QGuiApplication::setDesktopFileName(QString::fromLocal8Bit(argv[1]));
    PlainWindow window;
    window.setTitle(QString::fromLocal8Bit(argv[2]));
    window.resize(320, 200);
    window.show();
    return app.exec();
}
