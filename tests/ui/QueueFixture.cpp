// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueueFixture.h"

// Fills a temporary folder with framed PNGs numbered from 1 and hands them to the model. The item
// count is compared with the one before, so open works on a queue that already holds images.
bool QueueFixture::open(int count, const QString& prefix)
{
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        const QString path = write(prefix + QString::number(i) + QStringLiteral(".png"));
        if (path.isEmpty())
            return false;
        paths << path;
    }
    const qsizetype before = model.items().size();
    return ModelFixtures::open(model, paths) && model.items().size() == before + count;
}

QString QueueFixture::write(const QString& name, QSize size)
{
    // A 40 × 30 image gets 32 × 22 of art at (4, 4).
    return write(name, size, QRect(4, 4, size.width() - 8, size.height() - 8));
}

QString QueueFixture::write(const QString& name, QSize size, QRect art)
{
    const QString path = dir.filePath(name);
    return ModelFixtures::writeFramed(path, size, art) ? path : QString();
}

QList<QUuid> QueueFixture::ids() const
{
    QList<QUuid> ids;
    for (const CropModel::Item& item : model.items())
        ids << item.id;
    return ids;
}
