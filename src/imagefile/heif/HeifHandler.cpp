// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeifHandler.h"

#include "HeifItems.h"
#include "HevcThreads.h"
#include "Metadata.h"

#include <array>
#include <cstring>
#include <libheif/heif.h>
#include <limits>
#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QIODevice>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <vector>

// libheif registers its built-in codecs when it loads. heif_init/heif_deinit
// are left alone: they count references without a lock, and a deinit on one
// thread would unregister the codecs under a decode on another.

namespace {

// Enough for the "ftyp" box with its list of compatible brands.
constexpr qint64 kHeaderBytes = 256;

// At 90 the HEVC encoder's own error sits below what its 4:2:0 chroma
// already costs: a photograph comes back within about 3 levels on average
// and a screenshot within a fraction of one, which nobody sees at normal
// viewing, at less than half the bytes of PNG for the photograph. Higher
// settings only grow the file. The chroma stays 4:2:0, the HEVC profile
// every decoder reads.
constexpr int kDefaultQuality = 90;

// The longest side of any item libheif takes, checked as it parses the
// file; what the items decode to together is checked by HeifItems first.
constexpr int kMaxSide = 32768;

template <auto Free> struct Releaser
{
    template <typename T> void operator()(T* p) const { Free(p); }
};
using ContextPtr = std::unique_ptr<heif_context, Releaser<heif_context_free>>;
using HandlePtr = std::unique_ptr<heif_image_handle, Releaser<heif_image_handle_release>>;
using ImagePtr = std::unique_ptr<heif_image, Releaser<heif_image_release>>;
using EncoderPtr = std::unique_ptr<heif_encoder, Releaser<heif_encoder_release>>;
using DecodingOptionsPtr =
    std::unique_ptr<heif_decoding_options, Releaser<heif_decoding_options_free>>;

bool succeeded(const heif_error& error)
{
    return error.code == heif_error_Ok;
}

struct Brand
{
    const char* fourcc;
    bool hevc; // HEIC when true, else HEIF with its coding left open
};

// Major brands we read. AVIF (avif, avis) is HEIF too, but AV1-coded, and
// not ours.
constexpr std::array<Brand, 10> kBrands{{
    {"heic", true},
    {"heix", true},
    {"heim", true},
    {"heis", true},
    {"hevc", true},
    {"hevx", true},
    {"hevm", true},
    {"hevs", true},
    {"mif1", false},
    {"msf1", false},
}};

bool hasCompatibleBrand(QByteArrayView header, const char* brand)
{
    return heif_has_compatible_brand(reinterpret_cast<const uint8_t*>(header.data()),
                                     int(header.size()), brand) == 1;
}

// A mif1 file lists its codec among the compatible brands: AV1 without
// HEVC is an AVIF file.
bool isAvif(QByteArrayView header)
{
    if (!hasCompatibleBrand(header, "avif") && !hasCompatibleBrand(header, "avis"))
        return false;
    for (const Brand& brand : kBrands) {
        if (brand.hevc && hasCompatibleBrand(header, brand.fourcc))
            return false;
    }
    return true;
}

QByteArray peekFormat(QIODevice* device)
{
    if (!device || !device->isReadable())
        return {};
    return HeifHandler::formatOf(device->peek(kHeaderBytes));
}

QImage::Format qtFormatFor(const heif_image_handle* handle)
{
    if (!heif_image_handle_has_alpha_channel(handle))
        return QImage::Format_RGB888;
    return heif_image_handle_is_premultiplied_alpha(handle) ? QImage::Format_RGBA8888_Premultiplied
                                                            : QImage::Format_RGBA8888;
}

heif_chroma heifChromaFor(QImage::Format format)
{
    return format == QImage::Format_RGB888 ? heif_chroma_interleaved_RGB
                                           : heif_chroma_interleaved_RGBA;
}

void copyRows(const uchar* from, qsizetype fromStride, uchar* to, qsizetype toStride,
              qsizetype rowBytes, int rows)
{
    for (int y = 0; y < rows; ++y)
        std::memcpy(to + y * toStride, from + y * fromStride, std::size_t(rowBytes));
}

QColorSpace colorSpaceOf(const heif_image_handle* handle)
{
    const auto type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC)
        return {};
    QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)),
                   Qt::Uninitialized);
    if (icc.isEmpty() || !succeeded(heif_image_handle_get_raw_color_profile(handle, icc.data())))
        return {};
    return QColorSpace::fromIccProfile(icc);
}

