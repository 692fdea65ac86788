// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemFixtures.h"

#include <QByteArray>
#include <QDir>

namespace SystemFixtures {

// Lets tests ask and set who may use a path. Reachability is tried in a forked child that has
// switched user, so the test process keeps its own identity; ownership is read through statOf,
// which looks at a link itself rather than at its target.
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

Ownership ownershipOf(const QString& path)
{
    const struct stat st = statOf(path);
    return {st.st_mode & 07777, st.st_uid, st.st_gid};
}

bool setOwnership(const QString& path, mode_t permissions, bool otherOwner)
{
    const QByteArray name = QFile::encodeName(path);
    // The owner changes first, because chown may clear the set-user-ID and set-group-ID bits,
    // which the chmod after it sets again.
    return (!otherOwner || ::chown(name.constData(), kNobody, kNobody) == 0) &&
           ::chmod(name.constData(), permissions) == 0;
}

char* toString(const Ownership& ownership)
{
    return qstrdup(QByteArray("mode 0" + QByteArray::number(ownership.permissions, 8) + ", owner " +
                              QByteArray::number(ownership.owner) + ", group " +
                              QByteArray::number(ownership.group))
                       .constData());
}

} // namespace SystemFixtures
