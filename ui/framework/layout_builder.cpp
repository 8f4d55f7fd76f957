#include "ui/framework/layout_builder.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/framework/ui_context.h"
#include "ui/framework/widget_kind.h"

Q_LOGGING_CATEGORY(lcLayout, "keydeck.layout")

namespace keydeck {
namespace {

// Keeps a layout's texts in the current language. Watching the window (not
// the content) puts them back before the window's own handler runs, so texts
// a window sets over the layout's stay its own.
class LanguageFollower final : public QObject {
public:
    LanguageFollower(std::unique_ptr<ILayoutForm> form, QWidget& top, QWidget& window)
        : QObject(&window), form_(std::move(form)), top_(top), window_(window) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::LanguageChange) {
            form_->Retranslate(top_);
            if (&top_ != &window_) window_.setWindowTitle(top_.windowTitle());
        }
        return false;
    }

private:
    std::unique_ptr<ILayoutForm> form_;
    QWidget& top_;
    QWidget& window_;
};

// Hands the layout's dynamic properties to the program's kinds, then lets each
// finish its creation.
void FinishKinds(QWidget& top, UiContext& context, int& problems) {
    QList<QWidget*> widgets = top.findChildren<QWidget*>();
    widgets.prepend(&top);
    for (QWidget* widget : widgets) {
        auto* kind = dynamic_cast<IWidgetKind*>(widget);
        if (kind == nullptr) continue;
        kind->SetContext(context);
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

QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

}  // namespace

LayoutBuilder::LayoutBuilder(std::span<const CompiledLayout> layouts, UiContext& context)
    : layouts_(layouts), context_(&context) {}

const CompiledLayout* LayoutBuilder::Find(QStringView resource) const {
    problems_ = 0;
    for (const CompiledLayout& layout : layouts_) {
        if (resource.compare(QStringView(layout.resource), Qt::CaseInsensitive) == 0) {
            return &layout;
        }
    }
    qCCritical(lcLayout, "layout %s is missing", qPrintable(resource.toString()));
    ++problems_;
    return nullptr;
}

void LayoutBuilder::SetUp(const CompiledLayout& layout, QWidget& top, QWidget& window) const {
    std::unique_ptr<ILayoutForm> form = layout.makeForm();
    form->SetUp(top);
    FinishKinds(top, *context_, problems_);
    new LanguageFollower(std::move(form), top, window);  // owned by the window
}

std::unique_ptr<QWidget> LayoutBuilder::Build(QStringView resource, QWidget* parent) const {
    const CompiledLayout* layout = Find(resource);
    if (layout == nullptr) return nullptr;
    auto top = std::make_unique<QWidget>(parent);
    top->setStyleSheet(ToQString(layout->theme));
    SetUp(*layout, *top, *top);
    return top;
}

QWidget* LayoutBuilder::BuildInto(QStringView resource, QWidget& window) const {
    const CompiledLayout* layout = Find(resource);
    if (layout == nullptr) return nullptr;
    // Set on the still empty window, the sheet styles each widget as it is
    // made; set afterwards, it would restyle all of them a second time.
    if (!layout->theme.empty()) window.setStyleSheet(ToQString(layout->theme));
    auto* content = new QWidget(&window);  // owned by the window
    SetUp(*layout, *content, window);
    // A few widgets (a tab's first page, a scroll area's bars) are polished as
    // they are made, before the layout has set their properties; their rules
    // are matched again now.
    for (QWidget* widget : content->findChildren<QWidget*>()) {
        if (widget->testAttribute(Qt::WA_WState_Polished)) {
            widget->style()->unpolish(widget);
            widget->style()->polish(widget);
        }
    }
    auto* layoutOfWindow = new QVBoxLayout(&window);  // owned by the window
    layoutOfWindow->setContentsMargins(0, 0, 0, 0);
    layoutOfWindow->addWidget(content);
    window.setWindowTitle(content->windowTitle());
    window.setMinimumSize(content->minimumSize());
    window.resize(content->size());
    return content;
}

}  // namespace keydeck
