// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArtworkScan.h"
#include "BorderColour.h"
#include "DustFixtures.h"
#include "engine/CropEngine.h"
#include "TestRunner.h"

#include <QRandomGenerator>
#include <QTest>
#include <vector>

using CropEngine::Background;
using CropEngine::LevelMap;

namespace {

// Which pixels count as artwork, one flag a pixel, row by row.
using Mask = std::vector<bool>;

// Checks how artwork bounds are found when small isolated specks are ignored. The main test draws
// random images from fixed seeds, turns each into a mask of artwork pixels and lets a slow, plain
// flood fill work out the wanted box, which contentRect on a LevelMap must match for each
// tolerance and speck size. Further tests cover maps united from several frames, a shared fixture
// with known boxes, and images that hold nothing but specks. Rectangles are mostly compared as
// text made by describe, so a missing one can be compared too.
Mask artworkOf(const CropEngine::Buffer& buffer, double tolerance, Background background)
{
    // The border colour is worked out once from the full buffer at this tolerance; each pixel is
    // then judged against that one colour.
    const CropEngine::ArtworkScan::Criteria criteria{
        CropEngine::cutoffsFor(tolerance),
        CropEngine::BorderColour::bytesOf(CropEngine::borderColour(buffer, background, tolerance))};
    Mask mask(std::size_t(buffer.width() * buffer.height()));
    // Pixel i starts at byte i * 4, with rows back to back, so i is also y * width + x. The
    // reference below relies on the same numbering.
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = CropEngine::ArtworkScan::isArtwork(buffer.pixels().data() + i * 4, criteria);
    return mask;
}

// The plain way: label every group of artwork pixels (joined side to side
// or corner to corner), take its box, call it a speck when the box fits and
// no pixel of another group lies within n of it, and bound the rest.
std::optional<QRectF> referenceBounds(const Mask& art, int width, int height, int n)
{
    // -1 means not yet in a group. The label doubles as the visited mark, and later it is the
    // index into boxes.
    std::vector<int> label(art.size(), -1);
    std::vector<QRect> boxes;
    for (int start = 0; start < int(art.size()); ++start) {
        if (!art[std::size_t(start)] || label[std::size_t(start)] >= 0)
            continue;
        const int id = int(boxes.size());
        QRect box(start % width, start / width, 1, 1);
        // An explicit stack instead of recursion. The order of visits does not matter, as only the
        // group's box and labels are kept.
        std::vector<int> pending{start};
        label[std::size_t(start)] = id;
        while (!pending.empty()) {
            const int p = pending.back();
            pending.pop_back();
            const int px = p % width;
            const int py = p / width;
            box = box.united(QRect(px, py, 1, 1));
            for (int y = py - 1; y <= py + 1; ++y) {
                for (int x = px - 1; x <= px + 1; ++x) {
                    // The index alone cannot tell that a step left the row: with width 5, x = 5
                    // gives the first pixel of the next row. The range tests therefore come first
                    // in the condition, before q is used as an index.
                    const int q = y * width + x;
                    if (x < 0 || y < 0 || x >= width || y >= height || !art[std::size_t(q)] ||
                        label[std::size_t(q)] >= 0)
                        continue;
                    // Labelled when pushed, not when popped, so that a pixel reached from several
                    // neighbours enters the stack once.
                    label[std::size_t(q)] = id;
                    pending.push_back(q);
                }
            }
        }
        boxes.push_back(box);
    }
    std::vector<bool> speck(boxes.size(), false);
    for (std::size_t id = 0; id < boxes.size(); ++id) {
        const QRect& box = boxes[id];
        // Both sides have to fit. With n = 0 no box does, since a group is at least 1x1, so
        // nothing is ignored.
        if (box.width() > n || box.height() > n)
            continue;
        bool alone = true;
        // Widens the box by n on each side and clips it to the image. For columns 10 to 11 and n =
        // 2 it looks at columns 8 to 13: artwork in column 13 keeps the speck, artwork in column
        // 14 does not.
        const QRect around = box.adjusted(-n, -n, n, n).intersected(QRect(0, 0, width, height));
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                const std::size_t q = std::size_t(y * width + x);
                // Any other group counts here, even one that is itself small, so two small dots
                // close together both stay.
                if (art[q] && label[q] != int(id))
                    alone = false;
            }
        }
        speck[id] = alone;
    }
    QRect bounds;
    for (int i = 0; i < int(art.size()); ++i) {
        // The artwork test has to come first: other pixels still carry label -1, which would index
        // outside speck.
        if (art[std::size_t(i)] && !speck[std::size_t(label[std::size_t(i)])])
            bounds = bounds.united(QRect(i % width, i / width, 1, 1));
    }
    // A default QRect is null and united ignores it, so it is still null only if no pixel was
    // added.
    if (bounds.isNull())
        return std::nullopt;
    return QRectF(bounds);
}

