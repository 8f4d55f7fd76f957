#pragma once

#include <QDBusArgument>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "app/shell/bus/instance_bus.h"
#include "controller/controller_observer.h"

namespace keydeck {

// One key assignment on the bus: (code, name, group).
struct BusAssignment {
    int code = 0;
    QString name;
    QString group;
};
QDBusArgument& operator<<(QDBusArgument& argument, const BusAssignment& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, BusAssignment& item);
void RegisterBusTypes();

}  // namespace keydeck

Q_DECLARE_METATYPE(keydeck::BusAssignment)

namespace keydeck {

// /org/keydeck/KeyDeck, interface org.keydeck.KeyDeck1: the controller's state
// as properties (PropertiesChanged on every change, whoever made it) and its
// lighting operations as methods.
class KeyDeckBusObject final : public QObject,
                               protected QDBusContext,
                               public IControllerObserver,
                               public IInstanceService {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.keydeck.KeyDeck1")
    Q_PROPERTY(bool Connected READ connected)
    Q_PROPERTY(QString FirmwareVersion READ firmwareVersion)
    Q_PROPERTY(int Effect READ effect)
    Q_PROPERTY(int SideMode READ sideMode)
    Q_PROPERTY(QStringList AccessProblems READ accessProblems)
    Q_PROPERTY(QString ActiveProfile READ activeProfile)
    Q_PROPERTY(QStringList Profiles READ profiles)
public:
    KeyDeckBusObject(KeyboardController& controller, InstanceActions actions);
    ~KeyDeckBusObject() override;

    bool connected() const;
    QString firmwareVersion() const;
    int effect() const;
    int sideMode() const;
    QStringList accessProblems() const;
    QString activeProfile() const;
    QStringList profiles() const;

public slots:
    // -1 keeps a stored value.
    void SetMainLighting(int effect, int brightness, int speed, int direction, int variant);
    void SetSideLight(int mode, int level);
    // A profile's name, or "next"; an unknown name is refused.
    void SetActiveProfile(const QString& name);
    void Show();
    void Quit();
    QList<keydeck::BusAssignment> ListAssignments();

private:
    // IControllerObserver
    void OnConnectionChanged() override { Announce(); }
    void OnMainLightingChanged(bool) override { Announce(); }
    void OnSideLightChanged(bool) override { Announce(); }
    void OnAccessRefused() override { Announce(); }
    void OnProfileChanged() override { Announce(); }

    QVariantMap Properties() const;
    // Sends PropertiesChanged with what differs from what was last sent.
    void Announce();
    // A refused report or a failed save makes the call fail; the change stays.
    void Change(const CommandLine& line);

    KeyboardController& controller_;
    InstanceActions actions_;
    QVariantMap announced_;

public:
    bool owner_ = false;  // holds the bus name
};

}  // namespace keydeck
