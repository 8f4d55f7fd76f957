#include "app/shell/bus/dbus_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QLoggingCategory>

#include "controller/instance_verbs.h"
#include "controller/keyboard_controller.h"
#include "platform/text.h"
#include "stores/key_assignment_store.h"

Q_LOGGING_CATEGORY(lcBus, "keydeck.bus")

namespace keydeck {

QDBusArgument& operator<<(QDBusArgument& argument, const BusAssignment& item) {
    argument.beginStructure();
    argument << item.code << item.name << item.group;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, BusAssignment& item) {
    argument.beginStructure();
    argument >> item.code >> item.name >> item.group;
    argument.endStructure();
    return argument;
}

void RegisterBusTypes() {
    qDBusRegisterMetaType<BusAssignment>();
    qDBusRegisterMetaType<QList<BusAssignment>>();
}

KeyDeckBusObject::KeyDeckBusObject(KeyboardController& controller, InstanceActions actions)
    : controller_(controller), actions_(std::move(actions)), announced_(Properties()) {
    controller_.AddObserver(this);
}

KeyDeckBusObject::~KeyDeckBusObject() {
    controller_.RemoveObserver(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QString::fromLatin1(kBusPath));
    if (owner_) bus.unregisterService(QString::fromLatin1(kBusName));
}

bool KeyDeckBusObject::connected() const {
    return controller_.connected();
}

QString KeyDeckBusObject::firmwareVersion() const {
    return QString::fromStdString(FirmwareVersionString(controller_.firmwareVersion()));
}

int KeyDeckBusObject::effect() const {
    return controller_.effect();
}

int KeyDeckBusObject::sideMode() const {
    return controller_.sideMode();
}

QStringList KeyDeckBusObject::accessProblems() const {
    QStringList problems;
    for (const std::string& problem : ReadStatus(controller_, true).accessProblems) {
        problems << QString::fromStdString(problem);
    }
    return problems;
}

QString KeyDeckBusObject::activeProfile() const {
    return QString::fromStdString(controller_.activeProfile());
}

QStringList KeyDeckBusObject::profiles() const {
    QStringList names;
    for (const std::string& name : controller_.Profiles()) names << QString::fromStdString(name);
    return names;
}

QVariantMap KeyDeckBusObject::Properties() const {
    return {{QStringLiteral("Connected"), connected()},
            {QStringLiteral("ActiveProfile"), activeProfile()},
            {QStringLiteral("Profiles"), profiles()},
            {QStringLiteral("FirmwareVersion"), firmwareVersion()},
            {QStringLiteral("Effect"), effect()},
            {QStringLiteral("SideMode"), sideMode()},
            {QStringLiteral("AccessProblems"), accessProblems()}};
}

void KeyDeckBusObject::Announce() {
    const QVariantMap now = Properties();
    QVariantMap changed;
    for (auto it = now.begin(); it != now.end(); ++it) {
        if (announced_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    }
    if (changed.isEmpty()) return;
    announced_ = now;
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(kBusPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kBusInterface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

void KeyDeckBusObject::SetMainLighting(int effect, int brightness, int speed, int direction,
                                       int variant) {
    CommandLine line;
    line.action = CommandAction::kVerb;
    line.verb = Verb::kLighting;
    line.effect = effect;
    line.values = {brightness, speed, direction, variant};
    Change(line);
}

void KeyDeckBusObject::SetSideLight(int mode, int level) {
    CommandLine line;
    line.action = CommandAction::kVerb;
    line.verb = Verb::kSide;
    line.mode = mode;
    line.level = level;
    Change(line);
}

void KeyDeckBusObject::SetActiveProfile(const QString& name) {
    CommandLine line;
    line.action = CommandAction::kVerb;
    line.verb = Verb::kProfile;
    line.profile = name.toStdString();
    Change(line);
}

void KeyDeckBusObject::Change(const CommandLine& line) {
    if (const std::optional<std::string> why = ProfileProblem(controller_, line)) {
        sendErrorReply(QDBusError::InvalidArgs, QString::fromStdString(*why));
        return;
    }
    if (const std::optional<std::string> why = VerbValuesProblem(line)) {
        sendErrorReply(QDBusError::InvalidArgs, QString::fromStdString(*why));
        return;
    }
    const ChangeResult result = ApplyChange(controller_, line);
    if (!calledFromDBus()) return;
    if (result.refused) {
        sendErrorReply(QStringLiteral("org.keydeck.KeyDeck1.Error.NotTaken"),
                       QStringLiteral("the keyboard did not take the report; the change is "
                                      "stored"));
    } else if (result.unsaved) {
        sendErrorReply(QStringLiteral("org.keydeck.KeyDeck1.Error.NotSaved"),
                       QStringLiteral("could not save %1; the change is kept until KeyDeck ends")
                           .arg(QString::fromStdString(PathToUtf8(*result.unsaved))));
    }
}

void KeyDeckBusObject::Show() {
    if (actions_.show) actions_.show();
}

void KeyDeckBusObject::Quit() {
    // After the reply has gone out.
    if (actions_.quit) QMetaObject::invokeMethod(this, actions_.quit, Qt::QueuedConnection);
}

QList<BusAssignment> KeyDeckBusObject::ListAssignments() {
    QList<BusAssignment> list;
    for (const KeyRecord& record : GetKeyAssignmentStore().records()) {
        list.append(BusAssignment{record.code, QString::fromStdString(record.name),
                                  QString::fromStdString(record.group)});
    }
    return list;
}

// The bus calls in on the controller's thread already.
std::unique_ptr<IInstanceService> ServeInstance(KeyboardController& controller, IDispatcher&,
                                                InstanceActions actions) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lcBus, "no session bus: %s", qPrintable(bus.lastError().message()));
        return nullptr;
    }
    RegisterBusTypes();
    auto object = std::make_unique<KeyDeckBusObject>(controller, std::move(actions));
    if (!bus.registerObject(
            QString::fromLatin1(kBusPath), object.get(),
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
        qCWarning(lcBus, "cannot export %s", kBusPath);
        return nullptr;
    }
    // Another owner keeps the name (a real KeyDeck beside a demo): no queueing.
    if (!bus.registerService(QString::fromLatin1(kBusName))) {
        qCInfo(lcBus, "%s is owned by another process", kBusName);
        return nullptr;
    }
    object->owner_ = true;
    return object;
}

}  // namespace keydeck
