#include "ui/widgets/slider_value.h"

#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QEvent>
#include <QFormLayout>
#include <QSlider>
#include <mutex>

#include "ui/framework/translator.h"

namespace keydeck {
namespace {

QString PositionText(int position, int count) {
    return Tr(QStringLiteral("%1 of %2")).arg(position).arg(count);
}

// The layout under `layout` that holds `widget` directly, if any.
QLayout* HolderOf(QLayout* layout, QWidget* widget) {
    if (layout == nullptr) return nullptr;
    if (layout->indexOf(widget) >= 0) return layout;
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout* found = HolderOf(layout->itemAt(i)->layout(), widget)) return found;
    }
    return nullptr;
}

class SliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(QSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return SliderValueText(*Slider());
        return QAccessibleWidget::text(kind);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return Slider()->value(); }
    void setCurrentValue(const QVariant& value) override { Slider()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return Slider()->maximum(); }
    QVariant minimumValue() const override { return Slider()->minimum(); }
    QVariant minimumStepSize() const override { return Slider()->singleStep(); }

private:
    QSlider* Slider() const { return static_cast<QSlider*>(widget()); }
};

QAccessibleInterface* SliderFactory(const QString& className, QObject* object) {
    if (className != u"QSlider") return nullptr;
    if (auto* slider = qobject_cast<QSlider*>(object)) return new SliderAccessible(slider);
    return nullptr;
}

}  // namespace

QString SliderValueText(const QSlider& slider) {
    return PositionText(slider.value() - slider.minimum() + 1,
                        slider.maximum() - slider.minimum() + 1);
}

SliderValueLabel::SliderValueLabel(QSlider& slider, QWidget* parent)
    : QLabel(parent), slider_(&slider) {
    setObjectName(slider.objectName() + QStringLiteral("_value"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(&slider, &QSlider::valueChanged, this, [this] { Show(); });
    connect(&slider, &QSlider::rangeChanged, this, [this] { Show(); });
    Show();
}

void SliderValueLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // The theme's font arrives with the polish, after the width was first
    // measured in the default one.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange) Show();
}

void SliderValueLabel::Show() {
    if (!slider_) return;
    setText(SliderValueText(*slider_));
    // As wide as the widest position, so the slider keeps its length.
    const int count = slider_->maximum() - slider_->minimum() + 1;
    setMinimumWidth(fontMetrics().horizontalAdvance(PositionText(count, count)));
}

SliderValueLabel* AddSliderValueLabel(QSlider& slider) {
    QWidget* parent = slider.parentWidget();
    QLayout* holder = parent != nullptr ? HolderOf(parent->layout(), &slider) : nullptr;
    if (auto* box = qobject_cast<QBoxLayout*>(holder)) {
        auto* label = new SliderValueLabel(slider, parent);
        box->insertWidget(box->indexOf(&slider) + 1, label);
        return label;
    }
    if (auto* form = qobject_cast<QFormLayout*>(holder)) {
        int row = -1;
        QFormLayout::ItemRole role{};
        form->getWidgetPosition(&slider, &row, &role);
        if (row < 0 || role != QFormLayout::FieldRole) return nullptr;
        delete form->takeAt(form->indexOf(&slider));  // the item, not the slider
        auto* field = new QHBoxLayout;
        field->setSpacing(10);
        field->addWidget(&slider, 1);
        auto* label = new SliderValueLabel(slider, parent);
        field->addWidget(label);
        form->setLayout(row, QFormLayout::FieldRole, field);
        return label;
    }
    return nullptr;
}

void ShowSliderValue(const QSlider& slider) {
    QWidget* parent = slider.parentWidget();
    if (parent == nullptr) return;
    if (auto* label = parent->findChild<SliderValueLabel*>(
            slider.objectName() + QStringLiteral("_value"), Qt::FindDirectChildrenOnly))
        label->Show();
}

void InstallSliderAccessibility() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(SliderFactory); });
}

}  // namespace keydeck