// handle decoded to 8-bit interleaved RGB or RGBA; none when libheif fails,
// or notes a warning on what it made: what the decoder finds wrong fails
// the decode rather than being shown as whole.
ImagePtr decodedImage(const heif_image_handle* handle, heif_chroma chroma)
{
    DecodingOptionsPtr options(heif_decoding_options_alloc());
    if (!options)
        return {};
    options->convert_hdr_to_8bit = 1;
    options->strict_decoding = 1;
    heif_image* decoded = nullptr;
    const heif_error error =
        heif_decode_image(handle, &decoded, heif_colorspace_RGB, chroma, options.get());
    ImagePtr owner(decoded);
    if (!succeeded(error) || !decoded ||
        heif_image_get_decoding_warnings(decoded, 0, nullptr, 0) > 0)
        return {};
    return owner;
}

// Decodes handle into image, which is allocated already at the handle's
// size and in the format qtFormatFor gives.
bool decodeInto(const heif_image_handle* handle, QImage& image)
{
    const ImagePtr owner = decodedImage(handle, heifChromaFor(image.format()));
    const heif_image* decoded = owner.get();
    if (!decoded)
        return false;
    if (heif_image_get_width(decoded, heif_channel_interleaved) != image.width() ||
        heif_image_get_height(decoded, heif_channel_interleaved) != image.height() ||
        heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved) != 8)
        return false;
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (!plane)
        return false;
    copyRows(plane, stride, image.bits(), image.bytesPerLine(),
             qsizetype(image.width()) * (image.depth() / 8), image.height());
    return true;
}

heif_error writeToDevice(heif_context*, const void* data, size_t size, void* device)
{
    const qint64 length = qint64(size);
    if (static_cast<QIODevice*>(device)->write(static_cast<const char*>(data), length) == length)
        return {heif_error_Ok, heif_suberror_Unspecified, ""};
    return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "short write"};
}

// An interleaved 8-bit RGB or RGBA copy of pixels, which is RGB888 or
// RGBA8888, carrying its ICC profile.
ImagePtr heifImageOf(const QImage& pixels)
{
    heif_image* created = nullptr;
    if (!succeeded(heif_image_create(pixels.width(), pixels.height(), heif_colorspace_RGB,
                                     heifChromaFor(pixels.format()), &created)))
        return {};
    ImagePtr image(created);
    if (!succeeded(heif_image_add_plane(image.get(), heif_channel_interleaved, pixels.width(),
                                        pixels.height(), 8)))
        return {};
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return {};
    copyRows(pixels.constBits(), pixels.bytesPerLine(), plane, stride,
             qsizetype(pixels.width()) * (pixels.depth() / 8), pixels.height());

    const QColorSpace colorSpace = pixels.colorSpace();
    const QByteArray icc = colorSpace.isValid() ? colorSpace.iccProfile() : QByteArray();
    if (!icc.isEmpty() && !succeeded(heif_image_set_raw_color_profile(
                              image.get(), "prof", icc.constData(), std::size_t(icc.size()))))
        return {};
    return image;
}

// Whether every top-level image but the primary one decodes, one at a
// time: a file is read whole or not at all, though only its primary image
// is shown.
bool othersDecode(heif_context* context)
{
    const int count = heif_context_get_number_of_top_level_images(context);
    if (count <= 1)
        return true;
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    heif_item_id primary = 0;
    if (heif_context_get_list_of_top_level_image_IDs(context, ids.data(), count) != count ||
        !succeeded(heif_context_get_primary_image_ID(context, &primary)))
        return false;
    for (const heif_item_id id : ids) {
        heif_image_handle* handle = nullptr;
        if (id == primary)
            continue;
        if (!succeeded(heif_context_get_image_handle(context, id, &handle)))
            return false;
        const HandlePtr owner(handle);
        if (!decodedImage(handle, heif_image_handle_has_alpha_channel(handle)
                                      ? heif_chroma_interleaved_RGBA
                                      : heif_chroma_interleaved_RGB))
            return false;
    }
    return true;
}

// The first metadata block of the given type, or of content type "mime"
// with the given content type; empty for none.
QByteArray metadataBlock(const heif_image_handle* handle, const char* type,
                         const char* contentType = nullptr)
{
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, type);
    if (count <= 0)
        return {};
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(), count);
    for (const heif_item_id id : ids) {
        if (contentType &&
            std::strcmp(heif_image_handle_get_metadata_content_type(handle, id), contentType) != 0)
            continue;
        // libheif checks the size against the file, which is all in memory
        // already; a copy of a block that large is not made.
        const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
        if (size > std::size_t(ImageFile::Metadata::kMaxMetadataBytes))
            continue;
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (!data.isEmpty() && succeeded(heif_image_handle_get_metadata(handle, id, data.data())))
            return data;
    }
    return {};
}

