#pragma once

#include <QByteArray>
#include <QStringView>
#include <memory>

#include "ui/framework/widget_registry.h"

class QWidget;

namespace keydeck {

// Builds windows from the .ui layouts of the resource index. The program's
// widget kinds come from the registry; every other class is Qt's. Texts are
// translated and follow language changes. Problems (missing resource, unknown
// class, an attribute a widget rejects) are logged as errors.
class LayoutLoader {
public:
    LayoutLoader(const WidgetRegistry& registry, UiContext& context);
    // The layout's root widget, or null when it does not load.
    std::unique_ptr<QWidget> Load(QStringView resource, QWidget* parent = nullptr) const;
    // Loads the layout as the whole content of `window`: the layout's theme
    // (its top widget's style sheet) moves to the window before any widget is
    // made, so the window's menus and boxes share it and every widget is
    // styled once. Title, minimum size and size come from the layout too.
    // The content, owned by the window, or null when the layout does not load.
    QWidget* LoadInto(QStringView resource, QWidget& window) const;
    // Number of problems logged by the last Load (tests check it stays 0).
    int LastProblemCount() const { return problems_; }

private:
    // The layout's text; empty, logged and counted when it is missing.
    QByteArray ReadLayout(QStringView resource) const;
    std::unique_ptr<QWidget> LoadBytes(QByteArray bytes, QStringView resource,
                                       QWidget* parent) const;

    const WidgetRegistry& registry_;
    UiContext& context_;
    mutable int problems_ = 0;
};

}  // namespace keydeck
