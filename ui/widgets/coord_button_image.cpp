#include "ui/widgets/coord_button_image.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <pugixml.hpp>

#include "platform/text.h"
#include "ui/framework/translator.h"
#include "ui/framework/ui_context.h"
#include "ui/widgets/attribute_values.h"
#include "ui/widgets/coord_button_image_accessible.h"
#include "ui/widgets/key_navigation.h"
#include "ui/widgets/spoken_key_names.h"

namespace keydeck {
namespace {

std::string WithoutChars(std::string text, std::string_view drop) {
    std::erase_if(text, [&](char c) { return drop.find(c) != std::string_view::npos; });
    return text;
}

int32_t IntAttribute(const pugi::xml_node& node, const char* name) {
    const auto attribute = node.attribute(name);
    if (!attribute) return -1;
    int value = 0;
    if (std::sscanf(attribute.value(), "%d", &value) != 1) return 0;
    return value;
}

uint32_t KeyStateFlags(const QMouseEvent& event) {
    uint32_t flags = 0;
    if (event.buttons() & Qt::LeftButton) flags |= kMkLButton;
    if (event.buttons() & Qt::RightButton) flags |= kMkRButton;
    if (event.buttons() & Qt::MiddleButton) flags |= kMkMButton;
    if (event.modifiers() & Qt::ShiftModifier) flags |= kMkShift;
    if (event.modifiers() & Qt::ControlModifier) flags |= kMkControl;
    return flags;
}

QRect ToQRect(const CoordButton& button) {
    return QRect(QPoint(button.left, button.top), QPoint(button.right - 1, button.bottom - 1));
}

}  // namespace

uint32_t ParseButtonColor(const std::string& text) {
    const std::string clean = WithoutChars(text, " \t\r\n#");
    unsigned int value = 0;
    if (std::sscanf(clean.c_str(), "%x", &value) != 1) return kDefaultButtonColor;
    return value;
}

void ParseButtonRect(const std::string& text, CoordButton& button) {
    const std::string clean = WithoutChars(text, " \t\r\n");
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::sscanf(clean.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h);
    button.left = x;
    button.top = y;
    button.right = x + w;
    button.bottom = y + h;
}

std::vector<CoordButton> ReadCoordButtons(const std::filesystem::path& file) {
    std::vector<CoordButton> buttons;
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) return buttons;
    for (const auto& node : doc.child("positions").children()) {
        if (node.type() != pugi::node_element) continue;
        CoordButton button;
        button.id = IntAttribute(node, "id");
        button.va = IntAttribute(node, "va");
        button.name = QString::fromUtf8(node.attribute("name").as_string());
        if (const auto color = node.attribute("color")) {
            button.color = ParseButtonColor(color.value());
        }
        if (const auto rect = node.attribute("rect")) ParseButtonRect(rect.value(), button);
        buttons.push_back(std::move(button));
    }
    return buttons;
}

QColor ButtonColorToQColor(uint32_t color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF), static_cast<int>(color >> 24));
}

CoordButtonImage::CoordButtonImage(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // One stop in the tab order; the arrows move between the keys.
    setFocusPolicy(Qt::StrongFocus);
    InstallCoordButtonImageAccessibility();
}

bool CoordButtonImage::LazyPicture::Set(const ResourceIndex& resources, QStringView name) {
    // The header tells whether the file is a picture; its pixels wait.
    const std::optional<QSize> size = resources.ImageSize(name);
    if (!size) return false;
    resources_ = &resources;
    name_ = name.toString();
    size_ = *size;
    picture_ = QPixmap();
    decoded_ = false;
    if (resources.IsPrefetched(name)) Get();
    return true;
}

const QPixmap& CoordButtonImage::LazyPicture::Get() const {
    if (!decoded_ && resources_ != nullptr) {
        decoded_ = true;
        picture_ = resources_->Image(name_);
    }
    return picture_;
}

bool CoordButtonImage::IsClass(QStringView tag) const {
    return AttributeIs(tag, "cbimg") || AttributeIs(tag, "window");
}

