#pragma once

#include <QPointer>
#include <array>
#include <cstdint>
#include <vector>

#include "controller/controller_observer.h"

class QComboBox;
class QLabel;
class QRadioButton;
class QSlider;
class QTabWidget;
class QWidget;

namespace keydeck {

class KeyboardController;
struct WidgetEvent;

// The lighting widgets of the main window; any of them may be null when the
// layout lacks it.
struct LightingWidgets {
    QTabWidget* effectTabs = nullptr;
    QComboBox* effectList = nullptr;
    QComboBox* sideModeList = nullptr;
    QSlider* sideLevelSlider = nullptr;
    QLabel* sideLevelLabel = nullptr;
    std::array<QSlider*, 4> speedSliders{};       // by page; page 2 has none
    std::array<QSlider*, 4> brightnessSliders{};  // by page
    std::vector<QRadioButton*> directionRadios;   // page 0: left, right
    std::vector<QRadioButton*> variantRadios;     // page 3: selection 1, 2, 3
};

// The panels' widgets in the main window's layout; the radios start unchecked.
LightingWidgets FindLightingWidgets(QWidget& root);

// Effect groups and the parameter page each one shows and stores.
inline constexpr int kPlainEffectPage = 2;     // effect 0: brightness only
inline constexpr int kSpeedEffectPage = 1;     // effects 1..20: speed and brightness
inline constexpr int kVariantEffectPage = 3;   // effect 21: speed, brightness, colour
inline constexpr int32_t kVariantEffect = 21;  // the one effect with a colour choice

// The main backlight and side-light panels: the widgets show the stores, and
// every user change goes to the controller, which stores and sends it.
class LightingPanel final : public IControllerObserver {
public:
    LightingPanel(LightingWidgets widgets, KeyboardController& controller);

    // A reselection is the user's choice again: a list that moves stores and
    // sends. Otherwise the panel only follows the stores.
    void OnMainLightingChanged(bool reselect) override;
    void OnSideLightChanged(bool reselect) override;

    // Shows the stores without taking it for a user's choice (a change made
    // elsewhere).
    void FollowMainLighting();
    void FollowSideLight();

    void ShowMainLightingPanel(bool selectInList);
    void StoreMainLightingPanel();
    void ShowSideLightPanel(bool selectInList);
    void StoreSideLightPanel();

    // Routes a widget event of the panel's controls; false when it is not one.
    bool OnEvent(const WidgetEvent& event);

    // The user's changes.
    void OnEffectSelected();
    void OnMainControlChanged();
    void OnSideModeSelected();
    void OnSideLevelChanged();

    // The label's text follows the mode; called again after a language change.
    void ShowSideLevelLabel();

    const LightingWidgets& widgets() const { return w_; }

private:
    int32_t EffectSelection() const;
    int32_t SideModeSelection() const;

    LightingWidgets w_;
    KeyboardController& controller_;
};

// Sets a slider without raising its position event: a position the program
// sets is not a user change.
void SetSliderSilently(QSlider* slider, int position);
// The position's low 8 bits, 0 without a slider.
uint8_t SliderByte(const QSlider* slider);

}  // namespace keydeck