// A HEIF Exif block starts with the big-endian offset of the TIFF header
// from the end of those four bytes.
QByteArray tiffExifOf(const QByteArray& block)
{
    if (block.size() < 4)
        return {};
    const quint32 offset = (quint32(uchar(block[0])) << 24) | (quint32(uchar(block[1])) << 16) |
                           (quint32(uchar(block[2])) << 8) | quint32(uchar(block[3]));
    if (offset > quint32(block.size() - 4))
        return {};
    return block.sliced(4 + qsizetype(offset));
}

QString descriptionOf(const heif_image_handle* handle, bool turned)
{
    QStringList pairs;
    if (turned)
        pairs << QString::fromLatin1(HeifHandler::kTurnedKey) + QStringLiteral(": 1");
    const QByteArray exif = tiffExifOf(metadataBlock(handle, "Exif"));
    if (!exif.isEmpty())
        pairs << QString::fromLatin1(HeifHandler::kExifKey) + QStringLiteral(": ") +
                     QString::fromLatin1(exif.toBase64());
    const QByteArray xmp = metadataBlock(handle, "mime", "application/rdf+xml");
    if (!xmp.isEmpty())
        pairs << QString::fromLatin1(HeifHandler::kXmpKey) + QStringLiteral(": ") +
                     QString::fromLatin1(xmp.toBase64());
    return pairs.join(QStringLiteral("\n\n"));
}

// The value of key in a description of "key: value" pairs, as QImageWriter
// joins them.
QByteArray base64Value(const QString& description, const char* key)
{
    const QString prefix = QString::fromLatin1(key) + QStringLiteral(": ");
    const QStringList pairs = description.split(QStringLiteral("\n\n"));
    for (const QString& pair : pairs) {
        if (pair.startsWith(prefix))
            return QByteArray::fromBase64(pair.sliced(prefix.size()).toLatin1());
    }
    return {};
}

bool addMetadata(heif_context* context, const heif_image_handle* handle, const QByteArray& exif,
                 const QByteArray& xmp)
{
    if (!exif.isEmpty() && !succeeded(heif_context_add_exif_metadata(
                               context, handle, exif.constData(), int(exif.size()))))
        return false;
    return xmp.isEmpty() || succeeded(heif_context_add_XMP_metadata(
                                context, handle, xmp.constData(), int(xmp.size())));
}

} // namespace

struct HeifHandler::Source
{
    QByteArray data; // the context reads it in place, so it outlives the context
    ContextPtr context;
    HandlePtr primary;
    QByteArray format;
    bool turned = false; // see HeifItems::turnsPrimary
};

HeifHandler::HeifHandler() = default;
HeifHandler::~HeifHandler() = default;

QByteArray HeifHandler::formatOf(QByteArrayView header)
{
    if (header.size() < 12 || header.sliced(4, 4) != QByteArrayView("ftyp"))
        return {};
    const heif_brand2 major =
        heif_read_main_brand(reinterpret_cast<const uint8_t*>(header.data()), int(header.size()));
    for (const Brand& brand : kBrands) {
        if (major != heif_fourcc_to_brand(brand.fourcc))
            continue;
        if (brand.hevc)
            return QByteArrayLiteral("heic");
        return isAvif(header) ? QByteArray() : QByteArrayLiteral("heif");
    }
    return {};
}

bool HeifHandler::canRead(QIODevice* device)
{
    return !peekFormat(device).isEmpty();
}

QImageIOPlugin::Capabilities HeifHandler::pluginCapabilities(QIODevice* device,
                                                             const QByteArray& format)
{
    using Capabilities = QImageIOPlugin::Capabilities;
    const bool ours = format == "heic" || format == "heif";
    if (!ours && !format.isEmpty())
        return {};
    // Qt asks with no device for the lists of readable and writable formats.
    if (!device)
        return ours ? Capabilities(QImageIOPlugin::CanRead | QImageIOPlugin::CanWrite)
                    : Capabilities();
    Capabilities capabilities;
    if (ours && device->isWritable())
        capabilities |= QImageIOPlugin::CanWrite;
    // Only content we recognise: a PNG named .heic goes on to the PNG reader.
    if (canRead(device))
        capabilities |= QImageIOPlugin::CanRead;
    return capabilities;
}

bool HeifHandler::canRead() const
{
    // Once the file is read in, the device has nothing left to peek at.
    const QByteArray format =
        m_sourceTried ? (m_source ? m_source->format : QByteArray()) : peekFormat(device());
    if (format.isEmpty())
        return false;
    setFormat(format);
    return true;
}