AttributeResult CoordButtonImage::SetAttribute(QStringView name, const QString& value) {
    if (AttributeIs(name, "bg") || AttributeIs(name, "chking") || AttributeIs(name, "chked")) {
        LazyPicture& picture = AttributeIs(name, "bg")       ? bg_
                               : AttributeIs(name, "chking") ? chking_
                                                             : chked_;
        if (!picture.Set(context_->resources, value)) return AttributeResult::kBadValue;
        updateGeometry();
        update();
        return AttributeResult::kApplied;
    }
    if (AttributeIs(name, "crdxml")) {
        crdxml_ = context_->resources.ResolveString(value);
        return AttributeResult::kApplied;
    }
    if (AttributeIs(name, "type")) {
        const auto mode = ParseAttributeInt(value);
        if (!mode) return AttributeResult::kBadValue;
        mode_ = *mode;
        return AttributeResult::kApplied;
    }
    return AttributeResult::kUnknown;
}

void CoordButtonImage::OnCreated() {
    // The key list is read once, from the file named at creation.
    if (loaded_) return;
    loaded_ = true;
    if (crdxml_.isEmpty()) return;
    QString relative = crdxml_;
    while (relative.startsWith(u'/') || relative.startsWith(u'\\')) relative.remove(0, 1);
    buttons_ = ReadCoordButtons(context_->programDir / PathFromUtf8(relative.toStdString()));
    updateGeometry();
    update();
}

bool CoordButtonImage::GetButton(int32_t id, CoordButton* out) const {
    const auto it = std::find_if(buttons_.begin(), buttons_.end(),
                                 [id](const CoordButton& b) { return b.id == id; });
    if (it == buttons_.end()) return false;
    if (out != nullptr) *out = *it;
    return true;
}

template <class Fn>
void CoordButtonImage::ForButtons(int32_t id, Fn fn) {
    for (auto& button : buttons_) {
        if (id == kAllButtons) {
            fn(button);
        } else if (button.id == id) {
            fn(button);
            break;
        }
    }
    update();
}

void CoordButtonImage::SetButtonText(int32_t id, const QString& text) {
    ForButtons(id, [&](CoordButton& b) { b.text = text; });
    // The text follows an assignment, which screen readers say with the name.
    AnnounceTextChange(id);
}

void CoordButtonImage::SetButtonChecked(int32_t id, bool checked) {
    ForButtons(id, [&](CoordButton& b) { b.checked = checked; });
    NotifyChecked();
}

void CoordButtonImage::ToggleButtonChecked(int32_t id) {
    ForButtons(id, [](CoordButton& b) { b.checked = !b.checked; });
    NotifyChecked();
}

QSize CoordButtonImage::sizeHint() const {
    if (const QSize size = bg_.Size(); size.isValid()) return size;
    int width = 0;
    int height = 0;
    for (const auto& b : buttons_) {
        width = std::max(width, b.right);
        height = std::max(height, b.bottom);
    }
    return width > 0 ? QSize(width, height) : QWidget::sizeHint();
}

void CoordButtonImage::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    for (const auto& b : buttons_) {
        const QColor color = ButtonColorToQColor(b.color);
        if (color.alpha() != 0) painter.fillRect(ToQRect(b), color);
    }
    if (const QPixmap& bg = bg_.Get(); !bg.isNull()) painter.drawPixmap(rect(), bg, bg.rect());
    auto overlay = [&](const LazyPicture& lazy, bool CoordButton::*mark) {
        for (const auto& b : buttons_) {
            if (!(b.*mark)) continue;
            const QPixmap& picture = lazy.Get();
            if (picture.isNull()) return;
            painter.drawPixmap(ToQRect(b), picture, ToQRect(b));
        }
    };
    overlay(chking_, &CoordButton::hover);
    overlay(chked_, &CoordButton::checked);
    if (hasFocus() && focused_ >= 0 && static_cast<size_t>(focused_) < buttons_.size()) {
        // A ring in the gap around the key, unlike the hover and checked
        // pictures, which colour the key itself.
        const CoordButton& key = buttons_[static_cast<size_t>(focused_)];
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(focusColor_, 3));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring(key.left - 2.5, key.top - 2.5, key.right - key.left + 5.0,
                          key.bottom - key.top + 5.0);
        painter.drawRoundedRect(ring, 5, 5);
    }
}

