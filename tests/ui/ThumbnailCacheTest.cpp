// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThumbnailCache.h"

#include "TestRunner.h"

#include <QList>
#include <QTest>

namespace {

PackedThumbnail thumbnailOf(int shade)
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(qRgb(shade, 128, 255 - shade));
    return PackedThumbnail::pack(image);
}

} // namespace

class ThumbnailCacheTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A thumbnail asked for again while held is the same image, not a new
    // decode: the delegates' scaled copies are keyed by it.
    void handsOutTheSameImageWhileHeld()
    {
        ThumbnailCache cache(4);
        const PackedThumbnail thumbnail = thumbnailOf(10);
        const QImage first = cache.image(thumbnail);
        QCOMPARE(first, thumbnail.unpack());
        QCOMPARE(cache.image(thumbnail).cacheKey(), first.cacheKey());
        QCOMPARE(cache.image(PackedThumbnail(thumbnail)).cacheKey(), first.cacheKey());
        QVERIFY(cache.image(PackedThumbnail()).isNull());
        QCOMPARE(cache.size(), 1);
    }

    // Past its bound the one shown least recently goes, and only that one.
    void dropsTheLeastRecentlyShown()
    {
        ThumbnailCache cache(3);
        QList<PackedThumbnail> thumbnails;
        QList<qint64> keys;
        for (int i = 0; i < 4; ++i)
            thumbnails << thumbnailOf(i * 40);
        for (int i = 0; i < 3; ++i)
            keys << cache.image(thumbnails[i]).cacheKey();
        cache.image(thumbnails[0]); // shown again: 1 is now the oldest
        cache.image(thumbnails[3]);
        QCOMPARE(cache.size(), 3);
        QCOMPARE(cache.image(thumbnails[0]).cacheKey(), keys[0]);
        QCOMPARE(cache.image(thumbnails[2]).cacheKey(), keys[2]);
        QCOMPARE(cache.size(), 3);
        QVERIFY(cache.image(thumbnails[1]).cacheKey() != keys[1]);
        QCOMPARE(cache.size(), 3);
    }
};

TRIMLET_TEST(ThumbnailCacheTest)
#include "ThumbnailCacheTest.moc"
