#include "ui/framework/layout_loader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStyle>
#include <QUiLoader>
#include <QVBoxLayout>
#include <QWidget>
#include <pugixml.hpp>

#include "platform/text.h"
#include "ui/framework/widget_kind.h"

Q_LOGGING_CATEGORY(lcLayout, "keydeck.layout")

namespace keydeck {
namespace {

class RegistryUiLoader final : public QUiLoader {
public:
    RegistryUiLoader(const WidgetRegistry& registry, UiContext& context, int& problems)
        : registry_(registry), context_(context), problems_(problems) {}

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        if (const auto* entry = registry_.Find(className)) {
            QWidget* widget = entry->factory(parent, context_);
            if (widget == nullptr) {
                qCCritical(lcLayout, "the factory of %s gave no widget for \"%s\"",
                           qPrintable(className), qPrintable(name));
                ++problems_;
                return nullptr;
            }
            widget->setObjectName(name);
            return widget;
        }
        QWidget* widget = QUiLoader::createWidget(className, parent, name);
        if (widget == nullptr) {
            qCCritical(lcLayout, "unknown widget class %s for \"%s\"", qPrintable(className),
                       qPrintable(name));
            ++problems_;
        }
        return widget;
    }

private:
    const WidgetRegistry& registry_;
    UiContext& context_;
    int& problems_;
};

// Hands the layout's dynamic properties to the program's kinds, then lets each
// finish its creation.
void DeliverAttributes(QWidget* root, int& problems) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        auto* kind = dynamic_cast<IWidgetKind*>(widget);
        if (kind == nullptr) continue;
        for (const QByteArray& name : widget->dynamicPropertyNames()) {
            if (name.startsWith("_q_")) continue;  // Qt's own bookkeeping
            const QString value = widget->property(name.constData()).toString();
            const auto result = kind->SetAttribute(QString::fromLatin1(name), value);
            if (result != AttributeResult::kApplied) {
                qCCritical(lcLayout, "\"%s\": %s attribute %s=\"%s\"",
                           qPrintable(widget->objectName()),
                           result == AttributeResult::kUnknown ? "unknown" : "bad value for",
                           name.constData(), qPrintable(value));
                ++problems;
            }
        }
        kind->OnCreated();
    }
}

// Takes the top widget's style sheet out of a .ui layout; empty when it has
// none or the text is not a layout (the loader then reports that).
QString TakeTopStyleSheet(QByteArray& bytes) {
    pugi::xml_document doc;
    // Whitespace-only texts are kept: a label may show exactly that.
    if (!doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                         pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration)) {
        return {};
    }
    pugi::xml_node top = doc.child("ui").child("widget");
    pugi::xml_node property = top.find_child_by_attribute("property", "name", "styleSheet");
    if (!property) return {};
    const QString sheet = QString::fromUtf8(property.child("string").child_value());
    top.remove_child(property);
    struct Writer final : pugi::xml_writer {
        QByteArray out;
        void write(const void* data, size_t size) override {
            out.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
        }
    } writer;
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    bytes = std::move(writer.out);
    return sheet;
}

}  // namespace

LayoutLoader::LayoutLoader(const WidgetRegistry& registry, UiContext& context)
    : registry_(registry), context_(context) {}

QByteArray LayoutLoader::ReadLayout(QStringView resource) const {
    problems_ = 0;
    QByteArray bytes = context_.resources.Read(resource);
    if (bytes.isEmpty()) {
        qCCritical(lcLayout, "layout %s is missing", qPrintable(resource.toString()));
        ++problems_;
    }
    return bytes;
}

std::unique_ptr<QWidget> LayoutLoader::Load(QStringView resource, QWidget* parent) const {
    QByteArray bytes = ReadLayout(resource);
    if (bytes.isEmpty()) return nullptr;
    return LoadBytes(std::move(bytes), resource, parent);
}

QWidget* LayoutLoader::LoadInto(QStringView resource, QWidget& window) const {
    QByteArray bytes = ReadLayout(resource);
    if (bytes.isEmpty()) return nullptr;
    // Set on the still empty window, the sheet styles each widget as it is
    // made; set afterwards, it would restyle all of them a second time.
    const QString sheet = TakeTopStyleSheet(bytes);
    const QString before = window.styleSheet();
    if (!sheet.isEmpty()) window.setStyleSheet(sheet);
    std::unique_ptr<QWidget> content = LoadBytes(std::move(bytes), resource, &window);
    if (!content) {
        window.setStyleSheet(before);
        return nullptr;
    }
    // A few widgets (a tab's first page, a scroll area's bars) are polished as
    // they are made, before the layout has named them or set their
    // properties; their rules are matched again now.
    for (QWidget* widget : content->findChildren<QWidget*>()) {
        if (widget->testAttribute(Qt::WA_WState_Polished)) {
            widget->style()->unpolish(widget);
            widget->style()->polish(widget);
        }
    }
    content->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(&window);  // owned by the window
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content.get());
    window.setWindowTitle(content->windowTitle());
    window.setMinimumSize(content->minimumSize());
    window.resize(content->size());
    return content.release();  // owned by the window from here on
}

std::unique_ptr<QWidget> LayoutLoader::LoadBytes(QByteArray bytes, QStringView resource,
                                                 QWidget* parent) const {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The loader loads every Designer plugin of the library folders as it is
    // made, before its own paths can be cleared; a layout names only Qt's and
    // the program's own kinds, so it is made with no library folders at all.
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    RegistryUiLoader loader(registry_, context_, problems_);
    QCoreApplication::setLibraryPaths(libraryPaths);
    loader.setLanguageChangeEnabled(true);
    loader.setTranslationEnabled(true);
    // Nothing a layout names may come from outside the resource folder.
    loader.clearPluginPaths();
    loader.setWorkingDirectory(QDir(QString::fromStdString(PathToUtf8(context_.resources.Root()))));
    std::unique_ptr<QWidget> root(loader.load(&buffer, parent));
    if (root == nullptr) {
        qCCritical(lcLayout, "layout %s does not load: %s", qPrintable(resource.toString()),
                   qPrintable(loader.errorString()));
        ++problems_;
        return nullptr;
    }
    DeliverAttributes(root.get(), problems_);
    return root;
}

}  // namespace keydeck
