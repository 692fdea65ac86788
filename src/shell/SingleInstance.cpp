// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SingleInstance.h"

#include "ApplicationBusObject.h"
#include "InstanceSocket.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <unistd.h>

namespace {

// Long enough for a busy primary to answer, short enough that a hung one
// does not keep the launch waiting much.
constexpr int kHandOverTimeoutMs = 10000;

// Keys are put in only for values the launch really has, so a launch with neither sends an empty
// map.
QVariantMap platformDataFor(const LaunchRequest& request)
{
    QVariantMap data;
    if (!request.activationToken.isEmpty())
        data.insert(QStringLiteral("activation-token"), request.activationToken);
    if (!request.startupId.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), request.startupId);
    return data;
}

} // namespace

// Must run before the first use of QDBusConnection::sessionBus(), which connects by this variable.
// For user id 1000 without a usable XDG_RUNTIME_DIR, the address becomes
// unix:path=/run/user/1000/bus.
void SingleInstance::keepToTheUsersBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.startsWith('/'))
        runtime = "/run/user/" + QByteArray::number(::getuid());
    // A D-Bus address escapes every byte but letters, digits and "-_/.\*".
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + (runtime + "/bus").toPercentEncoding("/\\*", "~"));
}

SingleInstance::SingleInstance(QString appId, QObject* parent)
    : QObject(parent), m_appId(std::move(appId))
{}

SingleInstance::~SingleInstance() = default;

// Tries the bus first and the socket only where there is no bus. The bus is tried at most twice,
// so a name that keeps vanishing cannot hold up the launch for ever.
SingleInstance::Role SingleInstance::claim(const LaunchRequest& request)
{
    BusOutcome onBus = claimOnBus(request);
    // The primary quit between our claim and our call: the name is free now.
    if (onBus == BusOutcome::Vanished)
        onBus = claimOnBus(request);
    switch (onBus) {
    case BusOutcome::Primary:
        return Role::Primary;
    case BusOutcome::HandedOver:
        return Role::HandedOver;
    // The bus works here, so the socket is not tried: the name may still have an owner that a
    // socket would know nothing of. The launch goes on by itself instead.
    case BusOutcome::Failed:
    case BusOutcome::Vanished:
        return Role::Alone;
    case BusOutcome::NoBus:
        break;
    }
    m_socket = new InstanceSocket(m_appId, this);
    // Connected before claim(), so that a request arriving as soon as the socket listens has a
    // receiver.
    connect(m_socket, &InstanceSocket::requested, this, &SingleInstance::requested);
    switch (m_socket->claim(request)) {
    case InstanceSocket::Outcome::Listening:
        return Role::Primary;
    case InstanceSocket::Outcome::HandedOver:
        return Role::HandedOver;
    case InstanceSocket::Outcome::Failed:
        break;
    }
    return Role::Alone;
}

SingleInstance::BusOutcome SingleInstance::claimOnBus(const LaunchRequest& request)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // No connection and no bus interface both end as NoBus, which sends claim() on to the socket.
    QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names)
        return BusOutcome::NoBus;

    // The object is there before the name: a launch that finds the name
    // taken can call it at once.
    const QString path = ApplicationBusObject::pathFor(m_appId);
    auto* object = new ApplicationBusObject(this);
    connect(object, &ApplicationBusObject::requested, this, &SingleInstance::requested);
    bus.registerObject(path, object, QDBusConnection::ExportScriptableSlots);
    // Without queueing, a taken name is refused at once rather than granted later; without
    // replacement, a later launch cannot take the name from its holder.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed =
        names->registerService(m_appId, QDBusConnectionInterface::DontQueueService,
                               QDBusConnectionInterface::DontAllowReplacement);
    if (!claimed.isValid()) {
        bus.unregisterObject(path);
        delete object;
        return BusOutcome::NoBus;
    }
    if (claimed.value() == QDBusConnectionInterface::ServiceRegistered)
        return BusOutcome::Primary;
    // Another process has the name, so this object would serve nobody; the path must also be free
    // again in case claim() makes a second try.
    bus.unregisterObject(path);
    delete object;

    // Activate takes just the platform data, Open the list of URIs before it, so the method and
    // the arguments below have to be chosen by the same test.
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_appId, path, QStringLiteral("org.freedesktop.Application"),
        request.paths.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
    if (request.paths.isEmpty()) {
        call << platformDataFor(request);
    } else {
        QStringList uris;
        for (const QString& file : request.paths)
            uris << ApplicationBusObject::uriFor(file);
        call << uris << platformDataFor(request);
    }
    // Waits without running the event loop, for as long as the timeout allows.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kHandOverTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return BusOutcome::HandedOver;
    // An error or a timeout does not tell whether the primary is gone, so the bus is asked. A name
    // without an owner means Vanished, worth another try; a name still owned, or no valid answer,
    // means Failed.
    const QDBusReply<bool> owned = names->isServiceRegistered(m_appId);
    return owned.isValid() && !owned.value() ? BusOutcome::Vanished : BusOutcome::Failed;
}
