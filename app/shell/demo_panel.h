#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sim/sim_input.h"
#include "platform/sim/sim_keyboard.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace keydeck {

// One line per report that reached the simulated keyboard: "feature" or
// "output", then its bytes in hex. Reads the keyboard answers give nothing.
std::string DemoReportLine(const SimKeyboard::Report& report);

// One key event of the demo's typing, as the hook reports it.
struct DemoStroke {
    uint32_t vk = 0;
    bool down = true;
    friend bool operator==(const DemoStroke&, const DemoStroke&) = default;
};

// The strokes that type `text` on a US keyboard: letters, digits, space and
// Enter; a capital letter goes with Left Shift. Other characters give nothing.
std::vector<DemoStroke> StrokesForText(const std::u16string& text);

// The hook's message for a stroke: the "sys" kinds while Alt is held.
uint32_t DemoStrokeMessage(bool down, bool altHeld);

// One line for a key event the simulated injector sent: "B down", "Ctrl up".
std::string DemoInjectedLine(const SimKeyInjector::Sent& sent);

// The simulated input the demo types on and whose output it shows; any may be
// missing.
struct DemoInput {
    SimKeyboardHook* hook = nullptr;
    SimKeyInjector* injector = nullptr;
    SimProgramLauncher* launcher = nullptr;
};

// The demo's own small window: plugs and unplugs the simulated keyboard and
// echoes every report that reaches it to `out`; types on the simulated
// keyboard through the hook (a row of keys and a text field) and shows what
// KeyDeck sent back through the simulated injector and launcher.
class DemoPanel final : public QWidget {
    Q_OBJECT
public:
    DemoPanel(SimKeyboard& keyboard, std::FILE* out, QWidget* owner, DemoInput input = {});

    // Writes the reports that arrived since the last call; their count.
    int EchoNewReports();
    // Shows what the injector and the launcher did since the last call.
    void ShowNewOutput();

    // One key event through the hook, as typed; true when KeyDeck swallowed it.
    bool Stroke(uint32_t vk, bool down);
    // Types the text field's text.
    void TypeText();

private:
    void ShowState();
    void AddKeyRow(QBoxLayout* layout);
    void AddTyping(QBoxLayout* layout);

    SimKeyboard& keyboard_;
    std::FILE* out_;
    DemoInput input_;
    size_t echoed_ = 0;
    size_t shownSent_ = 0;
    size_t shownStarted_ = 0;
    bool altHeld_ = false;
    QElapsedTimer clock_;  // the events' time stamps
    QLabel* state_ = nullptr;
    QPushButton* plug_ = nullptr;
    QPushButton* unplug_ = nullptr;
    QLineEdit* text_ = nullptr;
    QListWidget* output_ = nullptr;
};

}  // namespace keydeck
