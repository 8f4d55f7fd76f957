#include "app/shell/demo_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "stores/key_names.h"

namespace keydeck {
namespace {

constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkSpace = 0x20;

// The row of keys: label and virtual key.
struct RowKey {
    const char* label;
    uint32_t vk;
};
constexpr RowKey kRowKeys[] = {
    {"Esc", 0x1B},
    {"F1", 0x70},
    {"Ctrl", kVkLeftControl},
    {"Shift", kVkLeftShift},
    {"Alt", kVkLeftAlt},
    {"A", 0x41},
    {"B", 0x42},
    {"C", 0x43},
    {"1", 0x31},
    {"Space", kVkSpace},
    {"Enter", kVkReturn},
};

}  // namespace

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

std::vector<DemoStroke> StrokesForText(const std::u16string& text) {
    std::vector<DemoStroke> strokes;
    auto tap = [&strokes](uint32_t vk) {
        strokes.push_back({vk, true});
        strokes.push_back({vk, false});
    };
    for (const char16_t c : text) {
        if (c >= u'a' && c <= u'z') {
            tap(static_cast<uint32_t>(c - u'a' + 'A'));
        } else if (c >= u'A' && c <= u'Z') {
            strokes.push_back({kVkLeftShift, true});
            tap(static_cast<uint32_t>(c));
            strokes.push_back({kVkLeftShift, false});
        } else if (c >= u'0' && c <= u'9') {
            tap(static_cast<uint32_t>(c));
        } else if (c == u' ') {
            tap(kVkSpace);
        } else if (c == u'\n') {
            tap(kVkReturn);
        }
    }
    return strokes;
}

uint32_t DemoStrokeMessage(bool down, bool altHeld) {
    if (altHeld) return down ? kWmSysKeyDown : kWmSysKeyUp;
    return down ? kWmKeyDown : kWmKeyUp;
}

std::string DemoInjectedLine(const SimKeyInjector::Sent& sent) {
    const auto name = LookupKeyName(sent.vk, (sent.flags & kKeyEventFExtendedKey) != 0);
    std::string line = name ? std::string(*name) : "key " + std::to_string(sent.vk);
    return line + ((sent.flags & kKeyEventFKeyUp) != 0 ? " up" : " down");
}

DemoPanel::DemoPanel(SimKeyboard& keyboard, std::FILE* out, QWidget* owner, DemoInput input)
    : QWidget(owner, Qt::Window), keyboard_(keyboard), out_(out), input_(input) {
    setObjectName(QStringLiteral("demo_panel"));
    setWindowTitle(QStringLiteral("KeyDeck demo: simulated keyboard"));
    // A window of its own: it carries the main window's colours itself.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#demo_panel { background: #181b21; } "
        "#demo_panel QLabel, #demo_panel QPushButton { color: #d8dee9; } "
        "#demo_panel QPushButton { background: #2a303a; border: 1px solid #363d49; "
        "border-radius: 6px; padding: 4px 10px; } "
        "#demo_panel QPushButton:pressed { background: #0e7490; } "
        "#demo_panel QPushButton:disabled { color: #94a3b8; } "
        "#demo_panel QLineEdit, #demo_panel QListWidget { background: #14171c; color: #d8dee9; "
        "border: 1px solid #363d49; }"));
    clock_.start();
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
    if (input_.hook != nullptr) {
        AddKeyRow(layout);
        AddTyping(layout);
    }
    if (input_.injector != nullptr || input_.launcher != nullptr) {
        auto* caption = new QLabel(QStringLiteral("What KeyDeck sent"), this);
        layout->addWidget(caption);
        output_ = new QListWidget(this);
        output_->setObjectName(QStringLiteral("demo_injected"));
        output_->setAccessibleName(QStringLiteral("Keys and programs KeyDeck sent"));
        layout->addWidget(output_);
    }
    // The keyboard drops off and returns by itself after a factory restore.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this] {
        EchoNewReports();
        ShowState();
        ShowNewOutput();
    });
    poll->start(20);
    ShowState();
}

void DemoPanel::AddKeyRow(QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    for (const RowKey& key : kRowKeys) {
        const QString label = QString::fromLatin1(key.label);
        auto* button = new QPushButton(label, this);  // owned by this widget
        button->setObjectName(QStringLiteral("demo_key_") + label);
        button->setAccessibleName(QStringLiteral("Simulated key ") + label);
        // The key is down while the button is.
        connect(button, &QPushButton::pressed, this, [this, vk = key.vk] { Stroke(vk, true); });
        connect(button, &QPushButton::released, this, [this, vk = key.vk] { Stroke(vk, false); });
        row->addWidget(button);
    }
}

void DemoPanel::AddTyping(QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("demo_type_text"));
    text_->setAccessibleName(QStringLiteral("Text to type on the simulated keyboard"));
    text_->setPlaceholderText(QStringLiteral("Text to type on the simulated keyboard"));
    auto* type = new QPushButton(QStringLiteral("Type"), this);
    type->setObjectName(QStringLiteral("demo_type"));
    type->setAccessibleName(QStringLiteral("Type the text on the simulated keyboard"));
    row->addWidget(text_);
    row->addWidget(type);
    connect(type, &QPushButton::clicked, this, [this] { TypeText(); });
    connect(text_, &QLineEdit::returnPressed, this, [this] { TypeText(); });
}

bool DemoPanel::Stroke(uint32_t vk, bool down) {
    if (input_.hook == nullptr) return false;
    KeyboardHookEvent event;
    event.vkCode = vk;
    event.flags = down ? 0 : kLlkhfUp;
    event.time = static_cast<uint32_t>(clock_.elapsed());
    const uint32_t message = DemoStrokeMessage(down, altHeld_ && vk != kVkLeftAlt);
    if (vk == kVkLeftAlt) altHeld_ = down;
    return input_.hook->Feed(message, event);
}

void DemoPanel::TypeText() {
    if (text_ == nullptr) return;
    for (const DemoStroke& stroke : StrokesForText(text_->text().toStdU16String())) {
        Stroke(stroke.vk, stroke.down);
    }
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

void DemoPanel::ShowNewOutput() {
    if (output_ == nullptr) return;
    if (input_.injector != nullptr) {
        const auto sent = input_.injector->sent();
        for (; shownSent_ < sent.size(); ++shownSent_) {
            output_->addItem(QString::fromStdString(DemoInjectedLine(sent[shownSent_])));
        }
    }
    if (input_.launcher != nullptr) {
        const auto started = input_.launcher->started();
        for (; shownStarted_ < started.size(); ++shownStarted_) {
            const auto& program = started[shownStarted_];
            output_->addItem(QStringLiteral("started ") + QString::fromStdString(program.path) +
                             (program.arguments.empty()
                                  ? QString()
                                  : u' ' + QString::fromStdString(program.arguments)));
        }
    }
    if (output_->count() > 0) output_->scrollToBottom();
}

void DemoPanel::ShowState() {
    const bool plugged = keyboard_.plugged();
    state_->setText(plugged ? QStringLiteral("Simulated keyboard: plugged in (firmware 1.2)")
                            : QStringLiteral("Simulated keyboard: unplugged"));
    plug_->setEnabled(!plugged);
    unplug_->setEnabled(plugged);
}

}  // namespace keydeck
