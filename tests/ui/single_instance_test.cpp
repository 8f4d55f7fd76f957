#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "tests/support/temp_dir.h"

namespace keydeck {
namespace {

// Each test its own runtime folder, so nothing meets a running KeyDeck.
class SingleInstanceTest : public ::testing::Test {
protected:
    QProcessEnvironment Environment() const {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(dir_.path().string()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
    void Start(QProcess& process, const char* program, const QStringList& args) {
        process.setProcessEnvironment(Environment());
        process.start(QString::fromLatin1(program), args);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // True once a first instance listens for show requests in this folder;
    // a socket file left by a killed one refuses the connection.
    bool Listening() const { return ListeningCount() > 0; }
    // How many instances listen in this folder.
    int ListeningCount() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            if (entry.path().extension() != ".sock") continue;
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = entry.path().string();
            if (path.size() >= sizeof address.sun_path) continue;
            std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                ++count;
            }
            ::close(fd);
        }
        return count;
    }
    bool WaitUntilListening(QProcess& first) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Listening() && std::chrono::steady_clock::now() < deadline) {
            first.waitForFinished(5);
        }
        return Listening();
    }
    TempDir dir_;
};

TEST_F(SingleInstanceTest, SecondProcessAsksTheFirstToShowAndEnds) {
    QProcess first;
    Start(first, KEYDECK_PROBE, {QStringLiteral("probe.name"), QStringLiteral("20")});
    ASSERT_TRUE(first.waitForReadyRead(10000));
    ASSERT_EQ(first.readLine().trimmed(), "first");

    QProcess second;
    Start(second, KEYDECK_PROBE, {QStringLiteral("probe.name"), QStringLiteral("20")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.readAllStandardOutput().trimmed(), "second");
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.readAllStandardOutput().trimmed(), "shown 1");
}

// Ten copies started at once, twenty times: one stays, nine are answered
// (exit 0), and the one that stays saw every request, even those that came
// before it listened for them.
TEST_F(SingleInstanceTest, TenCopiesAtOnceLeaveOneThatAnswersAllNine) {
    constexpr int kCopies = 10;
    for (int round = 0; round < 20; ++round) {
        const QString name = QStringLiteral("probe.storm%1").arg(round);
        std::vector<std::unique_ptr<QProcess>> copies;
        for (int i = 0; i < kCopies; ++i) {
            copies.push_back(std::make_unique<QProcess>());
            copies.back()->setProcessEnvironment(Environment());
            copies.back()->start(
                QString::fromLatin1(KEYDECK_PROBE),
                {name, QStringLiteral("20"), QStringLiteral("200"), QString::number(kCopies - 1)});
        }
        int firsts = 0, answered = 0;
        QByteArray firstSaid;
        for (auto& copy : copies) {
            ASSERT_TRUE(copy->waitForFinished(30000)) << round;
            const QByteArray out = copy->readAllStandardOutput();
            if (out.startsWith("first")) {
                ++firsts;
                firstSaid = out;
            } else if (out.trimmed() == "second" && copy->exitCode() == 0) {
                ++answered;
            }
        }
        EXPECT_EQ(firsts, 1) << round;
        EXPECT_EQ(answered, kCopies - 1) << round;
        EXPECT_EQ(firstSaid, "first\nshown 9\n") << round;
    }
}

TEST_F(SingleInstanceTest, AKilledFirstLeavesNoStaleLock) {
    for (int run = 0; run < 3; ++run) {
        QProcess first;
        Start(first, KEYDECK_PROBE, {QStringLiteral("probe.killed"), QStringLiteral("30")});
        ASSERT_TRUE(first.waitForReadyRead(10000));
        ASSERT_EQ(first.readLine().trimmed(), "first") << run;
        first.kill();  // SIGKILL: no destructor runs, the socket file stays
        ASSERT_TRUE(first.waitForFinished(10000));
    }
    // The next start holds the name and answers a later one.
    QProcess next;
    Start(next, KEYDECK_PROBE, {QStringLiteral("probe.killed"), QStringLiteral("20")});
    ASSERT_TRUE(next.waitForReadyRead(10000));
    ASSERT_EQ(next.readLine().trimmed(), "first");
    QProcess later;
    Start(later, KEYDECK_PROBE, {QStringLiteral("probe.killed"), QStringLiteral("20")});
    ASSERT_TRUE(later.waitForFinished(10000));
    EXPECT_EQ(later.exitCode(), 0);
    ASSERT_TRUE(next.waitForFinished(10000));
    EXPECT_EQ(next.readAllStandardOutput().trimmed(), "shown 1");
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainWhenTheFirstEnds) {
    for (int run = 0; run < 2; ++run) {
        QProcess probe;
        Start(probe, KEYDECK_PROBE, {QStringLiteral("probe.again"), QStringLiteral("0")});
        ASSERT_TRUE(probe.waitForFinished(10000));
        EXPECT_TRUE(probe.readAllStandardOutput().startsWith("first")) << run;
    }
}

