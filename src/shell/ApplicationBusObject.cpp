// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationBusObject.h"

#include "filesystem/NativePath.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QUrl>
#include <unistd.h>

QString ApplicationBusObject::pathFor(const QString& appId)
{
    return QLatin1Char('/') + QString(appId).replace(QLatin1Char('.'), QLatin1Char('/'));
}

QString ApplicationBusObject::uriFor(const QString& path)
{
    return QStringLiteral("file://") +
           QString::fromLatin1(NativePath::toBytes(path).toPercentEncoding("/"));
}

namespace {

// The bytes of the local path a URI names, or nothing for a URI that is no
// local file.
std::optional<QByteArray> pathBytesOf(const QString& uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file") ||
        !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return std::nullopt;
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.startsWith('/'))
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QString> ApplicationBusObject::pathOfUri(const QString& uri)
{
    const std::optional<QByteArray> bytes = pathBytesOf(uri);
    if (!bytes || bytes->contains('\0'))
        return std::nullopt;
    return NativePath::fromBytes(*bytes);
}

LaunchRequest ApplicationBusObject::requestFor(const QVariantMap& platformData)
{
    return {{},
            platformData.value(QStringLiteral("activation-token")).toString(),
            platformData.value(QStringLiteral("desktop-startup-id")).toString()};
}

void ApplicationBusObject::Activate(const QVariantMap& platformData)
{
    if (fromOurUser())
        Q_EMIT requested(requestFor(platformData));
}

void ApplicationBusObject::Open(const QStringList& uris, const QVariantMap& platformData)
{
    if (!fromOurUser())
        return;
    LaunchRequest request = requestFor(platformData);
    for (const QString& uri : uris) {
        const std::optional<QByteArray> bytes = pathBytesOf(uri);
        if (!bytes)
            continue;
        // No file is named so: the path would open the file its first part
        // names and show another. Nothing of such a request is opened.
        if (bytes->contains('\0')) {
            if (calledFromDBus())
                sendErrorReply(QDBusError::InvalidArgs,
                               QStringLiteral("A file URI holds a NUL byte: %1").arg(uri));
            return;
        }
        request.paths << NativePath::fromBytes(*bytes);
    }
    Q_EMIT requested(request);
}

void ApplicationBusObject::ActivateAction(const QString&, const QVariantList&,
                                          const QVariantMap& platformData)
{
    Activate(platformData);
}

// A session bus is the user's own, but a bus can be shared by
// configuration: the caller's user is asked of the bus itself.
bool ApplicationBusObject::fromOurUser()
{
    if (!calledFromDBus())
        return true;
    QDBusConnectionInterface* bus = connection().interface();
    const QDBusReply<uint> caller = bus ? bus->serviceUid(message().service()) : QDBusReply<uint>();
    if (caller.isValid() && caller.value() == ::getuid())
        return true;
    sendErrorReply(QDBusError::AccessDenied);
    return false;
}
