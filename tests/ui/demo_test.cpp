#include <gtest/gtest.h>

#include <QProcess>
#include <QPushButton>
#include <QStringList>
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
    demo.kill();
    demo.waitForFinished(5000);
    ASSERT_FALSE(reports.isEmpty()) << "another KeyDeck may be running";
    EXPECT_EQ(reports.front(), QStringLiteral("feature 07 F1 00 00 00 00 00 00"));
    // The start-up report waits for the worker's 2 s task delay.
    EXPECT_GE(lastLightingAt.count(), 1500) << reports.join(u'\n').toStdString();
}

}  // namespace
}  // namespace keydeck
