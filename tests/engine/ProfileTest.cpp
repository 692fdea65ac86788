// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"
#include "PremultipliedSrgb.h"
#include "RandomArtwork.h"
#include "ReferenceScan.h"
#include "TestRunner.h"
#include "ToleranceLevels.h"

#include <cmath>
#include <limits>
#include <map>
#include <QColorSpace>
#include <QTest>
#include <QTransform>
#include <set>

// Tests that a Profile gives, at a given tolerance, the same rectangle and border colour as a scan
// of the pixels themselves. The helpers make noisy images in many pixel formats and a list of
// tolerances on either side of the points where an answer can change. The test slots then build
// profiles from a buffer, an image, a run of strips or several frames. They compare these with
// each other, with the reference scan or with the engine's scan of the buffer. Images are drawn
// from generators that keep their state between calls, so adding or moving a draw changes the
// images that follow.
Q_DECLARE_METATYPE(CropEngine::Background)

namespace {

using CropEngine::Profile;
namespace Levels = CropEngine::ToleranceLevels;

// Code in this file finds this operator, but QCOMPARE's templates would look for it by argument in
// CropEngine and miss it, so cut-offs are compared inside QVERIFY.
bool operator==(CropEngine::Cutoffs a, CropEngine::Cutoffs b)
{
    return a.alpha == b.alpha && a.white == b.white;
}

// Every tolerance where the answer can change, either side of it, and the
// ones the engine treats apart.
std::vector<double> probes()
{
    // Infinity is both a probe of its own and the direction given to nextafter for a step upwards.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The first five fail the test "tolerance > 0": both zeros, the negatives, and NaN, for which
    // comparisons are false. 150 and infinity lie past the top of the scale, and denorm_min is the
    // smallest double above zero.
    std::vector<double> all{0.0,   -0.0,  -5.0, -kInf,  std::nan(""),
                            100.0, 150.0, kInf, 1e-300, std::numeric_limits<double>::denorm_min(),
                            25.0};
    const auto& starts = Levels::table().starts;
    // Level 0 starts at denorm_min, which is in the list already, and the double right below it is
    // 0.0, also there. So the loop begins at level 1.
    for (std::size_t k = 1; k < starts.size(); ++k) {
        all.push_back(std::nextafter(starts[k], 0.0));
        all.push_back(starts[k]);
        all.push_back(std::nextafter(starts[k], kInf));
    }
    // The first double above 100, where no new level may begin any more.
    all.push_back(std::nextafter(100.0, kInf));
    return all;
}

// How withAlpha rewrites the fourth byte of the pixels. The colour bytes are left as they are, so
// a pixel made clear can still carry colour.
enum class AlphaVariant {
    Opaque, // every alpha byte 255
    Mixed,  // runs of four pixels opaque, clear, or opaque here and there
};

// Takes the pixels by value, so the caller's own stay as they were. The opaque variant draws
// nothing from random and so does not shift later draws; the mixed one does.
Pixels withAlpha(Pixels pixels, AlphaVariant variant, QRandomGenerator& random)
{
    // Sixteen bytes are four pixels. With 6 pixels, 24 bytes, the first run sets bytes 3, 7, 11
    // and 15 and the second, cut short by the min below, bytes 19 and 23.
    for (std::size_t run = 0; run < pixels.size(); run += 16) {
        // One choice holds for the whole run: 0 makes it opaque, 1 clear, and 2 tosses a coin for
        // each pixel, where the losing pixels keep the alpha they had.
        const auto choice = variant == AlphaVariant::Opaque ? 0 : random.bounded(3);
        for (std::size_t k = run + 3; k < std::min(run + 16, pixels.size()); k += 4) {
            if (choice == 0 || (choice == 2 && random.bounded(2) == 0))
                pixels[k] = 255;
            else if (choice == 1)
                pixels[k] = 0;
        }
    }
    return pixels;
}

// Where the profile's rectangle differs from the reference scan's, worded,
// or an empty text. Without a border, white's own reference.
QString firstMismatch(const Profile& profile, const Pixels& pixels, int width, int height,
                      const std::vector<double>& tolerances, std::optional<QRgb> border = {})
{
    // Hides the two overloads, so that the loop below reads the same with and without a border
    // colour.
    const auto reference = [&](double tolerance) {
        return border ? referenceContentRect(pixels, width, height, tolerance, *border)
                      : referenceContentRect(pixels, width, height, tolerance);
    };
    // The reference reads the tolerance only through its cut-offs.
    std::map<std::pair<int, int>, std::optional<QRectF>> expectedFor;
    // The expected rectangle may come from the map, but the profile is asked at every tolerance,
    // because finding the right level for a tolerance is part of what is tested.
    for (const double tolerance : tolerances) {
        std::optional<QRectF> expected;
        // Written as a negation so that NaN lands here too; "tolerance <= 0" would let it through
        // to the cut-offs. These tolerances go to the reference unchanged and are not kept in the
        // map.
        if (!(tolerance > 0)) {
            expected = reference(tolerance);
        } else {
            // A level's start and the double just below the next level's start share one pair of
            // cut-offs, so the slow reference scan runs once for both.
            const CropEngine::Cutoffs c = CropEngine::cutoffsFor(tolerance);
            const auto known = expectedFor.find({c.alpha, c.white});
            expected = known != expectedFor.end()
                           ? known->second
                           : (expectedFor[{c.alpha, c.white}] = reference(tolerance));
        }
        // Both sides are optionals: a profile that finds nothing where the reference finds a
        // rectangle is a mismatch as well.
        const auto actual = CropEngine::contentRect(profile, tolerance);
        if (actual != expected)
            return QStringLiteral("tolerance %1: %2, not %3")
                .arg(tolerance, 0, 'g', 17)
                .arg(describe(actual), describe(expected));
    }
    // A null text counts as empty, which is how the callers recognise a match.
    return {};
}

// The image lies over the given bytes without copying them, so pixels must outlive it and any
// image that still shares its data. A row is exactly width * 4 bytes, with no padding.
QImage rgbaImage(const Pixels& pixels, int width, int height)
{
    return QImage(pixels.data(), width, height, width * 4, QImage::Format_RGBA8888_Premultiplied);
}

// The image must be one the engine can convert: an empty result trips the assertion.
CropEngine::Buffer bufferOf(const QImage& image)
{
    auto buffer = CropEngine::Buffer::fromImage(image);
    Q_ASSERT(buffer);
    return *buffer;
}

// Mostly near-white or near-transparent, now and then anything: rows and
// columns then reach different levels.
std::uint8_t mostlyHigh(QRandomGenerator& random)
{
    // Three separate draws, whose product is far more often small than large.
    const int a = int(random.bounded(256)), b = int(random.bounded(256)),
              c = int(random.bounded(256));
    // The product is scaled back to 0 to 255 and taken from 255. Three draws of 128 give 2097152 /
    // 65025 = 32, so 223; a single 0 gives 255, and three times 255 gives 0. The largest product,
    // 255 cubed, still fits an int.
    return std::uint8_t(255 - a * b * c / (255 * 255));
}

// The format is not premultiplied, so colour and alpha can be drawn independently and a colour may
// be larger than its alpha.
QImage speckled(QRandomGenerator& random, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // About one pixel in four gets a mostly low alpha and the others a mostly high one, so
            // both nearly clear and nearly opaque pixels turn up.
            const int alpha =
                random.bounded(4) == 0 ? 255 - mostlyHigh(random) : mostlyHigh(random);
            line[x] = qRgba(mostlyHigh(random), mostlyHigh(random), mostlyHigh(random), alpha);
        }
    }
    return image;
}

