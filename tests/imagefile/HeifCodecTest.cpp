// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/DecodeCost.h"
#include "imagefile/FileType.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

namespace {

// An opaque w × h gradient; with margin > 0 the outer margin pixels are
// fully transparent, wide enough that lossy alpha keeps them clear.
QImage gradient(int width, int height, int margin, QImage::Format format)
{
    // Filling with transparent first and then drawing only inside the margin leaves a clear frame;
    // with margin 0 the loops cover the whole image. Drawing happens in ARGB32 whatever format is
    // asked for, so convertToFormat at the end does any premultiplying or grey conversion.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = margin; y < height - margin; ++y) {
        // Red and green climb from 40 and 60 to just below 200, by integer division. At width 64
        // the last column has red 40 + 63 * 160 / 64 = 197. Staying away from 0 and 255 leaves
        // room for coding errors in both directions.
        for (int x = margin; x < width - margin; ++x)
            image.setPixel(x, y, qRgba(40 + x * 160 / width, 60 + y * 140 / height, 150, 255));
    }
    return image.convertToFormat(format);
}

// Mean absolute difference of the colour channels over the pixels that are
// opaque in expected (the colour under alpha 0 means nothing).
double meanColourDifference(const QImage& expected, const QImage& actual)
{
    // Converting both sides to ARGB32 makes premultiplied, grey and 24-bit images comparable by
    // channel value. The loops run over the size of expected, so actual must be at least as large;
    // roundTrip compares the sizes before it calls this.
    const QImage a = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage b = actual.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    qint64 count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAlpha(p) != 255)
                continue;
            sum +=
                qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
            // Three channels are counted for a pixel, so the result is a mean per channel, on the
            // 0 to 255 scale: a pixel off by 3 in red alone adds 3 to the sum and gives a mean of
            // 1.
            count += 3;
        }
    }
    // With no opaque pixel in expected there is nothing to compare, and the result is 0, the same
    // as for a perfect match.
    return count ? sum / double(count) : 0;
}

// Writes image as HEIC straight through libheif, for what our writer never
// makes: irot/imir boxes that say orientation, samples of more than 8 bits
// (stored little-endian in 16, from the 8-bit values scaled up), or an XMP
// block of any size.
bool writeWithLibheif(const QImage& image, const QString& path, heif_orientation orientation,
                      int bitDepth = 8, const QByteArray& xmp = {})
{
    // RGB888 drops alpha and holds three bytes a pixel in R, G, B order, which is the layout of
    // libheif's interleaved RGB plane, so rows can be copied sample by sample.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB888);
    // The context, image and options each sit in a unique_ptr with libheif's own free function, so
    // the early returns below release what has been made so far.
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                   heif_context_free);
    heif_image* raw = nullptr;
    // Samples above 8 bits need the chroma with two bytes a sample; the copy loop below picks its
    // byte offsets to match this choice.
    const heif_chroma chroma =
        bitDepth > 8 ? heif_chroma_interleaved_RRGGBB_LE : heif_chroma_interleaved_RGB;
    if (heif_image_create(pixels.width(), pixels.height(), heif_colorspace_RGB, chroma, &raw)
            .code != heif_error_Ok)
        return false;
    // Ownership is taken once creation has succeeded; raw stays in use as the plain pointer for
    // the calls below.
    std::unique_ptr<heif_image, void (*)(const heif_image*)> owned(raw, heif_image_release);
    if (heif_image_add_plane(raw, heif_channel_interleaved, pixels.width(), pixels.height(),
                             bitDepth)
            .code != heif_error_Ok)
        return false;
    // libheif chooses the stride and may pad its rows, so a row starts at y * stride and not at y
    // * width * 3.
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* from = pixels.constScanLine(y);
        uint8_t* to = plane + y * stride;
        // The index counts samples, three to a pixel, not pixels.
        for (int i = 0; i < pixels.width() * 3; ++i) {
            if (bitDepth == 8) {
                to[i] = from[i];
            } else {
                // Maps 0 to 255 onto the full range of the depth: at 10 bits 255 becomes 255 *
                // 1023 / 255 = 1023, and 128 becomes 513 after rounding down. A sample takes two
                // bytes, hence the offset 2 * i.
                qToLittleEndian(quint16(from[i] * ((1 << bitDepth) - 1) / 255), to + 2 * i);
            }
        }
    }
    // The call's returned error is not looked at; an encoder still null afterwards means that this
    // libheif has no HEVC encoder, and the function gives false.
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder);
    if (!encoder)
        return false;
    std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(
        heif_encoding_options_alloc(), heif_encoding_options_free);
    // This makes libheif note the orientation in the file. The pixels handed over are not turned,
    // which is what orientedFileDecodesUpright relies on.
    options->image_orientation = orientation;
    heif_image_handle* handle = nullptr;
    // The handle to the encoded image is asked for because the XMP block has to be attached to an
    // image within the context, before the file is written.
    const heif_error encoded =
        heif_context_encode_image(context.get(), raw, encoder, options.get(), &handle);
    heif_encoder_release(encoder);
    // An empty packet adds no metadata and counts as success, so callers without XMP can leave the
    // argument out.
    const bool described =
        xmp.isEmpty() ||
        heif_context_add_XMP_metadata(context.get(), handle, xmp.constData(), int(xmp.size()))
                .code == heif_error_Ok;
    heif_image_handle_release(handle);
    // The operands are tested in order, so the file is written only after both the encoding and
    // the metadata have succeeded.
    return encoded.code == heif_error_Ok && described &&
           heif_context_write_to_file(context.get(), path.toLocal8Bit().constData()).code ==
               heif_error_Ok;
}

