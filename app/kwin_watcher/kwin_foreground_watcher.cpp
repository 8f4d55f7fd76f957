#include "app/kwin_watcher/kwin_foreground_watcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <mutex>

#include "platform/linux/window_properties_linux.h"

namespace keydeck {

namespace {

constexpr const char* kObjectPath = "/org/keydeck/ForegroundWindow";
constexpr const char* kPluginName = "keydeck-foreground-window";

// What KWin's script calls.
class ActiveWindowSink : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.keydeck.ForegroundWindow")
public:
    explicit ActiveWindowSink(ForegroundDelivery& delivery) : delivery_(delivery) {}

public Q_SLOTS:
    void Activated(const QString& windowClass, const QString& caption, const QString& pid,
                   const QString& id) {
        ForegroundWindow w;
        // KWin's ids are UUIDs; the hash keeps "same window" comparable.
        w.id = id.isEmpty() ? 0 : static_cast<std::uint64_t>(qHash(id)) | 1u;
        w.windowClass = windowClass.toStdString();
        w.title = caption.toStdString();
        bool ok = false;
        const long processId = pid.toLong(&ok);
        if (ok && processId == static_cast<long>(QCoreApplication::applicationPid())) return;
        if (ok) FillProgramFromProcess(w, processId);
        delivery_.Deliver(std::move(w));
    }

private:
    ForegroundDelivery& delivery_;
};

class KWinForegroundWatcher final : public IForegroundWatcher {
public:
    explicit KWinForegroundWatcher(IDispatcher& dispatcher) : delivery_(dispatcher) {}
    ~KWinForegroundWatcher() override { Stop(); }

    bool Start(ForegroundCallback onChange) override {
        Stop();
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return Fail("no session bus");
        sink_ = std::make_unique<ActiveWindowSink>(delivery_);
        if (!bus.registerObject(QString::fromLatin1(kObjectPath), sink_.get(),
                                QDBusConnection::ExportAllSlots)) {
            sink_.reset();
            return Fail("the window reports' object cannot be registered");
        }
        if (!scriptDir_.isValid()) return Fail("no folder for the KWin script");
        const QString path = scriptDir_.filePath(QStringLiteral("keydeck-foreground.js"));
        QFile file(path);
        const std::string script = KWinReportScript(bus.baseService().toStdString(), kObjectPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(script.data(), static_cast<qint64>(script.size())) !=
                static_cast<qint64>(script.size())) {
            return Fail("the KWin script cannot be written");
        }
        file.close();
        QDBusInterface scripting(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                                 QStringLiteral("org.kde.kwin.Scripting"), bus);
        // A script of this name left by an earlier run would not load again.
        scripting.call(QStringLiteral("unloadScript"), QString::fromLatin1(kPluginName));
        QDBusReply<int> loaded =
            scripting.call(QStringLiteral("loadScript"), path, QString::fromLatin1(kPluginName));
        if (!loaded.isValid() || loaded.value() < 0) {
            return Fail("KWin did not load the script: " + loaded.error().message().toStdString());
        }
        delivery_.Open(std::move(onChange));
        QDBusReply<void> started = scripting.call(QStringLiteral("start"));
        if (!started.isValid()) {
            delivery_.Close();
            return Fail("KWin did not start the script: " +
                        started.error().message().toStdString());
        }
        loaded_ = true;
        SetError({});
        return true;
    }

    void Stop() override {
        delivery_.Close();
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (loaded_) {
            QDBusInterface scripting(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                                     QStringLiteral("org.kde.kwin.Scripting"), bus);
            scripting.call(QStringLiteral("unloadScript"), QString::fromLatin1(kPluginName));
            loaded_ = false;
        }
        if (sink_) {
            bus.unregisterObject(QString::fromLatin1(kObjectPath));
            sink_.reset();
        }
    }

    std::string name() const override { return "KWin"; }
    std::string error() const override {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    bool Fail(std::string text) {
        SetError(std::move(text));
        Stop();
        return false;
    }
    void SetError(std::string text) {
        std::lock_guard lock(mutex_);
        error_ = std::move(text);
    }

    ForegroundDelivery delivery_;
    std::unique_ptr<ActiveWindowSink> sink_;
    QTemporaryDir scriptDir_;
    bool loaded_ = false;
    mutable std::mutex mutex_;
    std::string error_;  // guarded by mutex_
};

// JavaScript string literal of `text`.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string KWinReportScript(const std::string& service, const std::string& path) {
    // Plasma 5 names the active window workspace.activeClient and its signal
    // clientActivated; Plasma 6 activeWindow and windowActivated.
    return "function report(w) {\n"
           "    if (!w) return;\n"
           "    callDBus(" +
           Quoted(service) + ", " + Quoted(path) +
           ", \"org.keydeck.ForegroundWindow\", \"Activated\",\n"
           "             String(w.resourceClass), String(w.caption), String(w.pid),\n"
           "             String(w.internalId));\n"
           "}\n"
           "if (workspace.windowActivated) {\n"
           "    workspace.windowActivated.connect(report);\n"
           "    report(workspace.activeWindow);\n"
           "} else {\n"
           "    workspace.clientActivated.connect(report);\n"
           "    report(workspace.activeClient);\n"
           "}\n";
}

std::unique_ptr<IForegroundWatcher> CreateKWinForegroundWatcher(IDispatcher& dispatcher) {
    return std::make_unique<KWinForegroundWatcher>(dispatcher);
}

}  // namespace keydeck

#include "kwin_foreground_watcher.moc"
