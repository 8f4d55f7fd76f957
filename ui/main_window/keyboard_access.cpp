#include "ui/main_window/keyboard_access.h"

#include <QComboBox>
#include <QEvent>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <utility>

#include "ui/framework/translator.h"
#include "ui/widgets/slider_value.h"

namespace keydeck {
namespace {

// What each control changes, by widget name; untranslated.
constexpr std::pair<const char*, const char*> kToolTips[] = {
    {"zh_cn", "Show the interface in Chinese"},
    {"jp", "Show the interface in English"},
    {"cbx_color_effect", "Changes the lighting effect of the keys"},
    {"bar_general_speed_0", "Changes how fast the key lighting moves"},
    {"bar_general_speed_1", "Changes how fast the key lighting moves"},
    {"bar_general_speed_3", "Changes how fast the key lighting moves"},
    {"bar_const_brightness_0", "Changes how bright the keys light up"},
    {"bar_const_brightness_1", "Changes how bright the keys light up"},
    {"bar_const_brightness_2", "Changes how bright the keys light up"},
    {"bar_const_brightness_3", "Changes how bright the keys light up"},
    {"radio_direction_left_0", "Changes the direction the key lighting moves in"},
    {"radio_direction_right_0", "Changes the direction the key lighting moves in"},
    {"radio_loader_left_3", "Changes the colours of the key lighting"},
    {"radio_loader_center_3", "Changes the colours of the key lighting"},
    {"radio_loader_right_3", "Changes the colours of the key lighting"},
    {"cbx_side_color_effect", "Changes the mode of the side light"},
    {"bar_side_brightness", "Changes the speed or brightness of the side light"},
    {"btn_restore_factory",
     "Resets the lighting, the key assignments and the macro settings, and restores the "
     "keyboard's factory settings"},
};

// Puts the tooltips back in the language the window changed to.
class ToolTips final : public QObject {
public:
    explicit ToolTips(QWidget& root) : QObject(&root), root_(root) {
        Apply();
        root.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &root_ && event->type() == QEvent::LanguageChange) Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void Apply() {
        for (const auto& [name, tip] : kToolTips) {
            if (auto* widget = root_.findChild<QWidget*>(QString::fromLatin1(name))) {
                widget->setToolTip(Tr(QString::fromLatin1(tip)));
            }
        }
    }

    QWidget& root_;
};

}  // namespace

void PrepareMainWindowKeyboardAccess(QWidget& root) {
    InstallSliderAccessibility();
    // The parameter pages follow the effect and show no tabs; neither the
    // hidden tab bar nor the tab control that hands its focus to it may
    // take a stop in the tab order.
    for (auto* tabs : root.findChildren<QTabWidget*>()) {
        if (tabs->tabBar()->isVisibleTo(tabs)) continue;
        tabs->setFocusProxy(nullptr);
        tabs->setFocusPolicy(Qt::NoFocus);
        tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    }
    for (auto* slider : root.findChildren<QSlider*>()) AddSliderValueLabel(*slider);
    new ToolTips(root);  // child of root
    // Space right after the start changes the effect, never the language.
    if (auto* effects = root.findChild<QComboBox*>(QStringLiteral("cbx_color_effect"))) {
        effects->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace keydeck