void CoordButtonImage::hideEvent(QHideEvent* event) {
    // Hidden into the tray, the window may stay away for hours: the decoded
    // pictures go, and are read again when it next paints. A minimised
    // window (a hide the window system sends) keeps them.
    if (!event->spontaneous()) {
        for (LazyPicture* picture : {&bg_, &chking_, &chked_}) picture->Release();
    }
    QWidget::hideEvent(event);
}

void CoordButtonImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const CoordButton* last = nullptr;
    for (auto& b : buttons_) {
        b.hover = b.Contains(point.x(), point.y());
        if (b.hover) last = &b;
    }
    setToolTip(last == nullptr ? QString() : (last->text.isEmpty() ? last->name : last->text));
    update();
}

void CoordButtonImage::leaveEvent(QEvent* event) {
    for (auto& b : buttons_) b.hover = false;
    setToolTip(QString());
    update();
    QWidget::leaveEvent(event);
}

CoordButton* CoordButtonImage::FirstHit(QPoint point) {
    const auto it = std::find_if(buttons_.begin(), buttons_.end(), [&](const CoordButton& b) {
        return b.Contains(point.x(), point.y());
    });
    return it == buttons_.end() ? nullptr : &*it;
}

void CoordButtonImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    CoordButton* hit = FirstHit(point);
    if (hit == nullptr) return;
    // Copied: the listener may change the key list's texts and marks.
    const int32_t id = hit->id;
    const QString name = hit->name;
    const bool handled = listener_ != nullptr && listener_->OnCoordButtonClick(
                                                     id, name, false, KeyStateFlags(*event), point);
    hit = FirstHit(point);
    if (hit == nullptr) return;
    if (!handled) ApplySelection(*hit);
    hit->pressed = true;
    // The keyboard goes on from the key the mouse chose.
    SetFocusedIndex(static_cast<size_t>(hit - buttons_.data()));
    update();
}

void CoordButtonImage::ApplySelection(CoordButton& hit) {
    if (mode_ == kSingleSelection) {
        for (auto& b : buttons_) b.checked = false;
        update();
        hit.checked = !hit.checked;
    } else if (mode_ == kMultipleSelection) {
        hit.checked = !hit.checked;
    } else {
        return;
    }
    NotifyChecked();
}

void CoordButtonImage::ClickButton(size_t index) {
    if (index >= buttons_.size()) return;
    // Copied: the listener may change the key list's texts and marks.
    const int32_t id = buttons_[index].id;
    const QString name = buttons_[index].name;
    const CoordButton& key = buttons_[index];
    const QPoint point((key.left + key.right) / 2, (key.top + key.bottom) / 2);
    const bool handled =
        listener_ != nullptr && listener_->OnCoordButtonClick(id, name, false, kMkLButton, point);
    if (!handled && index < buttons_.size()) ApplySelection(buttons_[index]);
    if (listener_ != nullptr) listener_->OnCoordButtonClick(id, name, true, 0, point);
    update();
}

void CoordButtonImage::NotifyChecked() {
    // Screen readers hear of a key's mark as of any check box's.
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void CoordButtonImage::SetFocusColor(const QColor& color) {
    focusColor_ = color;
    update();
}

void CoordButtonImage::SetAssignmentDescriber(AssignmentDescriber describer) {
    describer_ = std::move(describer);
}

QString CoordButtonImage::SpokenText(size_t index) const {
    if (index >= buttons_.size()) return {};
    const CoordButton& key = buttons_[index];
    QString name = SpokenKeyName(key.id, key.name);
    const QString assignment = describer_ ? describer_(key.id) : QString();
    if (assignment.isEmpty()) return name;
    return Tr(QStringLiteral("%1, assigned: %2")).arg(name, assignment);
}

QString CoordButtonImage::SpokenPlace(size_t index) const {
    const auto rows = KeyRows(buttons_);
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        const auto at = std::find(row.begin(), row.end(), index);
        if (at == row.end()) continue;
        return Tr(QStringLiteral("row %1, key %2 of %3"))
            .arg(r + 1)
            .arg(at - row.begin() + 1)
            .arg(row.size());
    }
    return {};
}

