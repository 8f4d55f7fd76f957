#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

class QSlider;

namespace keydeck {

// A slider's position as people count it: "2 of 3" for the middle of three.
QString SliderValueText(const QSlider& slider);

// Shows a slider's position beside it, in the interface language.
class SliderValueLabel final : public QLabel {
    Q_OBJECT
public:
    SliderValueLabel(QSlider& slider, QWidget* parent);
    // Reads the slider's position again.
    void Show();

protected:
    void changeEvent(QEvent* event) override;

private:
    QPointer<QSlider> slider_;
};

// Puts a SliderValueLabel right of `slider` in the layout that holds it; the
// label is named after the slider with "_value". Null when no layout holds it.
SliderValueLabel* AddSliderValueLabel(QSlider& slider);
// After a change the program made with the slider's signals blocked: its label
// shows the new position too.
void ShowSliderValue(const QSlider& slider);

// Makes every slider say its position to assistive technology as the label
// shows it ("2 of 3"), with its range. Idempotent.
void InstallSliderAccessibility();

}  // namespace keydeck
