// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/LaunchRequest.h"

#include <optional>
#include <QDBusContext>
#include <QObject>
#include <QVariantMap>

// The running program on the session bus, with the desktop's standard
// application interface: a launcher, a file manager or a second launch
// calls Open or Activate, and the request reaches the one window.
class ApplicationBusObject : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    using QObject::QObject;

    // The object path the interface is exported at: the id with dots as
    // slashes.
    static QString pathFor(const QString& appId);
    // A file URI that keeps every byte of the path, also of a name that is
    // not UTF-8; and back, nothing for an URI that is no local file.
    static QString uriFor(const QString& path);
    static std::optional<QString> pathOfUri(const QString& uri);
    // What the platform data hands on for coming to the front.
    static LaunchRequest requestFor(const QVariantMap& platformData);

public Q_SLOTS:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);
    // The program offers no actions; asked for one, it still comes forward.
    Q_SCRIPTABLE void ActivateAction(const QString& name, const QVariantList& parameter,
                                     const QVariantMap& platformData);

Q_SIGNALS:
    void requested(const LaunchRequest& request);

private:
    bool fromOurUser();
};
