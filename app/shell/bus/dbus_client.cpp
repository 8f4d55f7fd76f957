#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>

#include "app/shell/bus/dbus_service.h"

namespace keydeck {

namespace {

// Verbs through the session bus.
class BusClient final : public IInstanceClient {
public:
    BusClient() : bus_(QDBusConnection::sessionBus()) { RegisterBusTypes(); }

    bool Running() override {
        return bus_.isConnected() && bus_.interface() != nullptr &&
               bus_.interface()->isServiceRegistered(QString::fromLatin1(kBusName)).value();
    }

    VerbOutcome Run(const CommandLine& line) override {
        switch (line.verb) {
            case Verb::kStatus:
                return Status(line.json);
            case Verb::kLighting:
                return Change(Call(QStringLiteral("SetMainLighting"),
                                   {line.effect, line.values.brightness, line.values.speed,
                                    line.values.direction, line.values.variant}),
                              line.json);
            case Verb::kSide:
                return Change(Call(QStringLiteral("SetSideLight"), {line.mode, line.level}),
                              line.json);
            case Verb::kShow:
                return Plain(Call(QStringLiteral("Show"), {}));
            case Verb::kQuit:
                return Plain(Call(QStringLiteral("Quit"), {}));
            case Verb::kAssignments:
                return Assignments(line.json);
            case Verb::kProfile:
                if (line.listProfiles) return Profiles(line.json);
                return Change(Call(QStringLiteral("SetActiveProfile"),
                                   {QString::fromStdString(line.profile)}),
                              line.json);
        }
        return {kExitUsage, {}, {}};
    }

private:
    QDBusMessage Call(const QString& method, const QVariantList& args) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(kBusName), QString::fromLatin1(kBusPath),
            QString::fromLatin1(kBusInterface), method);
        call.setArguments(args);
        return bus_.call(call);
    }

    static VerbOutcome Failure(const QDBusMessage& reply) {
        const int code =
            reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")
                ? kExitUsage
                : kExitFailed;
        return {code, {}, "keydeck: " + reply.errorMessage().toStdString() + "\n"};
    }

    VerbOutcome Plain(const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) return Failure(reply);
        return {};
    }

    StatusReport ReadStatus(bool* ok) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(kBusName), QString::fromLatin1(kBusPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
        call << QString::fromLatin1(kBusInterface);
        const QDBusReply<QVariantMap> reply = bus_.call(call);
        StatusReport status;
        *ok = reply.isValid();
        if (!*ok) return status;
        const QVariantMap values = reply.value();
        status.running = true;
        status.connected = values.value(QStringLiteral("Connected")).toBool();
        status.firmware = values.value(QStringLiteral("FirmwareVersion")).toString().toStdString();
        status.effect = values.value(QStringLiteral("Effect")).toInt();
        status.sideMode = values.value(QStringLiteral("SideMode")).toInt();
        for (const QString& problem :
             values.value(QStringLiteral("AccessProblems")).toStringList()) {
            status.accessProblems.push_back(problem.toStdString());
        }
        return status;
    }

    VerbOutcome Status(bool json) {
        bool ok = false;
        const StatusReport status = ReadStatus(&ok);
        if (!ok) return {kExitFailed, {}, "keydeck: the running KeyDeck did not answer\n"};
        return {kExitOk, FormatStatus(status, json), {}};
    }

    // A change was made: the state after it, and whether a keyboard got it.
    VerbOutcome Change(const QDBusMessage& reply, bool json) {
        if (reply.type() == QDBusMessage::ErrorMessage) return Failure(reply);
        bool ok = false;
        const StatusReport status = ReadStatus(&ok);
        VerbOutcome outcome{kExitOk, json ? FormatStatus(status, true) : std::string(), {}};
        if (ok && !status.connected) {
            outcome.exitCode = kExitNotConnected;
            outcome.err = "keydeck: stored; no keyboard is connected\n";
        }
        return outcome;
    }

    VerbOutcome Profiles(bool json) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(kBusName), QString::fromLatin1(kBusPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
        call << QString::fromLatin1(kBusInterface);
        const QDBusReply<QVariantMap> reply = bus_.call(call);
        if (!reply.isValid()) {
            return {kExitFailed, {}, "keydeck: " + reply.error().message().toStdString() + "\n"};
        }
        std::vector<std::string> names;
        for (const QString& name : reply.value().value(QStringLiteral("Profiles")).toStringList()) {
            names.push_back(name.toStdString());
        }
        const std::string active =
            reply.value().value(QStringLiteral("ActiveProfile")).toString().toStdString();
        return {kExitOk, FormatProfiles(names, active, json), {}};
    }

    VerbOutcome Assignments(bool json) {
        const QDBusReply<QList<BusAssignment>> reply = bus_.call(QDBusMessage::createMethodCall(
            QString::fromLatin1(kBusName), QString::fromLatin1(kBusPath),
            QString::fromLatin1(kBusInterface), QStringLiteral("ListAssignments")));
        if (!reply.isValid()) {
            return {kExitFailed, {}, "keydeck: " + reply.error().message().toStdString() + "\n"};
        }
        std::vector<AssignmentLine> lines;
        for (const BusAssignment& item : reply.value()) {
            lines.push_back({item.code, item.name.toStdString(), item.group.toStdString()});
        }
        return {kExitOk, FormatAssignments(lines, json), {}};
    }

    QDBusConnection bus_;
};

}  // namespace

std::unique_ptr<IInstanceClient> ConnectToInstance() {
    return std::make_unique<BusClient>();
}

}  // namespace keydeck
