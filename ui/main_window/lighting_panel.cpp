#include "ui/main_window/lighting_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>

#include "stores/led_effect_store.h"
#include "stores/side_light_store.h"
#include "ui/framework/translator.h"
#include "ui/widgets/slider_value.h"

namespace keydeck {

namespace {

constexpr int32_t kLastSpeedEffect = 20;
constexpr int32_t kLastSpeedSideMode = 2;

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

LightingPanel::LightingPanel(LightingWidgets widgets, Sender sendMain, Sender sendSide)
    : w_(std::move(widgets)), sendMain_(std::move(sendMain)), sendSide_(std::move(sendSide)) {}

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
    LedEffectStore& store = GetLedEffectStore();
    const int32_t sel = EffectSelection();
    store.SetCurrent(sel);
    LedEffectEntry* entry = store.GetEntry(sel);
    if (sel < 0 || entry == nullptr) return;
    if (sel == 0) {
        entry->brightness = SliderByte(w_.brightnessSliders[kPlainEffectPage]);
    } else if (sel <= kLastSpeedEffect) {
        entry->speed = SliderByte(w_.speedSliders[kSpeedEffectPage]);
        entry->brightness = SliderByte(w_.brightnessSliders[kSpeedEffectPage]);
        entry->selection = 0;
    } else {
        entry->speed = SliderByte(w_.speedSliders[kVariantEffectPage]);
        entry->brightness = SliderByte(w_.brightnessSliders[kVariantEffectPage]);
        // No radio checked keeps the stored colour.
        if (const int variant = CheckedIndex(w_.variantRadios); variant >= 0) {
            entry->selection = static_cast<uint8_t>(variant + 1);
        }
    }
    store.Save();
}

void LightingPanel::OnEffectSelected() {
    const int32_t sel = EffectSelection();
    GetLedEffectStore().SetCurrent(sel);
    ShowMainLightingPanel(false);
    sendMain_(sel);
}

void LightingPanel::OnMainControlChanged() {
    StoreMainLightingPanel();
    sendMain_(EffectSelection());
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
    SideLightStore& store = GetSideLightStore();
    const int32_t sel = SideModeSelection();
    store.SetCurrent(sel);
    if (sel >= 0) {
        if (SideModeEntry* entry = store.GetEntry(sel)) {
            entry->level = static_cast<uint8_t>(SliderByte(w_.sideLevelSlider) & 0x0F);
        }
    }
    store.Save();
}

void LightingPanel::OnSideModeSelected() {
    const int32_t sel = SideModeSelection();
    GetSideLightStore().SetCurrent(sel);
    ShowSideLightPanel(false);
    sendSide_(sel);
}

void LightingPanel::OnSideLevelChanged() {
    StoreSideLightPanel();
    sendSide_(SideModeSelection());
}

}  // namespace keydeck
