#include "app/shell/demo_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace keydeck {

std::string DemoReportLine(const SimKeyboard::Report& report) {
    if (report.kind == SimKeyboard::Report::Kind::kGetFeature) return {};
    std::string line = report.kind == SimKeyboard::Report::Kind::kOutput ? "output" : "feature";
    char hex[4];
    for (const uint8_t byte : report.bytes) {
        std::snprintf(hex, sizeof hex, " %02X", byte);
        line += hex;
    }
    return line;
}

DemoPanel::DemoPanel(SimKeyboard& keyboard, std::FILE* out, QWidget* owner)
    : QWidget(owner, Qt::Window), keyboard_(keyboard), out_(out) {
    setObjectName(QStringLiteral("demo_panel"));
    setWindowTitle(QStringLiteral("KeyDeck demo: simulated keyboard"));
    // The main window's theme reaches this window too; give it the same ground.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#demo_panel { background: #181b21; } "
                       "QPushButton:disabled { color: #64748b; }"));
    auto* layout = new QVBoxLayout(this);  // owned by this widget, as the widgets below
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("demo_state"));
    layout->addWidget(state_);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    unplug_ = new QPushButton(QStringLiteral("Unplug"), this);
    unplug_->setObjectName(QStringLiteral("demo_unplug"));
    unplug_->setAccessibleName(QStringLiteral("Unplug the simulated keyboard"));
    plug_ = new QPushButton(QStringLiteral("Plug in"), this);
    plug_->setObjectName(QStringLiteral("demo_plug"));
    plug_->setAccessibleName(QStringLiteral("Plug the simulated keyboard in"));
    buttons->addWidget(unplug_);
    buttons->addWidget(plug_);
    connect(unplug_, &QPushButton::clicked, this, [this] {
        keyboard_.Unplug();
        ShowState();
    });
    connect(plug_, &QPushButton::clicked, this, [this] {
        keyboard_.Plug();
        ShowState();
    });
    // The keyboard drops off and returns by itself after a factory restore.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this] {
        EchoNewReports();
        ShowState();
    });
    poll->start(20);
    ShowState();
}

int DemoPanel::EchoNewReports() {
    const auto reports = keyboard_.Reports();
    int written = 0;
    for (; echoed_ < reports.size(); ++echoed_) {
        const std::string line = DemoReportLine(reports[echoed_]);
        if (line.empty()) continue;
        std::fprintf(out_, "%s\n", line.c_str());
        ++written;
    }
    if (written > 0) std::fflush(out_);
    return written;
}

void DemoPanel::ShowState() {
    const bool plugged = keyboard_.plugged();
    state_->setText(plugged ? QStringLiteral("Simulated keyboard: plugged in (firmware 1.2)")
                            : QStringLiteral("Simulated keyboard: unplugged"));
    plug_->setEnabled(!plugged);
    unplug_->setEnabled(plugged);
}

}  // namespace keydeck
