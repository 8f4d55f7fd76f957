// The yardstick for KeyDeck's start under Wine: the least a Qt Widgets
// program built the same way (same Qt, same deploy folder) does to map a
// window titled "KeyDeck minimal".
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("KeyDeck"));
    window.setWindowTitle(QStringLiteral("KeyDeck minimal"));
    window.resize(960, 700);
    window.show();
    return QApplication::exec();
}
