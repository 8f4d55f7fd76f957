#include "ui/main_window/lighting_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "controller/keyboard_controller.h"
#include "stores/led_effect_store.h"
#include "stores/side_light_store.h"
#include "ui/framework/translator.h"
#include "ui/framework/widget_events.h"
#include "ui/framework/widget_lookup.h"
#include "ui/widgets/slider_value.h"

namespace keydeck {

namespace {

constexpr int32_t kLastSpeedEffect = 20;
constexpr int32_t kLastSpeedSideMode = 2;

// Widget IDs of the table that the panel looks up by number.
constexpr std::array<int, 4> kSpeedSliderIds{0x10006, 0x1000A, 0, 0x1000D};
constexpr std::array<int, 4> kBrightnessSliderIds{0x10007, 0x1000B, 0x1000C, 0x1000E};
constexpr std::array<int, 2> kDirectionRadioIds{0x10008, 0x10009};
constexpr std::array<int, 3> kVariantRadioIds{0x1000F, 0x10010, 0x10011};

void SelectPage(QTabWidget* tabs, int page) {
    if (tabs != nullptr) tabs->setCurrentIndex(page);
}

// The checked radio's index, or -1.
int CheckedIndex(const std::vector<QRadioButton*>& radios) {
    for (size_t i = 0; i < radios.size(); ++i) {
        if (radios[i] != nullptr && radios[i]->isChecked()) return static_cast<int>(i);
    }
    return -1;
}

// Checks radio `index` and no other; -1 clears them all.
void CheckOnly(const std::vector<QRadioButton*>& radios, int index) {
    for (size_t i = 0; i < radios.size(); ++i) {
        QRadioButton* radio = radios[i];
        if (radio == nullptr) continue;
        // An exclusive group keeps one radio checked unless told otherwise.
        const bool exclusive = radio->autoExclusive();
        radio->setAutoExclusive(false);
        radio->setChecked(static_cast<int>(i) == index);
        radio->setAutoExclusive(exclusive);
    }
}

}  // namespace

LightingWidgets FindLightingWidgets(QWidget& root) {
    LightingWidgets w;
    w.effectTabs = FindWidgetAs<QTabWidget>(&root, u"tab_color_effect", u"tabctrl");
    // The page follows the effect; a tab bar would offer pages the effect ignores.
    if (w.effectTabs != nullptr) w.effectTabs->tabBar()->hide();
    w.effectList = FindWidgetAs<QComboBox>(&root, u"cbx_color_effect", u"combobox");
    w.sideModeList = FindWidgetAs<QComboBox>(&root, u"cbx_side_color_effect", u"combobox");
    w.sideLevelSlider = FindWidgetAs<QSlider>(&root, u"bar_side_brightness", u"sliderbar");
    w.sideLevelLabel = FindWidgetAs<QLabel>(&root, u"text_side_brightness", u"window");
    for (size_t page = 0; page < 4; ++page) {
        if (kSpeedSliderIds[page] != 0) {
            w.speedSliders[page] =
                FindWidgetAs<QSlider>(&root, kSpeedSliderIds[page], u"sliderbar");
        }
        w.brightnessSliders[page] =
            FindWidgetAs<QSlider>(&root, kBrightnessSliderIds[page], u"sliderbar");
    }
    auto radios = [&root](auto ids) {
        std::vector<QRadioButton*> found;
        for (int id : ids) {
            if (auto* radio = FindWidgetAs<QRadioButton>(&root, id, u"radio")) {
                radio->setChecked(false);
                found.push_back(radio);
            }
        }
        return found;
    };
    w.directionRadios = radios(kDirectionRadioIds);
    w.variantRadios = radios(kVariantRadioIds);
    return w;
}

void SetSliderSilently(QSlider* slider, int position) {
    if (slider == nullptr) return;
    {
        const QSignalBlocker blocker(slider);
        slider->setValue(position);
    }
    ShowSliderValue(*slider);
}

uint8_t SliderByte(const QSlider* slider) {
    return slider == nullptr ? 0 : static_cast<uint8_t>(slider->value() & 0xFF);
}

LightingPanel::LightingPanel(LightingWidgets widgets, KeyboardController& controller)
    : w_(std::move(widgets)), controller_(controller) {}

bool LightingPanel::OnEvent(const WidgetEvent& event) {
    const auto is = [&event](const auto* widget) {
        return widget != nullptr && widget == event.sender;
    };
    const auto any = [&is](const auto& widgets) {
        return std::any_of(widgets.begin(), widgets.end(), is);
    };
    switch (event.kind) {
        case WidgetEventKind::kClick:
            if (!any(w_.directionRadios) && !any(w_.variantRadios)) return false;
            OnMainControlChanged();
            return true;
        case WidgetEventKind::kSliderPos:
            if (any(w_.speedSliders) || any(w_.brightnessSliders)) {
                OnMainControlChanged();
            } else if (is(w_.sideLevelSlider)) {
                OnSideLevelChanged();
            } else {
                return false;
            }
            return true;
        case WidgetEventKind::kSelChanged:
            if (is(w_.effectList)) {
                OnEffectSelected();
            } else if (is(w_.sideModeList)) {
                OnSideModeSelected();
            } else {
                return false;
            }
            return true;
        default:
            return false;
    }
}

void LightingPanel::OnMainLightingChanged(bool reselect) {
    if (reselect) {
        ShowMainLightingPanel(true);
    } else {
        FollowMainLighting();
    }
}

void LightingPanel::OnSideLightChanged(bool reselect) {
    if (reselect) {
        ShowSideLightPanel(true);
    } else {
        FollowSideLight();
    }
}

void LightingPanel::FollowMainLighting() {
    if (w_.effectList != nullptr) {
        const QSignalBlocker blocker(w_.effectList);
        w_.effectList->setCurrentIndex(GetLedEffectStore().sel);
    }
    ShowMainLightingPanel(false);
}

void LightingPanel::FollowSideLight() {
    if (w_.sideModeList != nullptr) {
        const QSignalBlocker blocker(w_.sideModeList);
        w_.sideModeList->setCurrentIndex(GetSideLightStore().sel);
    }
    ShowSideLightPanel(false);
}

int32_t LightingPanel::EffectSelection() const {
    return w_.effectList != nullptr ? w_.effectList->currentIndex() : -1;
}

int32_t LightingPanel::SideModeSelection() const {
    return w_.sideModeList != nullptr ? w_.sideModeList->currentIndex() : -1;
}

void LightingPanel::ShowMainLightingPanel(bool selectInList) {
    LedEffectStore& store = GetLedEffectStore();
    const int32_t current = store.sel;
    // A changed selection runs OnEffectSelected at once, which stores and sends.
    if (selectInList && w_.effectList != nullptr) w_.effectList->setCurrentIndex(current);
    LedEffectEntry* entry = store.GetEntry(current);
    if (current < 0 || entry == nullptr) return;
    if (current == 0) {
        SelectPage(w_.effectTabs, kPlainEffectPage);
        SetSliderSilently(w_.brightnessSliders[kPlainEffectPage], entry->brightness);
        entry->selection = 0;  // written with the next save
    } else if (current <= kLastSpeedEffect) {
        SelectPage(w_.effectTabs, kSpeedEffectPage);
        SetSliderSilently(w_.speedSliders[kSpeedEffectPage], entry->speed);
        SetSliderSilently(w_.brightnessSliders[kSpeedEffectPage], entry->brightness);
    } else {
        SelectPage(w_.effectTabs, kVariantEffectPage);
        SetSliderSilently(w_.speedSliders[kVariantEffectPage], entry->speed);
        SetSliderSilently(w_.brightnessSliders[kVariantEffectPage], entry->brightness);
        CheckOnly(w_.variantRadios, entry->selection - 1);
    }
}

void LightingPanel::StoreMainLightingPanel() {
    const int32_t sel = EffectSelection();
    MainLightingValues values;
    if (sel == 0) {
        values.brightness = SliderByte(w_.brightnessSliders[kPlainEffectPage]);
    } else if (sel > 0 && sel <= kLastSpeedEffect) {
        values.speed = SliderByte(w_.speedSliders[kSpeedEffectPage]);
        values.brightness = SliderByte(w_.brightnessSliders[kSpeedEffectPage]);
    } else if (sel > kLastSpeedEffect) {
        values.speed = SliderByte(w_.speedSliders[kVariantEffectPage]);
        values.brightness = SliderByte(w_.brightnessSliders[kVariantEffectPage]);
        // No radio checked keeps the stored colour.
        if (const int variant = CheckedIndex(w_.variantRadios); variant >= 0) {
            values.variant = variant + 1;
        }
    }
    controller_.SetMainLighting(sel, values);
}

void LightingPanel::OnEffectSelected() {
    controller_.SelectMainEffect(EffectSelection());
}

void LightingPanel::OnMainControlChanged() {
    StoreMainLightingPanel();
}

void LightingPanel::ShowSideLevelLabel() {
    if (w_.sideLevelLabel == nullptr) return;
    const bool speed = GetSideLightStore().sel <= kLastSpeedSideMode;
    w_.sideLevelLabel->setText(Tr(speed ? QStringLiteral("Speed") : QStringLiteral("Brightness")));
}

void LightingPanel::ShowSideLightPanel(bool selectInList) {
    SideLightStore& store = GetSideLightStore();
    const int32_t current = store.sel;
    ShowSideLevelLabel();
    if (selectInList && w_.sideModeList != nullptr) w_.sideModeList->setCurrentIndex(current);
    if (current < 0) return;
    if (const SideModeEntry* entry = store.GetEntry(current)) {
        SetSliderSilently(w_.sideLevelSlider, entry->level);
    }
}

void LightingPanel::StoreSideLightPanel() {
    controller_.SetSideLight(SideModeSelection(), SliderByte(w_.sideLevelSlider) & 0x0F);
}

void LightingPanel::OnSideModeSelected() {
    controller_.SelectSideMode(SideModeSelection());
}

void LightingPanel::OnSideLevelChanged() {
    StoreSideLightPanel();
}

}  // namespace keydeck