// Premultiplied here: Qt 6.4's own conversion to RGBA64_Premultiplied
// multiplies the alpha by itself too.
QImage deepSpeckled(QRandomGenerator& random, int width, int height, QImage::Format format)
{
    // For the straight format the drawn channels are stored as they are; for the other one they
    // are multiplied by alpha first, because colour above alpha would not be a valid premultiplied
    // pixel.
    const bool premultiplied = format == QImage::Format_RGBA64_Premultiplied;
    QImage image(width, height, format);
    // The high byte follows the usual distribution and the low byte is noise, as in 0xF0 and 0x12
    // giving 0xF012. Values that are not just widened bytes make the rounding down to 8 bits
    // matter.
    const auto channel = [&] { return quint16(mostlyHigh(random) << 8 | random.bounded(256)); };
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgba64 colour = qRgba64(channel(), channel(), channel(), channel());
            line[x] = premultiplied ? colour.premultiplied() : colour;
        }
    }
    return image;
}

QImage indexedSpeckled(QRandomGenerator& random, int width, int height)
{
    QImage image(width, height, QImage::Format_Indexed8);
    // All 256 entries are filled, so that whatever byte is drawn as a pixel below is a valid
    // index. The entries have alpha of their own, which makes the image translucent through its
    // table alone.
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(
            qRgba(mostlyHigh(random), mostlyHigh(random), mostlyHigh(random), mostlyHigh(random)));
    image.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar(random.bounded(256));
    }
    return image;
}

QImage greySpeckled(QRandomGenerator& random, int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        // Runs over the whole stride, padding included: 37 Grayscale8 pixels occupy 40 bytes. In
        // Grayscale16 the odd byte is the high one on a little-endian machine, so it gets the
        // mostly high value and the even byte gets noise.
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i)
            line[i] = format == QImage::Format_Grayscale8 || i % 2 == 1
                          ? mostlyHigh(random)
                          : uchar(random.bounded(256));
    }
    return image;
}

QImage monoSpeckled(QRandomGenerator& random, int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    // Index 0 is a nearly white, faint colour and index 1 a strong blue. With one pixel in nine
    // set to 1 below, the blue stands out as artwork against the rest.
    image.setColorTable({qRgba(250, 250, 250, 40), qRgba(20, 60, 200, 230)});
    // setPixel takes an index here and puts the bit where the format wants it, so the same loop
    // serves Mono and MonoLSB.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.bounded(9) == 0 ? 1 : 0);
    }
    return image;
}

// RGB32 as a decoder may leave it, with its unused byte not 0xFF.
QImage withStrayFourthBytes(const QImage& source, QRandomGenerator& random)
{
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // scanLine detaches the image, so source keeps its bytes even if it was RGB32 already and
        // the conversion only shared them.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = (line[x] & 0xFFFFFF) | random.bounded(256) << 24;
    }
    return image;
}

// Setting the space only relabels the pixels: their numbers stay and now mean other colours, so a
// reader has to convert them to reach sRGB. The caller's image keeps its own space.
QImage inSpace(QImage image, const QColorSpace& space)
{
    image.setColorSpace(space);
    return image;
}

// Goes through the profile's bytes and back, so the space is one parsed from ICC data, as it would
// be from a file, and not one set up by name.
QColorSpace adobeFromIcc()
{
    return QColorSpace::fromIccProfile(QColorSpace(QColorSpace::AdobeRgb).iccProfile());
}

