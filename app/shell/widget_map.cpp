#include "app/shell/widget_map.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSaveFile>
#include <QWidget>

namespace keydeck {
namespace {

QString TextOf(const QWidget& widget) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        text = label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        text = button->text();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        text = combo->currentText();
    }
    // One line per widget, fields split by tabs.
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

}  // namespace

QString WidgetMapLine(const QWidget& widget) {
    const QPoint topLeft = widget.mapToGlobal(QPoint(0, 0));
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
        .arg(widget.objectName())
        .arg(topLeft.x())
        .arg(topLeft.y())
        .arg(widget.width())
        .arg(widget.height())
        .arg(TextOf(widget));
}

WidgetMapWriter::WidgetMapWriter(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)) {
    connect(&timer_, &QTimer::timeout, this, &WidgetMapWriter::Write);
    timer_.start(200);
}

void WidgetMapWriter::Write() {
    QString map;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        const QList<QWidget*> widgets = window->findChildren<QWidget*>();
        for (QWidget* widget : QList<QWidget*>{window} + widgets) {
            if (widget->objectName().isEmpty() || !widget->isVisible()) continue;
            map += WidgetMapLine(*widget) + QLatin1Char('\n');
        }
    }
    if (map == last_) return;
    // Whole or not at all: the test reads it while it changes.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(map.toUtf8());
    if (file.commit()) last_ = map;
}

}  // namespace keydeck
