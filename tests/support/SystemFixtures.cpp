// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemFixtures.h"

#include <QByteArray>
#include <QDir>

namespace SystemFixtures {

bool reachableBy(const QString& path, uid_t user)
{
    const QByteArray name = QFile::encodeName(path);
    return inChild([&name] { return ::access(name.constData(), F_OK) == 0 ? 0 : 1; }, user) == 0;
}

QString tempRootFor(uid_t user)
{
    for (const QString& root : {QDir::tempPath(), QStringLiteral("/tmp")}) {
        if (reachableBy(root, user))
            return root;
    }
    return {};
}

} // namespace SystemFixtures