// The bit depth of the primary image's luma, as the file says; 0 when
// libheif cannot read the file.
int lumaBits(const QString& path)
{
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                   heif_context_free);
    heif_image_handle* handle = nullptr;
    // The || stops at the first failure, so the primary image is asked for only once the file has
    // been read, and handle needs no release on the way out.
    if (heif_context_read_from_file(context.get(), path.toLocal8Bit().constData(), nullptr).code !=
            heif_error_Ok ||
        heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok)
        return 0;
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle);
    heif_image_handle_release(handle);
    return bits;
}

// A device that takes only the first capacity bytes written to it.
class FullDevice : public QIODevice
{
public:
    // The device opens itself, so a QImageWriter can use it straight after construction.
    explicit FullDevice(qint64 capacity) : m_capacity(capacity) { open(WriteOnly); }

protected:
    // QIODevice declares this pure virtual, so it needs a body; the device is opened for writing
    // only, and -1 reports an error.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        // Takes what still fits and reports that count. With a capacity of 100, writes of 60, 60
        // and 60 bytes return 60, 40 and 0, so a caller sees the shortage as a short count and not
        // as -1.
        const qint64 taken = qMin(length, m_capacity);
        m_capacity -= taken;
        return taken;
    }

private:
    // The room left, not the original capacity; it shrinks with the writes and stops at 0.
    qint64 m_capacity;
};

} // namespace