// Turns a rectangle into text such as "1,1 22x27", which QCOMPARE can print for both sides when
// they differ.
QString describe(const std::optional<QRectF>& rect)
{
    if (!rect)
        return QStringLiteral("none");
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect->x())
        .arg(rect->y())
        .arg(rect->width())
        .arg(rect->height());
}

// A small canvas of the background's colour with clusters and single
// pixels of random colour and alpha, so that which pixels are artwork, and
// which groups are specks, changes with the tolerance.
QImage randomImage(QRandomGenerator& random, QRgb canvas)
{
    // The upper bound is exclusive, so the sides run from 1 to 39, and single rows, columns and
    // pixels occur as well.
    const int width = random.bounded(1, 40);
    const int height = random.bounded(1, 40);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(canvas);
    // Shifts a channel by up to 120 either way and clamps it. On a white canvas the draws from 0
    // to 120 all leave 255, so many pixels stay close to the background.
    const auto near = [&](int channel) {
        return std::clamp(channel + random.bounded(-120, 121), 0, 255);
    };
    const auto splash = [&](int x, int y) {
        // About one pixel in three gets a random alpha; the rest are opaque.
        const int alpha = random.bounded(3) == 0 ? random.bounded(256) : 255;
        image.setPixel(x, y,
                       qRgba(near(qRed(canvas)), near(qGreen(canvas)), near(qBlue(canvas)), alpha));
    };
    const int clusters = random.bounded(6);
    for (int c = 0; c < clusters; ++c) {
        const int w = random.bounded(1, 12);
        const int h = random.bounded(1, 12);
        const int left = random.bounded(width);
        const int top = random.bounded(height);
        // A cluster starting near the right or bottom edge is cut off there, which also puts
        // artwork on the border itself.
        for (int y = top; y < std::min(top + h, height); ++y) {
            for (int x = left; x < std::min(left + w, width); ++x) {
                // Leaves out about one pixel in four, so clusters have holes and may break into
                // several groups.
                if (random.bounded(4) != 0)
                    splash(x, y);
            }
        }
    }
    // At most an eighth of the area, up to 190 for 39x39. The + 1 keeps the bound positive for
    // tiny images: 1x1 gives bounded(1), which is 0.
    const int singles = random.bounded(width * height / 8 + 1);
    for (int s = 0; s < singles; ++s)
        splash(random.bounded(width), random.bounded(height));
    return image;
}

} // namespace

class DustTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Against the plain labelling, on random small images in the layouts
    // read in place and converted, for every speck size (0: none ignored),
    // over the backgrounds and tolerances that change which pixels count.
    void matchesReference_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint32>("seed");
        // The seed is part of the row name and the only source of randomness, so a failing row can
        // be run again on its own.
        for (quint32 seed = 1; seed <= 60; ++seed) {
            QTest::addRow("white %u", seed) << 0 << seed;
            QTest::addRow("colour %u", seed) << 1 << seed;
            QTest::addRow("auto %u", seed) << 2 << seed;
        }
    }

    void matchesReference()
    {
        QFETCH(int, kind);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        constexpr QRgb kColour = 0xFF3C78B4;
        // Kinds 1 and 2 share the coloured canvas. Kind 1 names the background, while kind 2
        // leaves it to be found from the image.
        const QRgb canvas = kind == 0 ? 0xFFFFFFFF : kColour;
        const Background background = kind == 0   ? Background::white()
                                      : kind == 1 ? Background::colour(kColour)
                                                  : Background::automatic();
        // The rounds draw from one generator in turn, so a later image depends on all the draws
        // before it. Adding or removing a draw changes the images that follow.
        for (int round = 0; round < 4; ++round) {
            const QImage image = randomImage(random, canvas);
            const auto buffer = CropEngine::Buffer::fromImage(image);
            QVERIFY(buffer);
            // The same picture in three layouts. Their maps are all held to the one reference, so
            // the layout must not alter the outcome.
            const QImage forms[] = {image,
                                    image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                    image.convertToFormat(QImage::Format_RGBA8888_Premultiplied)};
            std::vector<LevelMap> maps;
            for (const QImage& form : forms) {
                const auto map = LevelMap::fromImage(form, background);
                QVERIFY(map);
                maps.push_back(*map);
            }
            // Seven fixed steps and one random value below 100. A tolerance of 0 is left to
            // onlySpecksIsNoArtwork.
            const double tolerances[] = {1.0,  10.0, 25.0,  40.0,
                                         60.0, 85.0, 100.0, random.bounded(100.0)};
            for (const double tolerance : tolerances) {
                // The mask depends on the tolerance but not on the speck size, so one serves the
                // complete loop over n.
                const Mask art = artworkOf(*buffer, tolerance, background);
                // Without specks, exactly the pixel scan's rectangle.
                QCOMPARE(describe(CropEngine::contentRect(maps.front(), tolerance, 0)),
                         describe(CropEngine::contentRect(*buffer, tolerance, background)));
                for (int n = 0; n <= CropEngine::kMaxSpeck; ++n) {
                    const QString wanted =
                        describe(referenceBounds(art, image.width(), image.height(), n));
                    for (const LevelMap& map : maps)
                        QCOMPARE(describe(CropEngine::contentRect(map, tolerance, n)), wanted);
                }
            }
        }
    }

    // An animation's map is judged as the union of its frames' artwork.
    void unitedMapJoinsTheFrames()
    {
        QRandomGenerator random(7);
        for (int round = 0; round < 20; ++round) {
            const QImage first = randomImage(random, 0xFFFFFFFF);
            QImage second = randomImage(random, 0xFFFFFFFF);
            // The copy only gives the second frame the size of the first; the white fill then
            // wipes its pixels and the part shared with a third random image is drawn on top.
            second = second.copy(0, 0, first.width(), first.height());
            second.fill(Qt::white);
            const QImage more = randomImage(random, 0xFFFFFFFF);
            for (int y = 0; y < std::min(more.height(), second.height()); ++y)
                for (int x = 0; x < std::min(more.width(), second.width()); ++x)
                    second.setPixel(x, y, more.pixel(x, y));
            const std::vector<LevelMap> frames{*LevelMap::fromImage(first),
                                               *LevelMap::fromImage(second)};
            const auto united = LevelMap::united(frames);
            QVERIFY(united);
            Mask art = artworkOf(*CropEngine::Buffer::fromImage(first), 25.0, {});
            const Mask other = artworkOf(*CropEngine::Buffer::fromImage(second), 25.0, {});
            // Both masks have the same size, so equal indices are the same pixel. The reference
            // runs on the joined mask: dots from different frames can merge into one group or lie
            // too close to each other to be ignored.
            for (std::size_t i = 0; i < art.size(); ++i)
                art[i] = art[i] || other[i];
            for (int n = 0; n <= CropEngine::kMaxSpeck; ++n)
                QCOMPARE(describe(CropEngine::contentRect(*united, 25.0, n)),
                         describe(referenceBounds(art, first.width(), first.height(), n)));
        }
        const std::vector<LevelMap> sizes{*LevelMap::fromImage(QImage(4, 4, QImage::Format_RGB32)),
                                          *LevelMap::fromImage(QImage(5, 4, QImage::Format_RGB32))};
        // One frame is 4 wide and the other 5, so their pixels do not correspond and no united map
        // may come back.
        QVERIFY(!LevelMap::united(sizes));
    }

    // The fixture every module's test shares: specks of 1 to N pixels go,
    // a dot N + 1 wide and a speck too near the art stay.
    void knownBoxes_data() { DustFixtures::addTable(); }

    void knownBoxes()
    {
        QFETCH(int, speck);
        QFETCH(DustFixtures::Extra, extra);
        const auto map = LevelMap::fromImage(DustFixtures::image(speck, extra));
        QVERIFY(map);
        // One map answers both calls: the speck size belongs to the question and is not fixed when
        // the map is built.
        QCOMPARE(CropEngine::contentRect(*map, 25.0, speck)->toRect(),
                 DustFixtures::expected(speck, extra));
        // With size 0 the specks count as artwork again, so the box is the plain one.
        QCOMPARE(CropEngine::contentRect(*map, 25.0, 0)->toRect(),
                 DustFixtures::plain(speck, extra));
    }

    // Nothing but specks is no artwork; a tolerance of 0 keeps everything.
    void onlySpecksIsNoArtwork()
    {
        QImage image(30, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        // The two dots lie 17 columns and 22 rows apart, far beyond a speck size of 1, so neither
        // keeps the other.
        image.setPixel(3, 3, qRgb(0, 0, 0));
        image.setPixel(20, 25, qRgb(0, 0, 0));
        const auto map = LevelMap::fromImage(image);
        QVERIFY(map);
        QVERIFY(!CropEngine::contentRect(*map, 25.0, 1));
        // Tolerance 0 makes the blank pixels count too, so the box is the full 30x30 even though
        // specks of 1 are to be ignored.
        QCOMPARE(CropEngine::contentRect(*map, 0.0, 1), QRectF(0, 0, 30, 30));
        // Margin 2 with speck size 0: the dots span columns 3 to 20 and rows 3 to 25, which is
        // 18x23, and growing by 2 on each side gives 22x27 from 1,1.
        QCOMPARE(CropEngine::keptRect(*map, 25.0, 2, 0), QRectF(1, 1, 22, 27));
        QVERIFY(!LevelMap::fromImage(QImage()));
    }
};

// As with any Q_OBJECT class in a .cpp file, the moc include that follows must remain below the
// class.
TRIMLET_TEST(DustTest)
#include "DustTest.moc"
