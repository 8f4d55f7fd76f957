#pragma once

#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace keydeck {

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

// Effect groups and the parameter page each one shows and stores.
inline constexpr int kPlainEffectPage = 2;     // effect 0: brightness only
inline constexpr int kSpeedEffectPage = 1;     // effects 1..20: speed and brightness
inline constexpr int kVariantEffectPage = 3;   // effect 21: speed, brightness, colour
inline constexpr int32_t kVariantEffect = 21;  // the one effect with a colour choice

// The main backlight and side-light panels: the widgets show the stores, and
// every user change goes through the stores (saved) to the keyboard.
class LightingPanel {
public:
    using Sender = std::function<void(int32_t index)>;

    LightingPanel(LightingWidgets widgets, Sender sendMain, Sender sendSide);

    void ShowMainLightingPanel(bool selectInList);
    void StoreMainLightingPanel();
    void ShowSideLightPanel(bool selectInList);
    void StoreSideLightPanel();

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
    Sender sendMain_;
    Sender sendSide_;
};

// Sets a slider without raising its position event: a position the program
// sets is not a user change.
void SetSliderSilently(QSlider* slider, int position);
// The position's low 8 bits, 0 without a slider.
uint8_t SliderByte(const QSlider* slider);

}  // namespace keydeck