size_t CoordButtonImage::DefaultFocus() const {
    // The first assigned key, so a user who comes back finds their work;
    // else the first key of the first row.
    const auto rows = KeyRows(buttons_);
    for (const auto& row : rows) {
        for (size_t index : row) {
            if (buttons_[index].checked) return index;
        }
    }
    return rows.empty() ? 0 : rows.front().front();
}

void CoordButtonImage::SetFocusedIndex(size_t index) {
    if (index >= buttons_.size()) return;
    const bool moved = focused_ != static_cast<int>(index);
    focused_ = static_cast<int>(index);
    update();
    if (moved && hasFocus()) AnnounceFocus();
}

bool CoordButtonImage::FocusButtonByCode(int32_t code) {
    auto find = [&](auto matches) {
        const auto it = std::find_if(buttons_.begin(), buttons_.end(), matches);
        return it == buttons_.end() ? -1 : static_cast<int>(it - buttons_.begin());
    };
    int index = find([code](const CoordButton& b) { return b.id == code; });
    if (index < 0) {
        index = find(
            [code](const CoordButton& b) { return b.id >= 0 && (b.id & 0xFF) == (code & 0xFF); });
    }
    if (index < 0) return false;
    SetFocusedIndex(static_cast<size_t>(index));
    return true;
}

void CoordButtonImage::keyPressEvent(QKeyEvent* event) {
    if (buttons_.empty()) return QWidget::keyPressEvent(event);
    if (focused_ < 0) focused_ = static_cast<int>(DefaultFocus());
    const bool control = event->modifiers() & Qt::ControlModifier;
    std::optional<KeyStep> step;
    switch (event->key()) {
        case Qt::Key_Left:
            step = KeyStep::kLeft;
            break;
        case Qt::Key_Right:
            step = KeyStep::kRight;
            break;
        case Qt::Key_Up:
            step = KeyStep::kUp;
            break;
        case Qt::Key_Down:
            step = KeyStep::kDown;
            break;
        case Qt::Key_Home:
            step = control ? KeyStep::kFirst : KeyStep::kRowStart;
            break;
        case Qt::Key_End:
            step = control ? KeyStep::kLast : KeyStep::kRowEnd;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (event->isAutoRepeat()) return event->accept();
            event->accept();
            ClickButton(static_cast<size_t>(focused_));
            return;
        default:
            // Other keys find their own key on the picture through the
            // keyboard hook, which knows the key's code.
            return QWidget::keyPressEvent(event);
    }
    event->accept();
    // At an edge the focus stays where it is.
    if (const auto next = NextKey(buttons_, static_cast<size_t>(focused_), *step)) {
        SetFocusedIndex(*next);
    }
}

void CoordButtonImage::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (focused_ < 0 && !buttons_.empty()) focused_ = static_cast<int>(DefaultFocus());
    update();
    // After Qt's own announcement of the picture, so the key is heard last.
    QMetaObject::invokeMethod(
        this, [this] { AnnounceFocus(); }, Qt::QueuedConnection);
}

void CoordButtonImage::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void CoordButtonImage::AnnounceFocus() {
    if (!QAccessible::isActive() || focused_ < 0 || !hasFocus()) return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(focused_);
    QAccessible::updateAccessibility(&event);
}

void CoordButtonImage::AnnounceTextChange(int32_t id) {
    if (!QAccessible::isActive()) return;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (id != kAllButtons && buttons_[i].id != id) continue;
        QAccessibleEvent event(this, QAccessible::NameChanged);
        event.setChild(static_cast<int>(i));
        QAccessible::updateAccessibility(&event);
        if (id != kAllButtons) break;
    }
}

void CoordButtonImage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    const CoordButton* hit = FirstHit(point);
    const bool report = hit != nullptr && hit->pressed && listener_ != nullptr;
    const int32_t id = hit != nullptr ? hit->id : 0;
    const QString name = hit != nullptr ? hit->name : QString();
    // Every press ends with this release, wherever it happens: a mark left on
    // the key pressed first would report a release later that was never pressed.
    bool changed = false;
    for (auto& b : buttons_) {
        changed = changed || b.pressed;
        b.pressed = false;
    }
    if (report) listener_->OnCoordButtonClick(id, name, true, KeyStateFlags(*event), point);
    if (changed) update();
}

}  // namespace keydeck
