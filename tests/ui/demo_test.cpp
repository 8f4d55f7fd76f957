#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QtTest/QTest>
#include <chrono>
#include <cstdio>

#include "app/shell/demo_panel.h"

namespace keydeck {
namespace {

TEST(DemoTest, ReportLinesNameTheKindAndTheBytes) {
    using Kind = SimKeyboard::Report::Kind;
    const struct {
        Kind kind;
        std::vector<uint8_t> bytes;
        const char* line;
    } rows[] = {
        {Kind::kSetFeature,
         {0x07, 0xFF, 0xFF, 0x05, 0x03, 0x01, 0x00, 0x00},
         "feature 07 FF FF 05 03 01 00 00"},
        {Kind::kOutput, {0x07, 0xF0, 0xAA, 0, 0, 0, 0, 0}, "output 07 F0 AA 00 00 00 00 00"},
        {Kind::kGetFeature, {0x07, 0x01, 0x02, 0, 0, 0, 0, 0}, ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(DemoReportLine({row.kind, row.bytes, "", {}}), row.line);
    }
}

TEST(DemoTest, TextBecomesTheStrokesOfAUsKeyboard) {
    const struct {
        const char16_t* text;
        std::vector<DemoStroke> strokes;
    } rows[] = {
        {u"ab", {{0x41, true}, {0x41, false}, {0x42, true}, {0x42, false}}},
        {u"B", {{0xA0, true}, {0x42, true}, {0x42, false}, {0xA0, false}}},
        {u"1 \n",
         {{0x31, true}, {0x31, false}, {0x20, true}, {0x20, false}, {0x0D, true}, {0x0D, false}}},
        {u"é!", {}},  // nothing the demo's keyboard can type
    };
    for (const auto& row : rows) {
        EXPECT_EQ(StrokesForText(row.text), row.strokes);
    }
}

TEST(DemoTest, StrokesAndInjectedKeysReadAsTheHookAndTheUserSeeThem) {
    EXPECT_EQ(DemoStrokeMessage(true, false), kWmKeyDown);
    EXPECT_EQ(DemoStrokeMessage(false, false), kWmKeyUp);
    EXPECT_EQ(DemoStrokeMessage(true, true), kWmSysKeyDown);
    EXPECT_EQ(DemoStrokeMessage(false, true), kWmSysKeyUp);
    const struct {
        SimKeyInjector::Sent sent;
        const char* line;
    } rows[] = {
        {{0x42, 0, 0, 0, {}}, "B down"},
        {{0x42, 0, kKeyEventFKeyUp, 0, {}}, "B up"},
        {{0xAF, 0, 0, 0, {}}, "key 175 down"},
    };
    for (const auto& row : rows) EXPECT_EQ(DemoInjectedLine(row.sent), row.line);
}

TEST(DemoTest, KeyRowAndTextFieldTypeThroughTheHook) {
    SimKeyboard keyboard;
    SimKeyboardHook hook;
    std::vector<std::pair<uint32_t, uint32_t>> seen;  // message, key
    ASSERT_TRUE(hook.Install([&seen](int&, uint32_t& message, KeyboardHookEvent& event) {
        seen.emplace_back(message, event.vkCode);
        return false;
    }));
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    DemoPanel panel(keyboard, out, nullptr, DemoInput{&hook, nullptr, nullptr});
    auto* alt = panel.findChild<QPushButton*>(QStringLiteral("demo_key_Alt"));
    auto* a = panel.findChild<QPushButton*>(QStringLiteral("demo_key_A"));
    ASSERT_NE(alt, nullptr);
    ASSERT_NE(a, nullptr);
    QTest::mousePress(alt, Qt::LeftButton);
    QTest::mouseClick(a, Qt::LeftButton);
    QTest::mouseRelease(alt, Qt::LeftButton);
    auto* text = panel.findChild<QLineEdit*>(QStringLiteral("demo_type_text"));
    ASSERT_NE(text, nullptr);
    text->setText(QStringLiteral("c"));
    QTest::mouseClick(panel.findChild<QPushButton*>(QStringLiteral("demo_type")), Qt::LeftButton);
    const std::vector<std::pair<uint32_t, uint32_t>> expected{
        {kWmKeyDown, 0xA4}, {kWmSysKeyDown, 0x41}, {kWmSysKeyUp, 0x41},
        {kWmKeyUp, 0xA4},   {kWmKeyDown, 0x43},    {kWmKeyUp, 0x43}};
    EXPECT_EQ(seen, expected);
    std::fclose(out);
}

TEST(DemoTest, PanelPlugsAndUnplugsAndEchoesEachReportOnce) {
    SimKeyboard keyboard;
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    DemoPanel panel(keyboard, out, nullptr);
    auto* unplug = panel.findChild<QPushButton*>(QStringLiteral("demo_unplug"));
    auto* plug = panel.findChild<QPushButton*>(QStringLiteral("demo_plug"));
    ASSERT_NE(unplug, nullptr);
    ASSERT_NE(plug, nullptr);
    EXPECT_FALSE(plug->isEnabled());
    unplug->click();
    EXPECT_FALSE(keyboard.plugged());
    EXPECT_TRUE(plug->isEnabled());
    plug->click();
    EXPECT_TRUE(keyboard.plugged());

    auto connection = keyboard.Open(keyboard.ConfigInterfacePath(), 0xC0000000u, 3).connection;
    ASSERT_NE(connection, nullptr);
    const uint8_t report[8] = {0x07, 0xFF, 0xFF, 0x20, 0, 0, 0x65, 0};
    ASSERT_TRUE(connection->SetFeature(report, sizeof report));
    EXPECT_EQ(panel.EchoNewReports(), 1);
    EXPECT_EQ(panel.EchoNewReports(), 0);
    std::rewind(out);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    EXPECT_STREQ(line, "feature 07 FF FF 20 00 00 65 00\n");
    std::fclose(out);
}

// The demo executable as a user starts it: the version query at once, the
// start-up lighting report about 2 s later, one line each on standard output.
TEST(DemoTest, DemoProgramTalksToItsSimulatedKeyboard) {
    QProcess demo;
    demo.setProgram(QStringLiteral(KEYDECK_DEMO));
    demo.setArguments({QStringLiteral("-hid")});
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    demo.setProcessEnvironment(env);
    const auto start = std::chrono::steady_clock::now();
    demo.start();
    ASSERT_TRUE(demo.waitForStarted(10000));
    QStringList reports;
    std::chrono::milliseconds lastLightingAt{0};
    const auto deadline = start + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && lastLightingAt.count() < 1500) {
        demo.waitForReadyRead(200);
        while (demo.canReadLine()) {
            const QString line = QString::fromUtf8(demo.readLine()).trimmed();
            if (!line.startsWith(QStringLiteral("feature")) &&
                !line.startsWith(QStringLiteral("output"))) {
                continue;  // the device layer's own diagnostics
            }
            reports << line;
            if (line.startsWith(QStringLiteral("feature 07 FF FF"))) {
                lastLightingAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start);
            }
        }
    }
#ifdef __linux__
    // The window's pictures are read as their suffixes name them, so no image
    // plugin is loaded (each costs memory and start-up time).
    QFile maps(QStringLiteral("/proc/%1/maps").arg(demo.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("/imageformats/"));
#endif
    demo.kill();
    demo.waitForFinished(5000);
    ASSERT_FALSE(reports.isEmpty()) << "another KeyDeck may be running";
    EXPECT_EQ(reports.front(), QStringLiteral("feature 07 F1 00 00 00 00 00 00"));
    // The start-up report waits for the worker's 2 s task delay.
    EXPECT_GE(lastLightingAt.count(), 1500) << reports.join(u'\n').toStdString();
}

}  // namespace
}  // namespace keydeck
