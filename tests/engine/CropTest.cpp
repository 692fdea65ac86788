// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"
#include "RandomArtwork.h"
#include "TestRunner.h"

#include <limits>
#include <optional>
#include <QColorSpace>
#include <QTest>

namespace {

// Checks cropping in CropEngine on small images and rectangles whose results can be worked out by
// hand. The pixel tests draw a 7x5 picture with pattern, wrap it with bufferOf where a Buffer is
// wanted, cut it and compare size, format and pixels with the source. Some also ask whether the
// result shares the source's pixels, which cacheKey and row addresses reveal. A rectangle that
// does not fit the image has to give an empty optional, not a clipped cut. The last test feeds the
// rectangle found by contentRect into crop.
CropEngine::Buffer bufferOf(const QImage& image)
{
    auto buffer = CropEngine::Buffer::fromImage(image);
    // A precondition on the caller: the image has to be one a Buffer can be made from. Q_ASSERT
    // vanishes in builds without asserts, and the next line would then dereference an empty
    // optional.
    Q_ASSERT(buffer);
    return *buffer;
}

// Every pixel different, so a shifted crop shows.
QImage pattern(QImage::Format format)
{
    // The factors keep each channel within a byte at this size: x * 36 ends at 216, y * 60 at 240,
    // 255 - x * 30 at 75 and 255 - y * 10 at 215. A larger image needs smaller factors.
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 36, y * 60, 255 - x * 30, 255 - y * 10));
    }
    // The 35 colours fit a 256-entry table, and threshold dithering picks the nearest entry
    // without spreading errors to the neighbours, so the indexed picture keeps its distinct
    // pixels.
    QImage result = format == QImage::Format_Indexed8
                        ? image.convertToFormat(format, Qt::ThresholdDither)
                        : image.convertToFormat(format);
    // A tag other than plain sRGB, so that a crop which loses the colour space differs from its
    // source.
    result.setColorSpace(QColorSpace::DisplayP3);
    return result;
}

} // namespace

// Lets the optional travel as a test data column, which Qt stores by metatype. The macro
// specialises a Qt template, so it has to stand at global scope and before the first addColumn
// that uses the type.
Q_DECLARE_METATYPE(std::optional<QRectF>)

class CropTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this slot with the one of the same name without _data and runs that one once a
    // row. The two must be renamed together, and the column names must match the QFETCH names.
    void keptRectGrowsByTheMargin_data()
    {
        QTest::addColumn<std::optional<QRectF>>("artwork");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("margin");
        QTest::addColumn<std::optional<QRectF>>("expected");
        const QSize size(100, 50);
        const std::optional<QRectF> none;
        QTest::newRow("no margin") << std::optional(QRectF(10, 5, 30, 20)) << size << 0
                                   << std::optional(QRectF(10, 5, 30, 20));
        // Each side moves out by 4, so the corner goes from 10,5 to 6,1 and the size grows by
        // twice the margin, from 30x20 to 38x28.
        QTest::newRow("inside") << std::optional(QRectF(10, 5, 30, 20)) << size << 4
                                << std::optional(QRectF(6, 1, 38, 28));
        // The left edge would land on 3 - 5 = -2 and stops at 0, while the right edge still goes
        // to 33 + 5 = 38. Clamping one side does not shift the other.
        QTest::newRow("clamped at the left") << std::optional(QRectF(3, 10, 30, 20)) << size << 5
                                             << std::optional(QRectF(0, 5, 38, 30));
        // The right edge would be 98 + 5 = 103 and the bottom 48 + 5 = 53. They stop at 100 and
        // 50, leaving 25x15 from the corner 75,35.
        QTest::newRow("clamped at the bottom right") << std::optional(QRectF(80, 40, 18, 8)) << size
                                                     << 5 << std::optional(QRectF(75, 35, 25, 15));
        // The right edge is met exactly, 40 + 60 = 100; the other three sides overshoot and are
        // clamped.
        QTest::newRow("reaching every edge") << std::optional(QRectF(10, 5, 30, 20)) << size << 60
                                             << std::optional(QRectF(0, 0, 100, 50));
        // Adding this margin to a coordinate in int arithmetic would overflow, yet the answer
        // still has to be the full canvas.
        QTest::newRow("largest margin")
            << std::optional(QRectF(10, 5, 30, 20)) << size << std::numeric_limits<int>::max()
            << std::optional(QRectF(0, 0, 100, 50));
        // A negative margin counts as 0 and never shrinks the artwork's rectangle.
        QTest::newRow("negative margin") << std::optional(QRectF(10, 5, 30, 20)) << size << -3
                                         << std::optional(QRectF(10, 5, 30, 20));
        // Without artwork there is nothing to grow, so the margin must not produce a rectangle of
        // its own.
        QTest::newRow("no artwork") << none << size << 5 << none;
        QTest::newRow("no artwork, no margin") << none << size << 0 << none;
        QTest::newRow("1x1") << std::optional(QRectF(0, 0, 1, 1)) << QSize(1, 1) << 3
                             << std::optional(QRectF(0, 0, 1, 1));
        QTest::newRow("1x1, no margin") << std::optional(QRectF(0, 0, 1, 1)) << QSize(1, 1) << 0
                                        << std::optional(QRectF(0, 0, 1, 1));
    }

    void keptRectGrowsByTheMargin()
    {
        QFETCH(std::optional<QRectF>, artwork);
        QFETCH(QSize, size);
        QFETCH(int, margin);
        QFETCH(std::optional<QRectF>, expected);
        QCOMPARE(describe(CropEngine::keptRect(artwork, size, margin)), describe(expected));
    }

    void fullSizeIsTheImageItself_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("whole") << QRectF(0, 0, 7, 5);
        // 7.9 and 5.5 are cut down to 7 and 5, which is the full size. Rounding up would ask for
        // 8x6 and leave the image.
        QTest::newRow("fractions truncated") << QRectF(0, 0, 7.9, 5.5);
    }

    void fullSizeIsTheImageItself()
    {
        QFETCH(QRectF, rect);
        const CropEngine::Buffer buffer = bufferOf(pattern(QImage::Format_ARGB32));
        const auto cropped = CropEngine::crop(buffer, rect);
        QVERIFY(cropped);
        // A QImage copied with copy() gets a new cache key, so equal keys show that the image was
        // handed back without duplicating its pixels.
        QCOMPARE(cropped->cacheKey(), buffer.image().cacheKey());
    }

    void subRectKeepsFormat_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("indexed") << QImage::Format_Indexed8;
        QTest::newRow("16-bit") << QImage::Format_RGBA64;
        QTest::newRow("32-bit") << QImage::Format_ARGB32;
        QTest::newRow("grayscale") << QImage::Format_Grayscale8;
    }

    void subRectKeepsFormat()
    {
        QFETCH(QImage::Format, format);
        const QImage source = pattern(format);
        // The cut covers columns 2 to 5 and rows 1 to 3, clear of all four borders, so an offset
        // missed on either axis changes the pixels.
        const auto cropped = CropEngine::crop(bufferOf(source), QRectF(2, 1, 4, 3));
        QVERIFY(cropped);
        QCOMPARE(cropped->size(), QSize(4, 3));
        QCOMPARE(cropped->format(), format);
        QCOMPARE(cropped->colorSpace(), source.colorSpace());
        // Matters for the indexed row, where the same index means another colour under another
        // table.
        QCOMPARE(cropped->colorTable(), source.colorTable());
        // Compared at 16 bits a channel, so the RGBA64 row would also show a loss that 8-bit
        // values hide.
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x)
                QCOMPARE(cropped->pixelColor(x, y).rgba64(),
                         source.pixelColor(x + 2, y + 1).rgba64());
        }
    }

    // The part is a view: its rows start inside the source's own memory and
    // it keeps that memory when the source is dropped. Mono pixels do not
    // start on a byte, so those are copied.
    void partReadsTheSourcePixels_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("view");
        QTest::newRow("rgb32") << QImage::Format_RGB32 << true;
        QTest::newRow("argb32 premultiplied") << QImage::Format_ARGB32_Premultiplied << true;
        QTest::newRow("rgb888") << QImage::Format_RGB888 << true;
        QTest::newRow("rgba64") << QImage::Format_RGBA64 << true;
        QTest::newRow("grayscale") << QImage::Format_Grayscale8 << true;
        QTest::newRow("indexed") << QImage::Format_Indexed8 << true;
        QTest::newRow("mono") << QImage::Format_Mono << false;
        // Qt converts these to their alpha twins writing whole source rows.
        QTest::newRow("rgbx8888") << QImage::Format_RGBX8888 << false;
        QTest::newRow("rgbx64") << QImage::Format_RGBX64 << false;
    }

    void partReadsTheSourcePixels()
    {
        QFETCH(QImage::Format, format);
        QFETCH(bool, view);
        // Held in an optional so the source can be destroyed in mid-test. Mono is converted here
        // with threshold dithering, because pattern passes that flag only for the indexed format.
        auto source = std::make_optional(
            format == QImage::Format_Mono
                ? pattern(QImage::Format_ARGB32).convertToFormat(format, Qt::ThresholdDither)
                : pattern(format));
        // The two resolutions differ, so swapping the axes would show as well as dropping them.
        source->setDotsPerMeterX(3780);
        source->setDotsPerMeterY(2000);
        source->setText(QStringLiteral("Description"), QStringLiteral("kept"));
        // All three are taken before the crop: expected is the reference cut, whole owns separate
        // pixels, and sharing refers to the same pixels as the source.
        const QImage expected = source->copy(3, 1, 4, 3);
        const QImage whole = source->copy();
        const QImage sharing = *source;
        // The address of pixel 3,1: for 24-bit pixels 3 * 24 / 8 = 9 bytes into row 1.
        // constScanLine is needed, since the non-const scanLine would detach the source from
        // sharing and move its pixels.
        const uchar* first = source->constScanLine(1) + 3 * source->depth() / 8;
        auto part = CropEngine::crop(*source, QRectF(3, 1, 4, 3));
        QVERIFY(part);
        // Checked while the source is still alive and before the write below, which detaches the
        // part. It has to be true for the view formats and false for the copied ones.
        QCOMPARE(part->constBits() == first, view);
        source.reset();
        QCOMPARE(*part, expected);
        QCOMPARE(part->format(), expected.format());
        QCOMPARE(part->colorSpace(), expected.colorSpace());
        QCOMPARE(part->dotsPerMeterX(), 3780);
        QCOMPARE(part->dotsPerMeterY(), 2000);
        QCOMPARE(part->text(QStringLiteral("Description")), QStringLiteral("kept"));
        // Writing to the part gives it pixels of its own, as a copy has.
        part->fill(0);
        // If the fill had written through to the shared memory, sharing would have changed while
        // whole, with its own pixels, would not.
        QCOMPARE(sharing, whole);
    }

    void rectOutsideGivesNone_data()
    {
        QTest::addColumn<QRectF>("rect");
        // Starts inside, but 4 + 4 = 8 passes the width of 7. A partial overlap is refused, not
        // trimmed to fit.
        QTest::newRow("past the right edge") << QRectF(4, 0, 4, 5);
        QTest::newRow("above the top") << QRectF(0, -1, 3, 2);
        QTest::newRow("empty") << QRectF(2, 2, 0, 0);
        // 1e30 is beyond the range of int, where a plain conversion from double has no defined
        // result.
        QTest::newRow("far away") << QRectF(1e30, 1e30, 2, 2);
    }

    void rectOutsideGivesNone()
    {
        QFETCH(QRectF, rect);
        QVERIFY(!CropEngine::crop(bufferOf(pattern(QImage::Format_ARGB32)), rect));
    }

    // The image alone, as a cached image is cropped without its buffer.
    void cropsAnImageWithoutBuffer()
    {
        const QImage source = pattern(QImage::Format_ARGB32);
        const auto whole = CropEngine::crop(source, QRectF(0, 0, 7, 5));
        QVERIFY(whole);
        QCOMPARE(whole->cacheKey(), source.cacheKey());
        const auto part = CropEngine::crop(source, QRectF(2, 1, 4, 3));
        QVERIFY(part);
        QCOMPARE(*part, source.copy(2, 1, 4, 3));
        QVERIFY(!CropEngine::crop(source, QRectF(5, 0, 4, 5)));
        // The rectangle matches the null image's 0x0 size, so the shortcut that returns the full
        // image must not accept it.
        QVERIFY(!CropEngine::crop(QImage(), QRectF(0, 0, 0, 0)));
    }

    // A cut placed on a larger canvas: the cut's pixels where the canvas
    // puts them, every other pixel exactly the pad's colour, transparent
    // where the format has alpha; the format kept where it can hold that
    // colour.
    void placesTheCutOnTheCanvas_data()
    {
        // Format and fill go in; written is the format the result must have and padded the exact
        // value of the pixels around the cut.
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QRgb>("fill");
        QTest::addColumn<QImage::Format>("written");
        QTest::addColumn<QRgb>("padded");
        const QRgb colour = 0xFF336699;
        QTest::newRow("alpha") << QImage::Format_ARGB32 << colour << QImage::Format_ARGB32
                               << QRgb(0);
        QTest::newRow("premultiplied alpha") << QImage::Format_RGBA8888_Premultiplied << colour
                                             << QImage::Format_RGBA8888_Premultiplied << QRgb(0);
        QTest::newRow("opaque 32-bit")
            << QImage::Format_RGB32 << colour << QImage::Format_RGB32 << colour;
        QTest::newRow("24-bit") << QImage::Format_RGB888 << colour << QImage::Format_RGB888
                                << colour;
        QTest::newRow("16 bits a channel")
            << QImage::Format_RGBX64 << colour << QImage::Format_RGBX64 << colour;
        QTest::newRow("grey on white") << QImage::Format_Grayscale8 << QRgb(0xFFFFFFFF)
                                       << QImage::Format_Grayscale8 << QRgb(0xFFFFFFFF);
        // 0x33, 0x66 and 0x99 differ, so no single grey level can hold this fill and the result
        // moves to RGB32. The white fill above is itself a grey, so that row keeps its format.
        QTest::newRow("grey on a colour")
            << QImage::Format_Grayscale8 << colour << QImage::Format_RGB32 << colour;
        // The indexed source leaves its table for ARGB32, and the padding is transparent instead
        // of the fill.
        QTest::newRow("indexed") << QImage::Format_Indexed8 << colour << QImage::Format_ARGB32
                                 << QRgb(0);
        QTest::newRow("mono") << QImage::Format_Mono << colour << QImage::Format_RGB32 << colour;
    }

    void placesTheCutOnTheCanvas()
    {
        QFETCH(QImage::Format, format);
        QFETCH(QRgb, fill);
        QFETCH(QImage::Format, written);
        QFETCH(QRgb, padded);
        // Mono is made from the opaque RGB32 picture, in line with its row, which expects an
        // opaque pad and RGB32 output.
        const QImage source = format == QImage::Format_Mono
                                  ? pattern(QImage::Format_RGB32).convertToFormat(format)
                                  : pattern(format);
        const QRect cut(2, 1, 4, 3);
        // The 4x3 cut lands on columns 3 to 6 and rows 1 to 3 of the 9x6 canvas, which leaves
        // padding on all four sides.
        const CropEngine::Canvas canvas{QSize(9, 6), QPoint(3, 1), fill};
        QCOMPARE(CropEngine::padColour(source, fill), padded);
        // With an empty frame list the still image itself is cut, hence the single result expected
        // below.
        const auto frames = CropEngine::cropFrames(source, {}, cut, canvas);
        QVERIFY(frames);
        QCOMPARE(frames->size(), 1);
        const QImage& image = frames->front();
        QCOMPARE(image.size(), canvas.size);
        QCOMPARE(image.format(), written);
        QCOMPARE(image.colorSpace(), source.colorSpace());
        const QRect placed(canvas.at, cut.size());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QPoint at(x, y);
                // Going back from canvas to source takes off the placement and adds the cut's
                // corner: 3,1 becomes 0,0 and then 2,1.
                if (placed.contains(at))
                    QCOMPARE(image.pixelColor(at).rgba64(),
                             source.pixelColor(at - canvas.at + cut.topLeft()).rgba64());
                else
                    QCOMPARE(image.pixel(at), padded);
            }
        }
    }

    // Every frame of an animation is cut and placed alike; a canvas that
    // adds nothing is the plain cut, and one the cut does not fit is none.
    void placesEveryFrame()
    {
        QImage first = pattern(QImage::Format_ARGB32);
        // Mirrored left to right, so the second result can only match if it was cut from its own
        // frame and not from the first.
        QImage second = first.mirrored(true, false);
        const QRect cut(1, 1, 5, 3);
        // The cut is as wide as the canvas and fills rows 1 to 3, so only rows 0 and 4 are
        // padding.
        const CropEngine::Canvas canvas{QSize(5, 5), QPoint(0, 1), 0xFFFFFFFF};
        const auto frames = CropEngine::cropFrames(first, {first, second}, cut, canvas);
        QVERIFY(frames);
        QCOMPARE(frames->size(), 2);
        QCOMPARE(frames->at(1).copy(QRect(canvas.at, cut.size())), second.copy(cut));
        // The canvas asks for white, but ARGB32 has alpha, so the padding is transparent.
        QCOMPARE(frames->at(1).pixel(0, 0), 0u);
        QCOMPARE(frames->at(1).pixel(4, 4), 0u);

        const auto plain =
            CropEngine::cropFrames(first, {}, cut, CropEngine::Canvas{cut.size(), QPoint()});
        QVERIFY(plain);
        QCOMPARE(plain->front(), first.copy(cut));
        // At x = 1 the five columns of the cut would end at 6 on a canvas 5 wide.
        QVERIFY(
            !CropEngine::cropFrames(first, {}, cut, CropEngine::Canvas{QSize(5, 5), QPoint(1, 0)}));
        // Here the canvas is fine and the cut is not: 4 + 5 = 9 passes the image width of 7.
        QVERIFY(!CropEngine::cropFrames(first, {}, QRect(4, 0, 5, 3), canvas));
    }

    // The two operations together, as trimming runs them.
    void cropsToTheContent_data()
    {
        QTest::addColumn<QRect>("artwork");
        QTest::addColumn<bool>("sameImage");
        QTest::newRow("columns 10 to 89") << QRect(10, 0, 80, 50) << false;
        QTest::newRow("touching every edge") << QRect(0, 0, 100, 50) << true;
    }

    void cropsToTheContent()
    {
        QFETCH(QRect, artwork);
        QFETCH(bool, sameImage);
        QImage image(100, 50, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Two opposite corner pixels are enough to fix the bounding box. QRect's right() and
        // bottom() are inclusive, so columns 10 to 89 give a width of 80.
        image.setPixel(artwork.left(), artwork.top(), qRgb(0, 0, 0));
        image.setPixel(artwork.right(), artwork.bottom(), qRgb(0, 0, 0));
        const CropEngine::Buffer buffer = bufferOf(image);
        const auto rect = CropEngine::contentRect(buffer, 25);
        // QCOMPARE leaves the test when it fails, so the rectangle is known to exist before it is
        // dereferenced below.
        QCOMPARE(rect, std::optional<QRectF>(artwork));
        const auto cropped = CropEngine::crop(buffer, *rect);
        QVERIFY(cropped);
        QCOMPARE(cropped->size(), artwork.size());
        // Artwork touching all four edges leaves nothing to trim, and the original image comes
        // back; the narrower case must be a different one.
        QCOMPARE(cropped->cacheKey() == image.cacheKey(), sameImage);
        // The artwork's top left pixel has to end up at the origin of the crop.
        QCOMPARE(cropped->pixel(0, 0), qRgb(0, 0, 0));
    }
};

// The moc include after this line has to stay: a Q_OBJECT class defined in a .cpp file gets its
// meta-object code that way, and that code needs the full class above it.
TRIMLET_TEST(CropTest)
#include "CropTest.moc"