// A frame over a noisy grey border that the corners may or may not agree
// on: white patches that only white counts as empty, dark specks, and the
// corners spread apart by spread in red, the last one with cornerAlpha.
QImage greyBordered(QRandomGenerator& random, int spread, int cornerAlpha)
{
    constexpr int kWidth = 40;
    constexpr int kHeight = 30;
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // From -4 to 4, and the same for the three channels, so the border varies in lightness
            // but keeps its tint.
            const int noise = int(random.bounded(9)) - 4;
            image.setPixel(x, y, qRgb(150 + noise, 160 + noise, 170 + noise));
        }
    }
    // The patch always fits: its left edge is at most 29 and it is 6 wide, so it ends by column 34
    // of 40; its top is at most 19 and it is 5 high, so it ends by row 23 of 30.
    const QRect white(int(random.bounded(30)), int(random.bounded(20)), 6, 5);
    for (int y = white.top(); y <= white.bottom(); ++y) {
        // Only green varies, from 236 to 255, so the patch is white to some tolerances and
        // slightly tinted to stricter ones.
        for (int x = white.left(); x <= white.right(); ++x)
            image.setPixel(x, y, qRgb(255, 255 - int(random.bounded(20)), 255));
    }
    // The two specks may fall on the same pixel, on the patch or on a corner.
    for (int n = 0; n < 2; ++n)
        image.setPixel(int(random.bounded(kWidth)), int(random.bounded(kHeight)), qRgb(20, 30, 40));
    // The corners are set last, so that neither patch nor speck can change them. The top two lie
    // exactly spread apart in red: 115 gives 150 - 57 = 93 and 150 + 58 = 208. The bottom two stay
    // at 150, between them. A spread above 210 would push red past 255.
    image.setPixel(0, 0, qRgb(150 - spread / 2, 160, 170));
    image.setPixel(kWidth - 1, 0, qRgb(150 + (spread + 1) / 2, 160, 170));
    image.setPixel(0, kHeight - 1, qRgb(150, 160, 170));
    image.setPixel(kWidth - 1, kHeight - 1, qRgba(150, 160, 170, cornerAlpha));
    return image;
}

// The union of the frames' rectangles at a tolerance, none where none has one.
std::optional<QRectF> unionOf(const std::vector<Profile>& frames, double tolerance)
{
    std::optional<QRectF> all;
    for (const Profile& frame : frames) {
        // A frame without artwork adds nothing. Keeping the union optional tells "no frame had
        // any" from a rectangle of no size, which is an answer of its own.
        if (const auto rect = CropEngine::contentRect(frame, tolerance))
            all = all ? all->united(*rect) : *rect;
    }
    return all;
}

// QByteArray copies the bytes, so the result does not depend on the buffer living on.
QByteArray bytesOf(const CropEngine::Buffer& buffer)
{
    return QByteArray(reinterpret_cast<const char*>(buffer.pixels().data()),
                      qsizetype(buffer.pixels().size()));
}

// The images a strip reader meets, each under the three kinds of
// background: speckles, and a grey border whose corners agree, so that Auto
// takes their colour from some tolerance on.
void addStripImageTable()
{
    // The column names and types must match the QFETCH lines of both tests that use this table.
    QTest::addColumn<QImage>("image");
    QTest::addColumn<CropEngine::Background>("background");
    QRandomGenerator random(17);
    // The initialisers run from first to last on one generator, so swapping the entries would
    // change both images.
    const struct
    {
        const char* name;
        QImage image;
    } images[] = {{"speckled", speckled(random, 37, 45)},
                  {"grey border", greyBordered(random, 20, 255)}};
    const struct
    {
        const char* name;
        CropEngine::Background background;
    } backgrounds[] = {{"white", CropEngine::Background::white()},
                       {"auto", CropEngine::Background::automatic()},
                       {"colour", CropEngine::Background::colour(qRgb(150, 160, 170))}};
    // RGB32 drops the alpha, Grayscale8 keeps a single channel and ARGB32 leaves the drawn pixels
    // as they are, so the three take different ways through the reader.
    const struct
    {
        const char* name;
        QImage::Format format;
    } formats[] = {{"RGB32", QImage::Format_RGB32},
                   {"Grayscale8", QImage::Format_Grayscale8},
                   {"ARGB32", QImage::Format_ARGB32}};
    for (const auto& image : images) {
        for (const auto& format : formats) {
            // Converted once and shared by the three backgrounds, so their rows differ in nothing
            // but the background.
            const QImage converted = image.image.convertToFormat(format.format);
            for (const auto& background : backgrounds)
                QTest::addRow("%s %s, %s", image.name, format.name, background.name)
                    << converted << background.background;
        }
        // One more row for each image, 20 in all, where the corner colours have to be converted
        // before Auto can compare them.
        QTest::addRow("%s RGB32 in Display P3, auto", image.name)
            << inSpace(image.image.convertToFormat(QImage::Format_RGB32), QColorSpace::DisplayP3)
            << CropEngine::Background::automatic();
    }
}

// As the file readers turn a decoded image upright.
QImage turned(const QImage& image, QImageIOHandler::Transformations turn)
{
    // The value is made of three flags: Rotate270 is mirror, flip and Rotate90 together, a half
    // turn and then a quarter turn. Mirroring has to come before the rotation, since after a
    // quarter turn it would act on the other axis.
    QImage result = image.mirrored(turn & QImageIOHandler::TransformationMirror,
                                   turn & QImageIOHandler::TransformationFlip);
    if (turn & QImageIOHandler::TransformationRotate90)
        result = result.transformed(QTransform().rotate(90));
    // Which a quarter turn drops.
    result.setColorSpace(image.colorSpace());
    return result;
}

// Gives the builder the first and the last row up front, because Auto needs the four corners
// before any strip is judged. In an image of one row both are the same row.
CropEngine::ProfileBuilder builderFor(const QImage& image, CropEngine::Background background)
{
    return CropEngine::ProfileBuilder(
        image.size(), background, CropEngine::PremultipliedSrgb::rowsOf(image, 0, 1),
        CropEngine::PremultipliedSrgb::rowsOf(image, image.height() - 1, 1));
}

} // namespace

class ProfileTest : public QObject
{
    Q_OBJECT

