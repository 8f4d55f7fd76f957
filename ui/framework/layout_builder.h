#pragma once

#include <QStringView>
#include <memory>
#include <span>
#include <string_view>

class QWidget;

namespace keydeck {

struct UiContext;

// One layout's code as uic made it from the .ui file.
class ILayoutForm {
public:
    virtual ~ILayoutForm() = default;
    // Makes the layout's widgets on `top`, which takes the layout's top
    // widget's name, title and sizes.
    virtual void SetUp(QWidget& top) = 0;
    // Puts the layout's own texts back in the current language.
    virtual void Retranslate(QWidget& top) = 0;
};

template <class Form>
class UicLayoutForm final : public ILayoutForm {
public:
    void SetUp(QWidget& top) override { form_.setupUi(&top); }
    void Retranslate(QWidget& top) override { form_.retranslateUi(&top); }

private:
    Form form_;
};

// A layout compiled into the program. Its theme (the top widget's style
// sheet) is taken out of the .ui at build time, so the window can wear it
// before any widget is made.
struct CompiledLayout {
    std::u16string_view resource;  // its name in the resource index, "LAYOUT:macro"
    std::u16string_view theme;
    std::unique_ptr<ILayoutForm> (*makeForm)();
};

// Builds windows from the compiled layouts. After uic's code has made the
// widgets, the program's kinds get the context, their attributes (the .ui's
// dynamic properties) and OnCreated. Texts are translated and follow
// language changes. Problems (an unknown layout, an attribute a widget
// rejects) are logged as errors.
class LayoutBuilder {
public:
    LayoutBuilder(std::span<const CompiledLayout> layouts, UiContext& context);
    // The layout's top widget, wearing its theme itself; null when the layout
    // is unknown.
    std::unique_ptr<QWidget> Build(QStringView resource, QWidget* parent = nullptr) const;
    // Builds the layout as the whole content of `window`: the theme goes on
    // the still empty window, so the window's menus and boxes share it and
    // every widget is styled once. Title, minimum size and size come from the
    // layout too; the title follows the language like the layout's texts. The content, owned by the
    // window, or null (the window as it was) when the layout is unknown.
    QWidget* BuildInto(QStringView resource, QWidget& window) const;
    // Number of problems logged by the last build (tests check it stays 0).
    int LastProblemCount() const { return problems_; }

private:
    // The layout of that name; null, logged and counted when there is none.
    const CompiledLayout* Find(QStringView resource) const;
    // Makes the widgets on `top` (the window itself or its content), then
    // finishes the program's kinds; the texts follow the window's language.
    void SetUp(const CompiledLayout& layout, QWidget& top, QWidget& window) const;

    std::span<const CompiledLayout> layouts_;
    UiContext* context_;
    mutable int problems_ = 0;
};

}  // namespace keydeck
