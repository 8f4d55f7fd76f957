#include "ui/widgets/coord_button_image_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <mutex>
#include <vector>

#include "ui/framework/translator.h"
#include "ui/widgets/coord_button_image.h"

namespace keydeck {
namespace {

// One key of the picture.
class KeyAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    KeyAccessible(CoordButtonImage* image, size_t index) : image_(image), index_(index) {}

    bool isValid() const override { return image_ && index_ < image_->Buttons().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return image_ ? image_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return image_ ? QAccessible::queryAccessibleInterface(image_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        // "A, assigned: macro Greeting", then where the key is.
        if (kind == QAccessible::Name) return image_->SpokenText(index_);
        if (kind == QAccessible::Description) return image_->SpokenPlace(index_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const CoordButton& key = Key();
        return QRect(image_->mapToGlobal(QPoint(key.left, key.top)),
                     QSize(key.right - key.left, key.bottom - key.top));
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.checkable = true;
        state.checked = Key().checked;
        state.focusable = true;
        state.focused = image_->hasFocus() && image_->FocusedIndex() == static_cast<int>(index_);
        state.invisible = !image_->isVisible();
        state.disabled = !image_->isEnabled();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface) {
            return static_cast<QAccessibleActionInterface*>(this);
        }
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid() && image_->isEnabled()) {
            image_->ClickButton(index_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const CoordButton& Key() const { return image_->Buttons()[index_]; }

    QPointer<CoordButtonImage> image_;
    size_t index_;
};

// The picture: its keys are its children.
class ImageAccessible final : public QAccessibleWidget {
public:
    explicit ImageAccessible(CoordButtonImage* image)
        : QAccessibleWidget(image, QAccessible::Grouping) {}
    ~ImageAccessible() override {
        for (QAccessible::Id id : children_) {
            if (id != 0) QAccessible::deleteAccessibleInterface(id);
        }
    }

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) text = Tr(QStringLiteral("Keyboard"));
        return text;
    }
    int childCount() const override { return static_cast<int>(Image()->Buttons().size()); }
    // The key the arrows are on, while the picture has the focus.
    QAccessibleInterface* focusChild() const override {
        if (!Image()->hasFocus() || Image()->FocusedIndex() < 0) return nullptr;
        return child(Image()->FocusedIndex());
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        if (children_.size() < Image()->Buttons().size()) {
            children_.resize(Image()->Buttons().size(), 0);
        }
        QAccessible::Id& id = children_[static_cast<size_t>(index)];
        if (id == 0) {
            // Registered: the accessibility cache owns it from here on.
            id = QAccessible::registerAccessibleInterface(
                new KeyAccessible(Image(), static_cast<size_t>(index)));
        }
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (size_t i = 0; i < children_.size(); ++i) {
            if (children_[i] != 0 && QAccessible::accessibleInterface(children_[i]) == child) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = Image()->mapFromGlobal(QPoint(x, y));
        const auto& keys = Image()->Buttons();
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].Contains(local.x(), local.y())) return child(static_cast<int>(i));
        }
        return nullptr;
    }

private:
    CoordButtonImage* Image() const { return static_cast<CoordButtonImage*>(widget()); }

    mutable std::vector<QAccessible::Id> children_;  // by key index; 0 until asked
};

QAccessibleInterface* ImageFactory(const QString&, QObject* object) {
    if (auto* image = qobject_cast<CoordButtonImage*>(object)) return new ImageAccessible(image);
    return nullptr;
}

}  // namespace

void InstallCoordButtonImageAccessibility() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(ImageFactory); });
}

}  // namespace keydeck