    // The profile of pixels (white's without a border) equals the reference
    // scan at every tolerance, from the buffer and read in place in each
    // layout that allows it (two of them with the colour bytes reversed) and
    // in strips. Compared with QVERIFY inside, so false after a failure.
    bool matchesInEveryLayout(RandomImageRow& row, const Pixels& pixels, std::optional<QRgb> border,
                              const std::vector<double>& tolerances)
    {
        // Taken from row, which also lends its generator: the mixed variant below draws from it,
        // so each call changes what the next image of the row will be.
        const int width = row.width;
        const int height = row.height;
        const auto background =
            border ? CropEngine::Background::colour(*border) : CropEngine::Background::white();
        // QVERIFY and QCOMPARE leave the enclosing function with a plain return, which a function
        // returning bool does not allow. They stand in a lambda without a result, and the outcome
        // is read from QTest afterwards.
        [&] {
            // The scan takes opaque and clear stretches apart from the rest.
            const Pixels opaque = withAlpha(pixels, AlphaVariant::Opaque, row.random);
            // The opaque bytes are kept in a variable of their own because they are compared once
            // more after the loop, with the RGB32 image.
            for (const Pixels& variant :
                 {pixels, opaque, withAlpha(pixels, AlphaVariant::Mixed, row.random)}) {
                // Lies over variant, which lives as long as this pass of the loop.
                const QImage image = rgbaImage(variant, width, height);
                // Made from the whole converted buffer; the other layouts are measured against it.
                const Profile profile = Profile::fromBuffer(bufferOf(image), background);
                const auto stripped = Profile::fromImage(image, background);
                QVERIFY(stripped);
                QVERIFY(*stripped == profile);
                QCOMPARE(profile.width(), width);
                QCOMPARE(profile.height(), height);
                // The same pixels in another byte order, which must not change the profile.
                const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                QVERIFY(Profile::fromImage(argb, background) == profile);
                // RGB888 has no room for alpha, so its profile can differ from the variant's. It
                // is compared with the one from its own buffer.
                const QImage rgb888 = image.convertToFormat(QImage::Format_RGB888);
                QVERIFY(Profile::fromImage(rgb888, background) ==
                        Profile::fromBuffer(bufferOf(rgb888), background));
                // The comparisons above only show that the ways of reading agree; this one shows
                // that what they agree on is right.
                const QString mismatch =
                    firstMismatch(profile, variant, width, height, tolerances, border);
                QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
            }
            // RGB32 is read in place, its fourth byte ignored as the conversion
            // does, its colour bytes blue, green, red.
            const QImage rgb32(pixels.data(), width, height, width * 4, QImage::Format_RGB32);
            const auto fromRgb32 = Profile::fromImage(rgb32, background);
            QVERIFY(fromRgb32);
            QVERIFY(*fromRgb32 == Profile::fromBuffer(bufferOf(rgb32), background));
            if (!border) {
                // White reads no byte order.
                QVERIFY(*fromRgb32 ==
                        Profile::fromBuffer(bufferOf(rgbaImage(opaque, width, height))));
            }
        }();
        // The callers wrap this in QVERIFY and stop at the first false, so an earlier failure
        // cannot be mistaken for one of this call.
        return !QTest::currentTestFailed();
    }

private Q_SLOTS:
    // Each level starts exactly where its cut-offs begin, and the per-byte
    // counts mark the levels at which a byte passes.
    void levelsAreTheDistinctCutoffs()
    {
        const Levels::Table& table = Levels::table();
        const auto& starts = table.starts;
        // The two lists run in parallel: starts[k] is the smallest tolerance that has cutoffs[k].
        QCOMPARE(starts.size(), table.cutoffs.size());
        QCOMPARE(starts.front(), std::numeric_limits<double>::denorm_min());
        QVERIFY(table.cutoffs.back() == CropEngine::cutoffsFor(100));
        QVERIFY(table.cutoffs.front() == CropEngine::cutoffsFor(starts.front()));
        // Checks each boundary from both sides: the start itself has the new cut-offs and the
        // double right below it still has the old ones. As neighbours must also differ, no level
        // is superfluous and none begins late.
        for (std::size_t k = 1; k < starts.size(); ++k) {
            QVERIFY(starts[k - 1] < starts[k]);
            QVERIFY(starts[k] <= 100);
            QVERIFY(CropEngine::cutoffsFor(starts[k]) == table.cutoffs[k]);
            QVERIFY(CropEngine::cutoffsFor(std::nextafter(starts[k], 0.0)) == table.cutoffs[k - 1]);
            QVERIFY(!(table.cutoffs[k] == table.cutoffs[k - 1]));
            QCOMPARE(Levels::levelFor(starts[k]), k);
            QCOMPARE(Levels::levelFor(std::nextafter(starts[k], 0.0)), k - 1);
        }
        // Tolerances past 100 stay on the last level.
        QCOMPARE(Levels::levelFor(150), starts.size() - 1);
        for (int byte = 0; byte < 256; ++byte) {
            // A count is the number of levels, from level 0 up, at which the byte passes: with a
            // count of 5 it passes at levels 0 to 4 and at none after. Checking all levels also
            // proves that the passing ones form one unbroken run from the start.
            for (std::size_t k = 0; k < starts.size(); ++k) {
                QCOMPARE(k<table.alphaCount[byte], byte> table.cutoffs[k].alpha);
                QCOMPARE(k < table.colourCount[byte], byte < table.cutoffs[k].white);
            }
        }
    }

    void matchesReference_data() { addRandomImageTable(); }

