#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QLoggingCategory>

#include "app/shell/sleep_signal.h"

Q_LOGGING_CATEGORY(lcSleep, "keydeck.sleep")

namespace keydeck {
namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kInterface = "org.freedesktop.login1.Manager";

class LogindSleepSignal final : public QObject {
    Q_OBJECT
public:
    explicit LogindSleepSignal(std::function<void(bool)> notice) : notice_(std::move(notice)) {}

    bool Connect() {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) return false;
        if (!bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                         QString::fromLatin1(kInterface), QStringLiteral("PrepareForSleep"), this,
                         SLOT(OnPrepareForSleep(bool)))) {
            return false;
        }
        TakeDelayLock();
        return true;
    }

private slots:
    void OnPrepareForSleep(bool sleeping) {
        qCInfo(lcSleep, "%s", sleeping ? "the system goes to sleep" : "the system woke");
        if (notice_) notice_(sleeping);
        if (sleeping) {
            lock_ = QDBusUnixFileDescriptor();  // done: the system may sleep
        } else {
            TakeDelayLock();
        }
    }

private:
    // Without the lock the system may sleep before the keys are released.
    void TakeDelayLock() {
        QDBusInterface manager(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                               QString::fromLatin1(kInterface), QDBusConnection::systemBus());
        QDBusReply<QDBusUnixFileDescriptor> reply = manager.call(
            QStringLiteral("Inhibit"), QStringLiteral("sleep"), QStringLiteral("KeyDeck"),
            QStringLiteral("Release the keys held down before sleeping"), QStringLiteral("delay"));
        if (reply.isValid()) {
            lock_ = reply.value();
        } else {
            qCInfo(lcSleep, "no sleep delay lock: %s", qPrintable(reply.error().message()));
        }
    }

    std::function<void(bool)> notice_;
    QDBusUnixFileDescriptor lock_;
};

}  // namespace

std::unique_ptr<QObject> WatchSystemSleep(std::function<void(bool)> notice) {
    auto watcher = std::make_unique<LogindSleepSignal>(std::move(notice));
    if (!watcher->Connect()) {
        qCInfo(lcSleep, "no system bus: sleep is not watched");
        return nullptr;
    }
    return watcher;
}

}  // namespace keydeck

#include "sleep_signal_logind.moc"