// The real program: copies started while the first still builds its window
// wait for it, and each request it answers has shown the window.
TEST_F(SingleInstanceTest, KeyDeckCopiesAreAnsweredOnlyOnceTheWindowShows) {
    QProcess first;
    auto env = Environment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("keydeck.startup.info=true"));
    first.setProcessEnvironment(env);
    first.start(QString::fromLatin1(KEYDECK_BINARY), {QStringLiteral("-hid")});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The copies start as soon as the first listens, while it still builds
    // its window.
    ASSERT_TRUE(WaitUntilListening(first));

    constexpr int kCopies = 4;
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < kCopies; ++i) {
        copies.push_back(std::make_unique<QProcess>());
        copies.back()->setProcessEnvironment(Environment());
        copies.back()->start(QString::fromLatin1(KEYDECK_BINARY), {});
    }
    for (auto& copy : copies) {
        ASSERT_TRUE(copy->waitForFinished(30000));
        EXPECT_EQ(copy->exitCode(), 0);
        EXPECT_FALSE(copy->readAllStandardError().contains("did not answer"));
    }
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(10000);
    const QByteArray said = first.readAllStandardError();
    EXPECT_EQ(said.count("shown on request, visible 1"), kCopies) << said.toStdString();
}

TEST_F(SingleInstanceTest, TheDemoHasAnInstanceOfItsOwn) {
    QProcess demo;
    Start(demo, KEYDECK_DEMO, {QStringLiteral("-hid")});
    ASSERT_TRUE(WaitUntilListening(demo));
    // A demo left running does not answer a start of the real program, which
    // becomes the first of its own name.
    QProcess real;
    Start(real, KEYDECK_BINARY, {QStringLiteral("-hid")});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ListeningCount() < 2 && std::chrono::steady_clock::now() < deadline) {
        real.waitForFinished(5);
    }
    EXPECT_EQ(ListeningCount(), 2);
    EXPECT_EQ(real.state(), QProcess::Running);
    EXPECT_EQ(demo.state(), QProcess::Running);
    real.terminate();
    demo.terminate();
    real.waitForFinished(10000);
    demo.waitForFinished(10000);
}

TEST_F(SingleInstanceTest, KeyDeckStartsAfterItsPredecessorWasKilled) {
    QProcess killed;
    Start(killed, KEYDECK_BINARY, {QStringLiteral("-hid")});
    ASSERT_TRUE(WaitUntilListening(killed));
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));

    // The lock died with it; the socket file it left is taken over.
    QProcess next;
    auto env = Environment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("keydeck.startup.info=true"));
    next.setProcessEnvironment(env);
    next.start(QString::fromLatin1(KEYDECK_BINARY), {QStringLiteral("-hid")});
    ASSERT_TRUE(next.waitForStarted(10000));
    ASSERT_TRUE(WaitUntilListening(next));
    QProcess copy;
    Start(copy, KEYDECK_BINARY, {});
    ASSERT_TRUE(copy.waitForFinished(30000));
    EXPECT_EQ(copy.exitCode(), 0);
    EXPECT_FALSE(copy.readAllStandardError().contains("did not answer"));
    EXPECT_EQ(next.state(), QProcess::Running);
    next.terminate();
    next.waitForFinished(10000);
    EXPECT_EQ(next.readAllStandardError().count("shown on request, visible 1"), 1);
}

// The login entry and the unit that udev asks for may both start KeyDeck
// hidden: the later one ends without showing the window.
TEST_F(SingleInstanceTest, AHiddenSecondStartEndsWithoutShowingTheFirst) {
    QProcess first;
    auto env = Environment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("keydeck.startup.info=true"));
    first.setProcessEnvironment(env);
    first.start(QString::fromLatin1(KEYDECK_BINARY), {QStringLiteral("-hid")});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(WaitUntilListening(first));
    QProcess copy;
    Start(copy, KEYDECK_BINARY, {QStringLiteral("-hid")});
    ASSERT_TRUE(copy.waitForFinished(30000));
    EXPECT_EQ(copy.exitCode(), 0);
    // A start that asks for the window still gets it.
    QProcess shown;
    Start(shown, KEYDECK_BINARY, {});
    ASSERT_TRUE(shown.waitForFinished(30000));
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(10000);
    EXPECT_EQ(first.readAllStandardError().count("shown on request, visible 1"), 1);
}

}  // namespace
}  // namespace keydeck
