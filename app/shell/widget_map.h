#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

namespace keydeck {

// One line for a widget: name, its rectangle on the screen and its text,
// separated by tabs.
QString WidgetMapLine(const QWidget& widget);

// For tests that drive the program from outside its process (the Windows
// program under Wine): keeps a file listing every named, visible widget of the
// program's windows, where it is on the screen and what it shows, so that such
// a test clicks where the layout really put a control and reads what a label
// says. Started only when the environment names the file (KEYDECK_WIDGET_MAP).
class WidgetMapWriter final : public QObject {
public:
    explicit WidgetMapWriter(QString path, QObject* parent = nullptr);

    // Rewrites the file when anything changed; also runs by itself.
    void Write();

private:
    QString path_;
    QString last_;
    QTimer timer_;
};

}  // namespace keydeck