// Exercises HEIC reading and writing through Qt's image reader and writer and through ImageFile,
// on files made while the test runs. initTestCase saves one small fixture and keeps its bytes; the
// tests of type detection and of unreadable files patch copies of them. Where a fixture must hold
// something our writer does not produce, writeWithLibheif or ImageFixtures makes it. Qt Test calls
// a function ending in _data first, to fill the rows that the test of the same name then fetches
// one by one.
class HeifCodecTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other tests and skips them if it fails. The data functions that
    // patch heicBytes depend on it having been filled here.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        heicPath = dir.filePath("fixture.heic");
        QVERIFY(
            ImageFile::save(gradient(64, 48, 0, QImage::Format_RGB32), heicPath, FileType::heic()));
        heicBytes = ImageFixtures::readAll(heicPath);
        // An ISO media file starts with a four-byte box size, then the type ftyp, then the major
        // brand. Checking bytes 4 to 11 here confirms the offset 8 at which withMajorBrand
        // overwrites the brand.
        QCOMPARE(heicBytes.mid(4, 8), QByteArray("ftypheic"));
    }

    void formatsAreListed()
    {
        // Both names must be listed for writing and for reading, because typeFromContent expects
        // the reader to answer heic for some brands and heif for mif1.
        const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
        QVERIFY(writable.contains("heic"));
        QVERIFY(writable.contains("heif"));
        const QList<QByteArray> readable = QImageReader::supportedImageFormats();
        QVERIFY(readable.contains("heic"));
        QVERIFY(readable.contains("heif"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<bool>("hasAlpha");
        QTest::newRow("opaque") << gradient(96, 64, 0, QImage::Format_RGB32) << false;
        QTest::newRow("transparent margin") << gradient(96, 64, 16, QImage::Format_ARGB32) << true;
        QTest::newRow("premultiplied source")
            << gradient(96, 64, 16, QImage::Format_ARGB32_Premultiplied) << true;
        // The size 33 × 17 is odd both ways, so an image that came back rounded up to an even size
        // would fail the size check.
        QTest::newRow("grayscale") << gradient(33, 17, 0, QImage::Format_Grayscale8) << false;
    }

    void roundTrip()
    {
        QFETCH(QImage, source);
        QFETCH(bool, hasAlpha);
        const QString path = dir.filePath(QStringLiteral("round.heic"));
        QVERIFY(ImageFile::save(source, path, FileType::heic()));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        // Type, size and alpha are compared before the colours, since the colour comparison walks
        // both images by the size of the source.
        QCOMPARE(loaded->type, FileType::heic());
        QCOMPARE(loaded->image.size(), source.size());
        QCOMPARE(loaded->image.hasAlphaChannel(), hasAlpha);
        // Lossy coding shifts colours slightly, so the mean may differ by up to 2 of 255 levels
        // per channel. The measured value is printed on failure.
        QVERIFY2(meanColourDifference(source, loaded->image) < 2.0,
                 qPrintable(QString::number(meanColourDifference(source, loaded->image))));
        if (hasAlpha) {
            const QImage image = loaded->image.convertToFormat(QImage::Format_ARGB32);
            // Alpha may come back slightly above 0, hence the allowance of 4. The corners lie
            // inside the 16-pixel clear margin, while the centre (48, 32) of the 96 × 64 image
            // lies in the opaque part and must be exactly 255.
            QVERIFY(qAlpha(image.pixel(0, 0)) <= 4);
            QVERIFY(qAlpha(image.pixel(image.width() - 1, image.height() - 1)) <= 4);
            QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        }
    }

    // Each file's share of the CPUs sets the encoder's threads, which
    // change its speed and never its bytes.
    void threadShareKeepsTheBytes()
    {
        const QImage source = gradient(512, 384, 0, QImage::Format_RGB32);
        const auto everyCore = ImageFile::encode(source, FileType::heic());
        // Over a million files at once leaves this one with the smallest share of the CPUs, a
        // single thread, while the first encoding ran with the setting as it was before.
        ImageFile::setFilesAtOnce(1 << 20);
        const auto oneThread = ImageFile::encode(source, FileType::heic());
        // The setting is not tied to an object and would outlive this test, so it is put back
        // before the checks: a failing QVERIFY returns at once and would skip a later reset.
        ImageFile::setFilesAtOnce(1);
        QVERIFY(everyCore && oneThread);
        QVERIFY(*everyCore == *oneThread);
    }

    void typeFromContent_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("majorBrand");
        QTest::addColumn<QByteArray>("qtFormat");
        QTest::addColumn<QString>("identifier");
        // The file names disagree with the contents on purpose. A file called a.png with the brand
        // heic must still be taken for HEIC, and c.heic with mif1 must become public.heif.
        QTest::newRow("heic named png")
            << "a.png" << QByteArray("heic") << QByteArray("heic") << "public.heic";
        QTest::newRow("heix") << "b.heif" << QByteArray("heix") << QByteArray("heic")
                              << "public.heic";
        QTest::newRow("mif1 named heic")
            << "c.heic" << QByteArray("mif1") << QByteArray("heif") << "public.heif";
    }

    void typeFromContent()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, majorBrand);
        QFETCH(QByteArray, qtFormat);
        QFETCH(QString, identifier);
        const QString path = dir.filePath(fileName);
        // The files differ from the fixture in just the four bytes of the major brand; the
        // compatible brands and the image data stay the same, so the expected size is 64 × 48 in
        // each row.
        QVERIFY(ImageFixtures::writeAll(path, withMajorBrand(heicBytes, majorBrand)));
        QImageReader reader(path);
        // Without this QImageReader would let the file's suffix guide its choice, and the row
        // named a.png would not test the brand.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), qtFormat);
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->type.identifier(), identifier);
        QCOMPARE(loaded->image.size(), QSize(64, 48));
    }

    void pngNamedHeicIsPng()
    {
        const QString path = dir.filePath(QStringLiteral("png.heic"));
        // The reverse of the case above: the suffix promises HEIC, the bytes are PNG, and the type
        // reported must follow the bytes.
        QVERIFY(ImageFixtures::write(gradient(20, 10, 0, QImage::Format_RGB32), path, "png"));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->type, FileType::png());
    }

    void avifIsNotClaimed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("avif major brand") << withMajorBrand(heicBytes, "avif");
        // mif1 leaves the codec to the compatible brands: here AV1 only.
        QByteArray mif1Av1 = withMajorBrand(heicBytes, "mif1");
        // Offset 20 is the second compatible brand: the list begins at 16, after the size, ftyp,
        // the major brand and the minor version. Should libheif order its brands differently, this
        // check stops the test before the next line patches the wrong one.
        QCOMPARE(mif1Av1.mid(20, 4), QByteArray("heic"));
        mif1Av1.replace(20, 4, "avif");
        QTest::newRow("mif1 with avif") << mif1Av1;
    }

    void avifIsNotClaimed()
    {
        QFETCH(QByteArray, bytes);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        // The name may be empty or come from another plugin that reads AVIF; what matters is that
        // neither of our two names is given.
        QVERIFY(reader.format() != "heic" && reader.format() != "heif");
        // Probing has to leave the device at its start, or the next format handler asked would see
        // the file without its first bytes.
        QCOMPARE(buffer.pos(), 0);
    }

    void unreadableFilesGiveNone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each row fails at a different depth: image data cut off, nothing beyond the first 28
        // bytes, a damaged box structure, no recognisable start, and no bytes at all.
        QTest::newRow("truncated to half") << heicBytes.left(heicBytes.size() / 2);
        QTest::newRow("ftyp box only") << heicBytes.left(28);
        QByteArray scrambled = heicBytes;
        // Changes bytes 40, 43, 46 and so on; XOR with a value other than 0 alters every byte it
        // touches. The first 40 bytes stay intact, so the file still begins as HEIC and the
        // failure has to come from what follows.
        for (qsizetype i = 40; i < scrambled.size(); i += 3)
            scrambled[i] = char(scrambled[i] ^ 0x5a);
        QTest::newRow("boxes scrambled") << scrambled;
        QByteArray random(4096, Qt::Uninitialized);
        // The fixed seed gives the same 4096 bytes on each run, so a failure can be repeated.
        QRandomGenerator generator(7);
        for (char& byte : random)
            byte = char(generator.bounded(256));
        QTest::newRow("random bytes") << random;
        QTest::newRow("empty") << QByteArray();
    }

    void unreadableFilesGiveNone()
    {
        QFETCH(QByteArray, bytes);
        const QString path = dir.filePath(QStringLiteral("broken.heic"));
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        QVERIFY(!ImageFile::load(path));
    }

    void colourProfileSurvives_data()
    {
        QTest::addColumn<QColorSpace>("colorSpace");
        QTest::newRow("Display P3") << QColorSpace(QColorSpace::DisplayP3);
        QTest::newRow("Adobe RGB") << QColorSpace(QColorSpace::AdobeRgb);
        // An image without a colour space must come back without one, not with an assumed sRGB.
        QTest::newRow("none") << QColorSpace();
    }

    void colourProfileSurvives()
    {
        QFETCH(QColorSpace, colorSpace);
        QImage source = gradient(32, 32, 0, QImage::Format_RGB32);
        source.setColorSpace(colorSpace);
        const QString path = dir.filePath(QStringLiteral("profile.heic"));
        QVERIFY(ImageFile::save(source, path, FileType::heic()));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->image.colorSpace(), colorSpace);
    }

    void oversizedMetadataIsLeftOut()
    {
        // Not copied out of the file at all; the image loads without it.
        const QByteArray packet("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
        const QString small = dir.filePath(QStringLiteral("small-xmp.heic"));
        const QString large = dir.filePath(QStringLiteral("large-xmp.heic"));
        const QImage source = ImageFixtures::sample(16, 16);
        // The small packet shows that XMP does get read from such a file; without it, the empty
        // result for the large one would prove nothing.
        QVERIFY(writeWithLibheif(source, small, heif_orientation_normal, 8, packet));
        // The packet is padded with 17 << 20 = 17,825,792 spaces. It stays well formed, so its
        // size is the only thing that differs from the small file.
        QVERIFY(writeWithLibheif(source, large, heif_orientation_normal, 8,
                                 packet + QByteArray(17 << 20, ' ')));
        const auto kept = ImageFile::load(small);
        QVERIFY(kept);
        QCOMPARE(kept->source.metadata.xmp, packet);
        const auto dropped = ImageFile::load(large);
        QVERIFY(dropped);
        // Leaving out the metadata must not cost the image: the load succeeds and the size is
        // still right.
        QCOMPARE(dropped->image.size(), source.size());
        QVERIFY(dropped->source.metadata.xmp.isEmpty());
    }

    void sizeWithoutDecoding()
    {
        const QString path = dir.filePath(QStringLiteral("size.heif"));
        QVERIFY(ImageFixtures::writeAll(path, heicBytes));
        QImageReader reader(path);
        // One reader answers size, format and image in turn, which checks that an earlier question
        // does not use up the data a later one needs.
        QCOMPARE(reader.size(), QSize(64, 48));
        // The size query read the file in; format and image must still come.
        QCOMPARE(reader.format(), QByteArray("heic"));
        QCOMPARE(reader.read().size(), QSize(64, 48));
    }

    void overAllocationLimitIsRefused()
    {
        // 800 × 600 RGB is 1.4 MB, over a 1 MB limit.
        const QString path = dir.filePath(QStringLiteral("large.heic"));
        QImage flat(800, 600, QImage::Format_RGB32);
        flat.fill(Qt::darkCyan);
        QVERIFY(ImageFile::save(flat, path, FileType::heic()));

        // The limit, in megabytes, holds for the whole process. It is saved here and restored
        // right after the read, before any check can return early and leave later tests with 1 MB.
        const int previous = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(1);
        QImageReader reader(path);
        // Asking for the size allocates no pixels, so it must work even under a limit that forbids
        // the image.
        const QSize size = reader.size();
        // Has to be set before the read that triggers the warning. Qt Test also fails the test if
        // the expected message never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("exceeds the current allocation"));
        const QImage refused = reader.read();
        QImageReader::setAllocationLimit(previous);

        QCOMPARE(size, QSize(800, 600));
        QVERIFY(refused.isNull());
        // A new reader under the restored limit reads the same file, which shows that the limit
        // caused the refusal and not the file.
        QImageReader again(path);
        QCOMPARE(again.read().size(), QSize(800, 600));
    }

    // Coded data that is corrupt, not cut short, in any of a file's images
    // makes the file damaged: not read as fewer images, nor as whole.
    void corruptImageIsDamaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString path = dir.filePath(QStringLiteral("two.heic"));
        QVERIFY(ImageFixtures::writeHeifImages(path, {QSize(64, 48), QSize(48, 32)}));
        const QByteArray whole = ImageFixtures::readAll(path);
        // libheif writes the images' data in their order, last in the file,
        // each a run of NAL units behind four-byte lengths.
        QList<qsizetype> units;
        // Steps from one length field to the next, starting after the last mdat tag: a unit at
        // offset 500 with length 20 is followed by one at 500 + 4 + 20 = 524. The list holds the
        // offsets of the length fields, not of the coded data. It depends on the image data
        // running to the end of the file.
        for (qsizetype at = whole.lastIndexOf("mdat") + 4; at + 4 <= whole.size();
             at += 4 + qFromBigEndian<quint32>(whole.constData() + at))
            units << at;
        // With fewer than two units the first and last would be the same, and the two rows would
        // no longer hit different images.
        QVERIFY(units.size() >= 2);
        // Works on a copy, so one row's damage does not carry over to the other. The length is
        // replaced by 0x7fffff00, far more than the file holds, while the file keeps its full
        // size; that makes it corrupt and not cut short.
        const auto corrupted = [&](qsizetype at) {
            QByteArray bytes = whole;
            qToBigEndian(quint32(0x7fffff00), bytes.data() + at);
            return bytes;
        };
        QTest::newRow("the second image's last unit") << corrupted(units.last());
        QTest::newRow("the primary image's first unit") << corrupted(units.first());
    }

    void corruptImageIsDamaged()
    {
        QFETCH(QByteArray, bytes);
        const QString path = dir.filePath(QStringLiteral("corrupt.heic"));
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        const auto loaded = ImageFile::load(path);
        // Must come before the next line, which asks for the error and so needs a load that has
        // failed.
        QVERIFY2(!loaded, "a file with corrupt data was read as whole");
        QCOMPARE(loaded.error().kind(), Failure::Kind::Damaged);
    }

    // What a grid's tiles take is counted before decoding: a small image
    // made of one large tile costs what the tile does.
    void gridCostCountsItsTiles()
    {
        const QString path = dir.filePath(QStringLiteral("tiled.heic"));
        QVERIFY(ImageFixtures::writeAll(
            path, ImageFixtures::heifGrid({QSize(23, 247), QSize(23, 247), 1, 1, QSize(4096, 4096),
                                           QSize(4096, 4096)})));
        // The image itself is tiny: 23 × 247 pixels at four bytes each come to 22,724 bytes, which
        // is all that a cost taken from the reported size would show.
        QCOMPARE(QImageReader(path).size(), QSize(23, 247));
        // The single tile needs 4096 × 4096 × 4 = 67,108,864 bytes, almost three thousand times as
        // much as the image shown.
        QVERIFY(ImageFile::decodeCost(path) >= qint64(4096) * 4096 * 4);
    }

    // A grid whose items would decode to more than its header declares is
    // refused before libheif allocates for it, and costs nothing.
    void gridBeyondItsHeaderIsDamaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        using ImageFixtures::heifGrid;
        // The tiles do cover their output, 32 × 512 = 16384 against 16000, so the only
        // contradiction is with the declared 23 × 247.
        QTest::newRow("output larger than declared") << heifGrid(
            {QSize(23, 247), QSize(16000, 16000), 32, 32, QSize(512, 512), QSize(512, 512)});
        // One tile of 512 × 512 already covers 23 × 247; the other 15 would be decoded without
        // showing anything.
        QTest::newRow("a column of tiles outside the output")
            << heifGrid({QSize(23, 247), QSize(23, 247), 1, 16, QSize(512, 512), QSize(512, 512)});
        // A 2 × 2 grid needs four tiles and the last argument supplies three, though the sizes
        // themselves agree.
        QTest::newRow("a tile missing") << heifGrid(
            {QSize(1024, 1024), QSize(1024, 1024), 2, 2, QSize(512, 512), QSize(512, 512), 3});
        // The tile is declared as 512 × 512 but coded as 8192 × 8192, which is 256 times the
        // pixels. A check of the declared sizes alone would let it pass.
        QTest::newRow("tile coded larger than declared") << heifGrid(
            {QSize(512, 512), QSize(512, 512), 1, 1, QSize(512, 512), QSize(8192, 8192)});
        // Declared and coded tile sizes agree here, unlike in the row before; it is the
        // 1,024,000,000 pixels of the tile that must be refused.
        QTest::newRow("tile over the decode limit") << heifGrid(
            {QSize(23, 247), QSize(23, 247), 1, 1, QSize(32000, 32000), QSize(32000, 32000)});
    }

    void gridBeyondItsHeaderIsDamaged()
    {
        QFETCH(QByteArray, bytes);
        const QString path = dir.filePath(QStringLiteral("beyond.heic"));
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        // The cost is 0 because the file is going to be refused, and it is asked for before any
        // load, so it has to come from the file's structure.
        QCOMPARE(ImageFile::decodeCost(path), 0);
        const auto loaded = ImageFile::load(path);
        QVERIFY(!loaded);
        QCOMPARE(loaded.error().kind(), Failure::Kind::Damaged);
    }

    void orientedFileDecodesUpright_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QPoint>("redCorner");
        // A 40 × 20 image, red in its top-left corner, shown turned.
        QTest::addColumn<QByteArray>("box");
        // Turned clockwise, the 40 × 20 image becomes 20 × 40 and its top-left corner moves to the
        // top right, (19, 0). A half turn takes it to (39, 19), and mirroring left to right to
        // (39, 0).
        QTest::newRow("rotate 90 cw")
            << int(heif_orientation_rotate_90_cw) << QPoint(19, 0) << QByteArray("irot");
        QTest::newRow("rotate 180")
            << int(heif_orientation_rotate_180) << QPoint(39, 19) << QByteArray("irot");
        QTest::newRow("mirrored") << int(heif_orientation_flip_horizontally) << QPoint(39, 0)
                                  << QByteArray("imir");
    }

    void orientedFileDecodesUpright()
    {
        QFETCH(int, orientation);
        QFETCH(QPoint, redCorner);
        QFETCH(QByteArray, box);
        QImage source(40, 20, QImage::Format_RGB32);
        source.fill(Qt::white);
        // The red block is 8 × 8 and not a single pixel, so that lossy coding and shared chroma
        // samples leave its outermost corner clearly red.
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                source.setPixel(x, y, qRgb(255, 0, 0));
        }
        const QString path = dir.filePath(QStringLiteral("oriented.heic"));
        QVERIFY(writeWithLibheif(source, path, heif_orientation(orientation)));
        // The pixels are stored as drawn; the box turns them.
        QVERIFY(ImageFixtures::readAll(path).contains(box));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        // libheif numbers orientations as EXIF does, 1 to 8, and those from 5 upwards swap width
        // and height. Of the rows here only the quarter turn, 6, does so; the mirror is 2 and the
        // half turn 3.
        const bool turned = orientation >= heif_orientation_rotate_90_cw_then_flip_horizontally;
        QCOMPARE(loaded->image.size(), turned ? QSize(20, 40) : QSize(40, 20));
        const QRgb corner = loaded->image.pixel(redCorner.x(), redCorner.y());
        // The thresholds leave room for coding loss while still telling red from white, whose
        // green would be near 255.
        QVERIFY2(qRed(corner) > 200 && qGreen(corner) < 60,
                 qPrintable(QString::number(corner, 16)));
    }

    void tenBitFileLoadsAsEightBit()
    {
        const QImage source = gradient(64, 32, 0, QImage::Format_RGB32);
        const QString path = dir.filePath(QStringLiteral("ten.heic"));
        QVERIFY(writeWithLibheif(source, path, heif_orientation_normal, 10));
        // Confirms that the fixture really has 10 bits; an 8-bit file would pass the checks below
        // without testing the conversion.
        QCOMPARE(lumaBits(path), 10);
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        // 24 bits a pixel means three channels of 8 bits, with no alpha and no 16-bit samples.
        QCOMPARE(loaded->image.depth(), 24);
        QVERIFY(meanColourDifference(source, loaded->image) < 2.0);
    }

    void qualityOptionIsHonoured()
    {
        const QImage source = gradient(128, 96, 0, QImage::Format_RGB32);
        QList<qint64> sizes;
        // The same image is written at both qualities, so a writer that ignored the option would
        // give equal sizes and fail the strict comparison.
        for (int quality : {10, 95}) {
            QBuffer buffer;
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QImageWriter writer(&buffer, "heic");
            writer.setQuality(quality);
            QVERIFY(writer.write(source));
            sizes << buffer.size();
        }
        QVERIFY2(sizes[0] < sizes[1], qPrintable(QString("%1 vs %2").arg(sizes[0]).arg(sizes[1])));
    }

    void shortWriteFails()
    {
        // A HEIC file of this image needs more than 100 bytes, so the device runs full partway.
        // The writer has to notice the short count and report failure, not claim a complete file.
        FullDevice device(100);
        QImageWriter writer(&device, "heic");
        QVERIFY(!writer.write(gradient(32, 32, 0, QImage::Format_RGB32)));
    }

private:
    // Takes the bytes by value, so the caller's array is unchanged. The brand must be exactly four
    // characters: another length would shift what follows and break the offsets stored in the
    // file.
    static QByteArray withMajorBrand(QByteArray bytes, const QByteArray& brand)
    {
        return bytes.replace(8, 4, brand);
    }

    // Shared by the tests and deleted with its contents when the test object goes. Rows of one
    // test write to the same name again, so no file here may be relied on by a later row.
    QTemporaryDir dir;
    QString heicPath;
    // The fixture as saved, kept unmodified; tests patch copies of it.
    QByteArray heicBytes;
};

TRIMLET_TEST(HeifCodecTest)
#include "HeifCodecTest.moc"