    void matchesReference()
    {
        RandomImageRow row = fetchRandomImageRow();
        const auto& starts = Levels::table().starts;
        const std::vector<double> tolerances = probes();
        // One image drawn with the cut-offs of 25 and two with those of levels picked at random.
        // Each is then checked at all the probes, not just at the tolerance it was drawn for.
        for (const double near : {25.0, starts[row.random.bounded(int(starts.size()))],
                                  starts[row.random.bounded(int(starts.size()))]}) {
            const Pixels pixels = row.next(CropEngine::cutoffsFor(near));
            QVERIFY(matchesInEveryLayout(row, pixels, {}, tolerances));
        }
    }

    // Around other border colours.
    void colourMatchesReference_data() { addRandomImageTable(); }

    void colourMatchesReference()
    {
        RandomImageRow row = fetchRandomImageRow();
        const auto& starts = Levels::table().starts;
        const std::vector<double> tolerances = probes();
        // A neutral grey, a colour whose three channels differ, so that swapped bytes would show,
        // and black, the far end from white.
        for (const QRgb border : {qRgb(128, 128, 128), qRgb(10, 200, 250), qRgb(0, 0, 0)}) {
            const double near = starts[row.random.bounded(int(starts.size()))];
            // The border as bytes in the order of the pixels, red first, for the generator of the
            // image. The checks below take it as a QRgb, which packs the channels differently.
            const Rgba bytes{std::uint8_t(qRed(border)), std::uint8_t(qGreen(border)),
                             std::uint8_t(qBlue(border)), 255};
            const Pixels pixels = row.next(CropEngine::cutoffsFor(near), bytes);
            QVERIFY(matchesInEveryLayout(row, pixels, border, tolerances));
        }
    }

    // A colour given as white is white.
    void whiteColourIsWhite_data() { addRandomImageTable(); }

    void whiteColourIsWhite()
    {
        RandomImageRow row = fetchRandomImageRow();
        const Pixels pixels = row.next(CropEngine::cutoffsFor(25));
        const QImage image = rgbaImage(pixels, row.width, row.height);
        // 0xFFFFFF has no alpha bits set, unlike qRgb(255, 255, 255), and must still be taken as
        // white.
        QVERIFY(Profile::fromImage(image, CropEngine::Background::colour(0xFFFFFF)) ==
                Profile::fromImage(image));
    }

    // Auto's colour moves with the tolerance; the profile follows it as the
    // pixel scan does, at every tolerance where either can change.
    void automaticMatchesThePixelScan_data()
    {
        QTest::addColumn<int>("spread");
        QTest::addColumn<int>("cornerAlpha");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("corners alike") << 0 << 255 << 1u;
        QTest::newRow("corners 1 apart") << 1 << 255 << 2u;
        QTest::newRow("corners 20 apart") << 20 << 255 << 3u;
        // This row and the next lie on either side of the limit: corners 115 apart agree at some
        // tolerance and so give two colours, while those 116 apart agree at none and leave a
        // single one.
        QTest::newRow("corners 115 apart") << 115 << 255 << 4u;
        QTest::newRow("corners never alike") << 116 << 255 << 5u;
        QTest::newRow("a clear corner") << 0 << 0 << 6u;
    }

    void automaticMatchesThePixelScan()
    {
        QFETCH(int, spread);
        QFETCH(int, cornerAlpha);
        QFETCH(quint32, seed);
        // Each data row seeds its own generator, so a row gives the same draws when it is run
        // alone.
        QRandomGenerator random(seed);
        const auto automatic = CropEngine::Background::automatic();
        const QImage argb = greyBordered(random, spread, cornerAlpha);
        // In sRGB the corners keep their spread; in Display P3 the profile
        // must still follow whatever the conversion makes of them.
        const struct
        {
            QImage image;
            bool srgb;
        } forms[] = {{argb, true},
                     {argb.convertToFormat(QImage::Format_ARGB32_Premultiplied), true},
                     {inSpace(argb, QColorSpace::DisplayP3), false}};
        for (const auto& form : forms) {
            const CropEngine::Buffer buffer = bufferOf(form.image);
            const auto profile = Profile::fromImage(form.image, automatic);
            QVERIFY(profile);
            QVERIFY(*profile == Profile::fromBuffer(buffer, automatic));
            // Gathers the distinct colours over all probes, which shows whether Auto changed its
            // colour at all, something the comparisons one by one would not reveal.
            std::set<QRgb> colours;
            for (const double tolerance : probes()) {
                // The colour is worked out from the buffer's pixels for this one tolerance, while
                // the profile has to know it without them.
                const QRgb colour = CropEngine::borderColour(buffer, automatic, tolerance);
                colours.insert(colour);
                QCOMPARE(profile->borderColour(tolerance), colour);
                QCOMPARE(describe(CropEngine::contentRect(*profile, tolerance)),
                         describe(CropEngine::contentRect(buffer, tolerance, automatic)));
            }
            // Corners that agree at some tolerance but not all take white first.
            const bool switches = spread > 0 && spread <= 115 && cornerAlpha == 255;
            if (form.srgb)
                QCOMPARE(colours.size(), switches ? 2u : 1u);
        }
    }

