#pragma once

#include <QWidget>
#include <cstdio>
#include <string>

#include "platform/sim/sim_keyboard.h"

class QLabel;
class QPushButton;

namespace keydeck {

// One line per report that reached the simulated keyboard: "feature" or
// "output", then its bytes in hex. Reads the keyboard answers give nothing.
std::string DemoReportLine(const SimKeyboard::Report& report);

// The demo's own small window: plugs and unplugs the simulated keyboard and
// echoes every report that reaches it to `out`.
class DemoPanel final : public QWidget {
    Q_OBJECT
public:
    DemoPanel(SimKeyboard& keyboard, std::FILE* out, QWidget* owner);

    // Writes the reports that arrived since the last call; their count.
    int EchoNewReports();

private:
    void ShowState();

    SimKeyboard& keyboard_;
    std::FILE* out_;
    size_t echoed_ = 0;
    QLabel* state_ = nullptr;
    QPushButton* plug_ = nullptr;
    QPushButton* unplug_ = nullptr;
};

}  // namespace keydeck