const HeifHandler::Source* HeifHandler::source() const
{
    if (m_sourceTried)
        return m_source.get();
    m_sourceTried = true;
    auto source = std::make_unique<Source>();
    source->format = peekFormat(device());
    if (source->format.isEmpty())
        return nullptr;
    source->data = device()->readAll();
    // Qt's allocation limit is the decode limit: four bytes a pixel.
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) << 20;
    const std::int64_t maxPixels =
        limitBytes > 0 ? limitBytes / 4 : std::numeric_limits<std::int64_t>::max();
    QBuffer items(&source->data);
    if (!items.open(QIODevice::ReadOnly) || !ImageFile::HeifItems::besidePixels(items, maxPixels))
        return nullptr;
    source->turned = ImageFile::HeifItems::turnsPrimary(items);
    source->context.reset(heif_context_alloc());
    if (source->context)
        heif_context_set_maximum_image_size_limit(source->context.get(), kMaxSide);
    if (!source->context || !succeeded(heif_context_read_from_memory_without_copy(
                                source->context.get(), source->data.constData(),
                                std::size_t(source->data.size()), nullptr)))
        return nullptr;
    heif_image_handle* primary = nullptr;
    if (!succeeded(heif_context_get_primary_image_handle(source->context.get(), &primary)))
        return nullptr;
    source->primary.reset(primary);
    m_source = std::move(source);
    return m_source.get();
}

bool HeifHandler::read(QImage* image)
{
    const Source* source = this->source();
    if (!source || !image)
        return false;
    const heif_image_handle* handle = source->primary.get();
    // Sized and allocated before decoding, so a file over Qt's allocation
    // limit is refused before libheif allocates anything for it.
    const QSize size(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    QImage result;
    if (!allocateImage(size, qtFormatFor(handle), &result) || !decodeInto(handle, result) ||
        !othersDecode(source->context.get()))
        return false;
    const QColorSpace colorSpace = colorSpaceOf(handle);
    if (colorSpace.isValid())
        result.setColorSpace(colorSpace);
    *image = result;
    return true;
}

int HeifHandler::imageCount() const
{
    const Source* source = this->source();
    return source ? heif_context_get_number_of_top_level_images(source->context.get()) : 0;
}

bool HeifHandler::write(const QImage& image)
{
    QIODevice* out = device();
    if (image.isNull() || !out || !out->isWritable())
        return false;
    const QImage pixels = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888
                                                                        : QImage::Format_RGB888);
    const ImagePtr heifImage = heifImageOf(pixels);
    const ContextPtr context(heif_context_alloc());
    if (!heifImage || !context)
        return false;
    heif_encoder* created = nullptr;
    if (!succeeded(
            heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &created)))
        return false;
    const EncoderPtr encoder(created);
    const int quality = m_quality >= 0 && m_quality <= 100 ? m_quality : kDefaultQuality;
    heif_image_handle* encoded = nullptr;
    // The threads change the speed, not the bytes: an encoder that does not
    // take the parameter encodes as it would have.
    heif_encoder_set_parameter_string(encoder.get(), "x265:pools",
                                      HevcThreads::pools().constData());
    if (!succeeded(heif_encoder_set_lossy_quality(encoder.get(), quality)) ||
        !succeeded(heif_context_encode_image(context.get(), heifImage.get(), encoder.get(), nullptr,
                                             &encoded)))
        return false;
    const HandlePtr handle(encoded);
    // Metadata libheif refuses is left out rather than failing the save.
    addMetadata(context.get(), handle.get(), m_exif, m_xmp);
    heif_writer writer{1, writeToDevice};
    return succeeded(heif_context_write(context.get(), &writer, out));
}

QVariant HeifHandler::option(ImageOption option) const
{
    if (option == Size) {
        if (const Source* source = this->source()) {
            return QSize(heif_image_handle_get_width(source->primary.get()),
                         heif_image_handle_get_height(source->primary.get()));
        }
        return {};
    }
    if (option == Quality)
        return m_quality;
    if (option == Description) {
        if (const Source* source = this->source())
            return descriptionOf(source->primary.get(), source->turned);
        return {};
    }
    return {};
}

void HeifHandler::setOption(ImageOption option, const QVariant& value)
{
    if (option == Quality)
        m_quality = value.toInt();
    if (option == Description) {
        const QString description = value.toString();
        m_exif = base64Value(description, kExifKey);
        m_xmp = base64Value(description, kXmpKey);
    }
}

bool HeifHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == Quality || option == Description;
}