    // A column whose darkest opaque pixel is read four at a time in one row
    // and whose lighter opaque pixel is read alone, beside a translucent one,
    // in the next.
    void opaqueColumnReadBothWays()
    {
        // Nine pixels are two groups of four and one left over.
        constexpr int kWidth = 9;
        constexpr int kHeight = 3;
        Pixels pixels(kWidth * kHeight * 4, 255);
        const auto put = [&](int x, int y, Rgba rgba) {
            std::copy(rgba.begin(), rgba.end(), pixels.begin() + (y * kWidth + x) * 4);
        };
        // The darkest channel of column 1 is the 0x20 here. The row is opaque throughout, so its
        // groups can be read whole.
        put(1, 0, {0x20, 0x80, 0x80, 255});
        // Colour 0x40 under alpha 0x80 is a valid premultiplied pixel. It keeps the first four
        // pixels of row 1 from being all opaque, which is what forces them to be read one by one.
        put(0, 1, {0x40, 0x40, 0x40, 0x80});
        // Much lighter than the 0x20 above it, so the column's level must still come from row 0.
        // If the single reading replaced the earlier result instead of joining it, the rectangle
        // would lose this column too soon.
        put(1, 1, {0xF0, 0xF0, 0xF0, 255});
        const auto profile = Profile::fromImage(rgbaImage(pixels, kWidth, kHeight));
        QVERIFY(profile);
        const QString mismatch = firstMismatch(*profile, pixels, kWidth, kHeight, probes());
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void emptyProfile()
    {
        // Two different answers: with a tolerance above zero there is no artwork and so no
        // rectangle, while at zero there is a rectangle, of size 0 by 0.
        const Profile empty;
        QCOMPARE(empty.width(), 0);
        QCOMPARE(empty.height(), 0);
        QCOMPARE(describe(CropEngine::contentRect(empty, 25)), QStringLiteral("none"));
        QCOMPARE(describe(CropEngine::contentRect(empty, 0)), QStringLiteral("0,0 0x0"));
    }

    // An animation's profile: at every tolerance the union of its frames'
    // rectangles, none where no frame has artwork.
    void unitedProfileGivesTheUnionOfRectangles()
    {
        QRandomGenerator random(7);
        std::vector<Profile> frames;
        // The first two pieces lie at opposite corners and together span columns 3 to 35 and rows
        // 2 to 23. The third lies inside that span, so it shapes the union only at tolerances
        // where another piece has shrunk or vanished.
        for (const QRect art : {QRect(3, 20, 5, 4), QRect(30, 2, 6, 9), QRect(12, 11, 2, 2)}) {
            QImage frame(40, 30, QImage::Format_ARGB32);
            // A new QImage holds undefined bytes, so the part around the artwork must be cleared
            // first.
            frame.fill(Qt::transparent);
            const QImage speck = speckled(random, art.width(), art.height());
            for (int y = 0; y < art.height(); ++y) {
                for (int x = 0; x < art.width(); ++x)
                    frame.setPixel(art.left() + x, art.top() + y, speck.pixel(x, y));
            }
            frames.push_back(*Profile::fromImage(frame));
        }
        const auto united = Profile::united(frames);
        QVERIFY(united);
        QCOMPARE(united->width(), 40);
        for (const double tolerance : probes()) {
            QCOMPARE(describe(CropEngine::contentRect(*united, tolerance)),
                     describe(unionOf(frames, tolerance)));
        }
        // A single frame comes back unchanged.
        QCOMPARE(Profile::united(std::span(frames).first(1)), frames.front());
    }

    // Frames whose corners agree from different tolerances on: each frame is
    // judged by its own colour at every tolerance.
    void unitedAutomaticProfiles()
    {
        QRandomGenerator random(3);
        const auto automatic = CropEngine::Background::automatic();
        std::vector<Profile> frames;
        // The corners spread by 0 agree at once, those by 10 and 60 from higher tolerances on, and
        // those by 200 at none, so at many tolerances the frames are judged by different colours.
        for (const int spread : {10, 0, 60, 200})
            frames.push_back(*Profile::fromImage(greyBordered(random, spread, 255), automatic));
        const auto united = Profile::united(frames);
        QVERIFY(united);
        for (const double tolerance : probes()) {
            QCOMPARE(describe(CropEngine::contentRect(*united, tolerance)),
                     describe(unionOf(frames, tolerance)));
            // The united profile can name only one colour and gives the first frame's, although
            // the rectangles come from each frame's own.
            QCOMPARE(united->borderColour(tolerance), frames.front().borderColour(tolerance));
        }
    }

    void unitedProfileNeedsFramesOfOneSize()
    {
        // No frames at all give no profile, not an empty one.
        QVERIFY(!Profile::united({}));
        const auto white = [](int width, int height) {
            QImage image(width, height, QImage::Format_RGB32);
            image.fill(Qt::white);
            return *Profile::fromImage(image);
        };
        // 4 by 3 and 3 by 4 have the same number of pixels, so comparing areas would not tell them
        // apart.
        const std::vector<Profile> sizes{white(4, 3), white(3, 4)};
        QVERIFY(!Profile::united(sizes));
    }

    // The strips lie over the decoded image's own rows.
    void stripsWrapTheImage_data()
    {
        QTest::addColumn<QImage>("image");
        QRandomGenerator random(11);
        // Twenty rows leave room on both sides of the five taken from row 3, so a strip that began
        // at the top or ran to the end would be noticed.
        QTest::newRow("32-bit") << speckled(random, 9, 20);
        QTest::newRow("indexed in P3")
            << inSpace(indexedSpeckled(random, 9, 20), QColorSpace::DisplayP3);
        QTest::newRow("mono") << monoSpeckled(random, 9, 20, QImage::Format_Mono);
    }

    void stripsWrapTheImage()
    {
        QFETCH(QImage, image);
        const QImage rows = CropEngine::PremultipliedSrgb::rowsOf(image, 3, 5);
        // Equal addresses prove that nothing was copied. The const accessors matter: bits() and
        // scanLine() would detach the image and move its data.
        QCOMPARE(rows.constBits(), image.constScanLine(3));
        QCOMPARE(rows.size(), QSize(image.width(), 5));
        // Format, colour table and colour space have to come along, or the same bytes would be
        // read as other colours.
        QCOMPARE(rows.format(), image.format());
        QCOMPARE(rows.colorTable(), image.colorTable());
        QCOMPARE(rows.colorSpace(), image.colorSpace());
    }

    void stripsMatchTheBuffer_data()
    {
        QTest::addColumn<QImage>("image");
        QRandomGenerator random(5);
        const QColorSpace p3(QColorSpace::DisplayP3);
        // Chosen around the 16-row strips used below: a single row, one row short of a strip,
        // exactly one, one row over, and 45 rows, which are two strips and 13 rows more.
        for (const int height : {1, 15, 16, 17, 45}) {
            // Not a multiple of 4 or 8, so each line ends in a lone pixel after the groups of
            // four, and the mono formats end inside a byte.
            const int width = 37;
            const auto row = [&](const char* name, const QImage& image) {
                QTest::addRow("%s, %d rows", name, height) << image;
            };
            // Shared by several of the rows below, so these differ in format and colour space, not
            // in what was drawn.
            const QImage argb = speckled(random, width, height);
            row("ARGB32 with partial alpha", argb);
            row("ARGB32 in Display P3", inSpace(argb, p3));
            row("ARGB32 in Adobe RGB from ICC", inSpace(argb, adobeFromIcc()));
            row("premultiplied ARGB32 in ProPhoto",
                inSpace(argb.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                        QColorSpace::ProPhotoRgb));
            row("premultiplied ARGB32", argb.convertToFormat(QImage::Format_ARGB32_Premultiplied));
            row("RGB32", argb.convertToFormat(QImage::Format_RGB32));
            row("RGB32 marked sRGB",
                inSpace(argb.convertToFormat(QImage::Format_RGB32), QColorSpace::SRgb));
            row("RGB32 with stray fourth bytes", withStrayFourthBytes(argb, random));
            row("RGB32 in Display P3", inSpace(argb.convertToFormat(QImage::Format_RGB32), p3));
            row("RGB888", argb.convertToFormat(QImage::Format_RGB888));
            row("RGBA8888 premultiplied",
                argb.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
            row("indexed with alpha", indexedSpeckled(random, width, height));
            row("indexed with alpha in Display P3",
                inSpace(indexedSpeckled(random, width, height), p3));
            // Used as it is, relabelled as Adobe RGB, and converted to A2RGB30 further down.
            const QImage deep = deepSpeckled(random, width, height, QImage::Format_RGBA64);
            row("RGBA64", deep);
            row("RGBA64 in Adobe RGB", inSpace(deep, QColorSpace::AdobeRgb));
            row("premultiplied RGBA64 in Display P3",
                inSpace(deepSpeckled(random, width, height, QImage::Format_RGBA64_Premultiplied),
                        p3));
            row("A2RGB30 premultiplied",
                deep.convertToFormat(QImage::Format_A2RGB30_Premultiplied));
            row("Grayscale8", greySpeckled(random, width, height, QImage::Format_Grayscale8));
            row("Grayscale16", greySpeckled(random, width, height, QImage::Format_Grayscale16));
            row("Grayscale8 in Display P3",
                inSpace(greySpeckled(random, width, height, QImage::Format_Grayscale8), p3));
            row("mono", monoSpeckled(random, width, height, QImage::Format_Mono));
            row("mono LSB", monoSpeckled(random, width, height, QImage::Format_MonoLSB));
        }
        // Wide enough that the whole-image conversion is split over threads.
        QTest::newRow("wide, in Display P3") << inSpace(speckled(random, 1500, 70), p3);
    }

    void stripsMatchTheBuffer()
    {
        QFETCH(QImage, image);
        // The whole image converted at once is what the joined strips must reproduce byte for
        // byte.
        const CropEngine::Buffer buffer = bufferOf(image);
        for (const int stripRows : {1, 7, 16}) {
            QByteArray joined;
            // Each strip arrives with 4 bytes a pixel, whatever the source format was, so its rows
            // can simply be joined.
            const bool read = CropEngine::PremultipliedSrgb::forEachStrip(
                image, stripRows, [&](const QImage& strip, int top) {
                    // The rows joined so far must equal the strip's top, so strips come in order,
                    // without gaps or overlaps: at 37 pixels a row takes 148 bytes, and after one
                    // strip of 7 rows 1036 / 148 = 7. A failure here leaves only the lambda, but
                    // still marks the test as failed.
                    QCOMPARE(top, joined.size() / (image.width() * 4));
                    for (int y = 0; y < strip.height(); ++y)
                        joined.append(reinterpret_cast<const char*>(strip.constScanLine(y)),
                                      image.width() * 4);
                });
            QVERIFY(read);
            // Compared first, so that missing rows are reported as a size and not just as
            // different bytes.
            QCOMPARE(joined.size(), bytesOf(buffer).size());
            QVERIFY2(joined == bytesOf(buffer),
                     qPrintable(QStringLiteral("%1-row strips").arg(stripRows)));
        }

        const auto stripped = Profile::fromImage(image);
        QVERIFY(stripped);
        const Profile whole = Profile::fromBuffer(buffer);
        // Rows and columns are compared apart, so a failure tells which of the two went wrong.
        QVERIFY(stripped->rowLevels() == whole.rowLevels());
        QVERIFY(stripped->columnLevels() == whole.columnLevels());
        // And the rectangles the pixels give, so a profile that lost levels shows.
        const auto& starts = Levels::table().starts;
        // One tolerance for each level is enough here; the doubles on either side of the starts
        // are covered by the tests that use probes().
        for (const double tolerance : starts) {
            QCOMPARE(describe(CropEngine::contentRect(*stripped, tolerance)),
                     describe(CropEngine::contentRect(buffer, tolerance)));
        }
        // Another colour, and the corners', read the same way.
        for (const auto background : {CropEngine::Background::colour(qRgb(200, 220, 240)),
                                      CropEngine::Background::automatic()}) {
            const auto coloured = Profile::fromImage(image, background);
            QVERIFY(coloured);
            QVERIFY(*coloured == Profile::fromBuffer(buffer, background));
            for (const double tolerance : starts) {
                QCOMPARE(describe(CropEngine::contentRect(*coloured, tolerance)),
                         describe(CropEngine::contentRect(buffer, tolerance, background)));
            }
        }
    }

    // Strips of any height, the last one short, make the profile the whole
    // image makes, the reference scan's.
    void builderMatchesTheWholeImage_data() { addStripImageTable(); }

    void builderMatchesTheWholeImage()
    {
        QFETCH(QImage, image);
        QFETCH(CropEngine::Background, background);
        // The expectation comes from the converted buffer, not from strips, so an error in reading
        // strips cannot hide on both sides.
        const Profile whole = Profile::fromBuffer(bufferOf(image), background);
        const auto fromImage = Profile::fromImage(image, background);
        QVERIFY(fromImage);
        QVERIFY(*fromImage == whole);
        // 64 is more than the 45 or 30 rows of the images, so the whole image then goes in as one
        // strip. With 7 rows, 45 leave a last strip of 3.
        for (const int stripRows : {1, 7, 16, 64}) {
            // Each strip height gets its own builder, since finish below is called on the moved
            // one, which is not used again.
            CropEngine::ProfileBuilder builder = builderFor(image, background);
            for (int top = 0; top < image.height(); top += stripRows)
                QVERIFY(builder.add(CropEngine::PremultipliedSrgb::rowsOf(
                    image, top, std::min(stripRows, image.height() - top))));
            const auto built = std::move(builder).finish();
            QVERIFY2(built && *built == whole,
                     qPrintable(QStringLiteral("%1-row strips").arg(stripRows)));
        }
    }

    void builderRefusesRowsThatDoNotFit()
    {
        QRandomGenerator random(3);
        const QImage image = speckled(random, 12, 10).convertToFormat(QImage::Format_RGB32);
        // Views of the image's rows, so the cases below can hand over any stretch, also one that
        // overruns the builder's count.
        const auto rows = [&](int top, int count) {
            return CropEngine::PremultipliedSrgb::rowsOf(image, top, count);
        };
        const auto white = CropEngine::Background::white();
        {
            // Too few rows give no profile.
            CropEngine::ProfileBuilder builder = builderFor(image, white);
            // Nine of the ten rows: add has nothing to object to, so the lack can only show in
            // finish.
            QVERIFY(builder.add(rows(0, 9)));
            QVERIFY(!std::move(builder).finish());
        }
        {
            // Nor do rows past the last one, whatever comes after.
            CropEngine::ProfileBuilder builder = builderFor(image, white);
            QVERIFY(builder.add(rows(0, 9)));
            // Nine rows are in, so two more would make eleven.
            QVERIFY(!builder.add(rows(0, 2)));
            // This row alone would have fitted and completed the image. It is refused because the
            // refusal before it sticks.
            QVERIFY(!builder.add(rows(9, 1)));
            QVERIFY(!std::move(builder).finish());
        }
        {
            CropEngine::ProfileBuilder builder = builderFor(image, white);
            // Eleven columns where the builder was told twelve.
            QVERIFY(!builder.add(image.copy(0, 0, 11, 10)));
            QVERIFY(!std::move(builder).finish());
        }
        {
            // Rows whose colour bytes lie in another order than the first ones'.
            CropEngine::ProfileBuilder builder =
                builderFor(image, CropEngine::Background::colour(qRgb(200, 10, 10)));
            QVERIFY(builder.add(rows(0, 5)));
            QVERIFY(!builder.add(rows(5, 5).convertToFormat(QImage::Format_RGBA8888)));
            QVERIFY(!std::move(builder).finish());
        }
        // Auto needs the corners' rows.
        QVERIFY(
            !CropEngine::ProfileBuilder(image.size(), CropEngine::Background::automatic(), {}, {})
                 .finish());
        // No columns, though four rows: nothing to profile, even with white, which needs no corner
        // rows.
        QVERIFY(!CropEngine::ProfileBuilder(QSize(0, 4), white, {}, {}).finish());
    }

    // A profile turned as the readers turn an image upright is the turned
    // image's, in each of the eight orientations.
    void turnedProfileIsTheTurnedImages_data() { addStripImageTable(); }

    void turnedProfileIsTheTurnedImages()
    {
        QFETCH(QImage, image);
        QFETCH(CropEngine::Background, background);
        using T = QImageIOHandler::Transformation;
        // Made once from the image as stored; each orientation below is derived from it without
        // looking at the pixels again.
        const auto stored = Profile::fromImage(image, background);
        QVERIFY(stored);
        for (const QImageIOHandler::Transformations turn :
             {QImageIOHandler::Transformations(T::TransformationNone),
              {T::TransformationMirror},
              {T::TransformationFlip},
              {T::TransformationRotate180},
              {T::TransformationRotate90},
              {T::TransformationMirrorAndRotate90},
              {T::TransformationFlipAndRotate90},
              {T::TransformationRotate270}}) {
            // The slow way round: turn the pixels first and profile them afterwards. The 37 by 45
            // image becomes 45 by 37 in the four quarter-turn cases, so a swap of rows and columns
            // that was forgotten shows at once.
            const QImage upright = turned(image, turn);
            const auto expected = Profile::fromImage(upright, background);
            QVERIFY(expected);
            // A mirror reverses the columns, a flip the rows, and a quarter turn exchanges the
            // two. The rows in Display P3 hold only because turned() puts the colour space back.
            QVERIFY2(stored->transformed(turn) == *expected,
                     qPrintable(QStringLiteral("turn %1").arg(int(turn))));
            // The corners change places in a turn, and the colour must come out as if they had
            // been read from the turned image.
            QCOMPARE(stored->transformed(turn).borderColour(25.0), expected->borderColour(25.0));
        }
    }
};

// The class has Q_OBJECT and is declared in a source file, so the moc output must be included
// after it; without that the link would lack its meta-object.
TRIMLET_TEST(ProfileTest)
#include "ProfileTest.moc"
