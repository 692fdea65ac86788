// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/JpegCrop.h"

#include "filesystem/NativePath.h"
#include "imagefile/ImageFile.h"
#include "JpegBlockArrays.h"
#include "JpegDecode.h"
#include "JpegErrors.h"
#include "JpegOutput.h"
#include "Metadata.h"
#include "PixelMemory.h"
#include "SourceReading.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <QCoreApplication>
#include <QImageIOHandler>
#include <QScopeGuard>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>
// After jpeglib.h (through JpegErrors.h), which it needs.
#include <jerror.h>

namespace {

// Why a crop cannot be made, before it is told as a Failure.
enum class Problem {
    NotJpeg,
    Damaged,
    OutsideImage,
    OutOfMemory,
};
using ImageFile::JpegErrors::ErrorJump;

constexpr QByteArrayView kExifHeader("Exif\0\0", 6);
constexpr QByteArrayView kXmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
// A marker segment's length field counts itself.
constexpr qsizetype kMaxSegmentData = 0xffff - 2;

// One segment to write after the start of the image, in the source's order.
struct Segment
{
    int marker;
    const JOCTET* data;
    unsigned length;
};

// Where the kept blocks start and how large the cropped picture is, as
// stored.
struct Plan
{
    JDIMENSION left;
    JDIMENSION top;
    JDIMENSION width;
    JDIMENSION height;
};

// The source's decompressor and the crop's compressor, sharing one error
// manager, torn down however the crop ends.
struct Transcoding
{
    jpeg_decompress_struct source{};
    jpeg_compress_struct target{};
    ErrorJump errors{};
    ImageFile::JpegOutput::Output output;
    bool failedForMemory = false;
    ImageFile::JpegBlockArrays arrays;

    Transcoding()
    {
        source.err = ImageFile::JpegErrors::jumping(errors);
        target.err = source.err;
        jpeg_create_decompress(&source);
        jpeg_create_compress(&target);
        arrays.install(source, target);
    }
    ~Transcoding()
    {
        jpeg_destroy_compress(&target);
        jpeg_destroy_decompress(&source);
    }
    Transcoding(const Transcoding&) = delete;
    Transcoding& operator=(const Transcoding&) = delete;
};

bool readHeader(Transcoding& t, const unsigned char* jpeg, unsigned long size)
{
    if (setjmp(t.errors.jump) != 0)
        return false;
    jpeg_mem_src(&t.source, jpeg, size);
    jpeg_save_markers(&t.source, JPEG_COM, 0xffff);
    for (int app = 0; app < 16; ++app)
        jpeg_save_markers(&t.source, JPEG_APP0 + app, 0xffff);
    return jpeg_read_header(&t.source, TRUE) == JPEG_HEADER_OK;
}

// The same from a file, which libjpeg reads a few kilobytes at a time and
// only as far as the header goes.
bool readHeader(Transcoding& t, FILE* file)
{
    if (setjmp(t.errors.jump) != 0)
        return false;
    jpeg_stdio_src(&t.source, file);
    jpeg_save_markers(&t.source, JPEG_APP0 + 1, 0xffff);
    return jpeg_read_header(&t.source, TRUE) == JPEG_HEADER_OK;
}

// The compressor is given the source's coefficients cropped to plan and
// writes them with the source's quantisation tables, scan kind and markers (the JFIF
// and Adobe segments among those copied, so libjpeg writes none of its own).
bool transcode(Transcoding& t, const Plan& plan, const Segment* segments, std::size_t count)
{
    if (setjmp(t.errors.jump) != 0) {
        t.failedForMemory = t.errors.manager.msg_code == JERR_OUT_OF_MEMORY;
        return false;
    }
    jpeg_decompress_struct& src = t.source;
    jpeg_compress_struct& dst = t.target;
    jvirt_barray_ptr* blocks = jpeg_read_coefficients(&src);

    jpeg_copy_critical_parameters(&src, &dst);
    dst.image_width = plan.width;
    dst.image_height = plan.height;
    dst.write_JFIF_header = FALSE;
    dst.write_Adobe_marker = FALSE;
    dst.arith_code = src.arith_code;
    dst.restart_interval = src.restart_interval;
    // The standard Huffman tables, as most sources have them: tables made
    // for the crop would make it some 7% smaller but, being gathered in a
    // pass of their own, nearly double its time. (libjpeg makes them
    // for a progressive file all the same.)
    dst.optimize_coding = FALSE;
    if (src.progressive_mode)
        jpeg_simple_progression(&dst);

    // The kept blocks move up and left within the source's own arrays,
    // which the compressor then reads as a smaller picture: no second copy
    // of the coefficients. Each block moves to a place at or before its own,
    // so going row by row, left to right, reads every block before it is
    // overwritten. libjpeg-turbo holds the arrays wholly in memory (it has
    // no backing store), so two rows accessed at once both stay valid.
    for (int c = 0; c < src.num_components; ++c) {
        const jpeg_component_info& component = src.comp_info[c];
        const auto blocksFor = [](JDIMENSION pixels, int sampling, int maxSampling) {
            const auto grid = JDIMENSION(DCTSIZE * maxSampling);
            return (pixels * JDIMENSION(sampling) + grid - 1) / grid;
        };
        const JDIMENSION across =
            blocksFor(plan.width, component.h_samp_factor, src.max_h_samp_factor);
        const JDIMENSION down =
            blocksFor(plan.height, component.v_samp_factor, src.max_v_samp_factor);
        const JDIMENSION leftBlock = plan.left / JDIMENSION(DCTSIZE * src.max_h_samp_factor) *
                                     JDIMENSION(component.h_samp_factor);
        const JDIMENSION topBlock = plan.top / JDIMENSION(DCTSIZE * src.max_v_samp_factor) *
                                    JDIMENSION(component.v_samp_factor);
        if (leftBlock == 0 && topBlock == 0)
            continue;
        const auto common = reinterpret_cast<j_common_ptr>(&src);
        for (JDIMENSION row = 0; row < down; ++row) {
            JBLOCKROW from =
                (*src.mem->access_virt_barray)(common, blocks[c], row + topBlock, 1, FALSE)[0];
            JBLOCKROW to = (*src.mem->access_virt_barray)(common, blocks[c], row, 1, TRUE)[0];
            std::memmove(to, from + leftBlock, sizeof(JBLOCK) * std::size_t(across));
        }
    }
    jpeg_write_coefficients(&dst, blocks);
    for (std::size_t i = 0; i < count; ++i)
        jpeg_write_marker(&dst, segments[i].marker, segments[i].data, segments[i].length);
    jpeg_finish_compress(&dst);
    return true;
}

using ImageFile::JpegCrop::Header;

QByteArrayView segmentData(const jpeg_marker_struct& marker)
{
    return QByteArrayView(reinterpret_cast<const char*>(marker.data),
                          qsizetype(marker.data_length));
}

// The first APP1 segment that starts with header, or none.
const jpeg_marker_struct* app1(const jpeg_decompress_struct& info, QByteArrayView header)
{
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && segmentData(*m).startsWith(header))
            return m;
    }
    return nullptr;
}

// What follows header in the segment; empty for none.
QByteArray bodyOf(const jpeg_marker_struct* segment, QByteArrayView header)
{
    return segment ? segmentData(*segment).sliced(header.size()).toByteArray() : QByteArray();
}

Header headerIn(const jpeg_decompress_struct& info)
{
    Header h;
    h.stored = QSize(int(info.image_width), int(info.image_height));
    h.grid = QSize(DCTSIZE * info.max_h_samp_factor, DCTSIZE * info.max_v_samp_factor);
    h.orientation = ImageFile::JpegDecode::orientationOf(info);
    return h;
}

// The stored rectangle shown at upright once the orientation's mirror, flip
// and quarter turn are applied, in that order (see transformationFor).
QRect toUpright(QRect r, QSize stored, QImageIOHandler::Transformations turn)
{
    if (turn & QImageIOHandler::TransformationMirror)
        r.moveLeft(stored.width() - r.right() - 1);
    if (turn & QImageIOHandler::TransformationFlip)
        r.moveTop(stored.height() - r.bottom() - 1);
    if (turn & QImageIOHandler::TransformationRotate90)
        r = QRect(stored.height() - r.bottom() - 1, r.left(), r.height(), r.width());
    return r;
}

// The inverse of toUpright: the same steps undone in the other order.
QRect toStored(QRect r, QSize stored, QImageIOHandler::Transformations turn)
{
    if (turn & QImageIOHandler::TransformationRotate90)
        r = QRect(r.top(), stored.height() - r.right() - 1, r.height(), r.width());
    if (turn & QImageIOHandler::TransformationFlip)
        r.moveTop(stored.height() - r.bottom() - 1);
    if (turn & QImageIOHandler::TransformationMirror)
        r.moveLeft(stored.width() - r.right() - 1);
    return r;
}

QSize uprightSize(const Header& h)
{
    return ImageFile::transformationFor(h.orientation) & QImageIOHandler::TransformationRotate90
               ? h.stored.transposed()
               : h.stored;
}

constexpr QByteArrayView kStartOfImage("\xff\xd8\xff", 3);

// jpeg's header, read into t, or why not.
std::variant<Header, Problem> headerFrom(Transcoding& t, const QByteArray& jpeg)
{
    if (!jpeg.startsWith(kStartOfImage))
        return Problem::NotJpeg;
    if (!readHeader(t, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                    static_cast<unsigned long>(jpeg.size())))
        return Problem::Damaged;
    return headerIn(t.source);
}

// The stored rectangle a crop to wanted keeps of a file with that header,
// or why there is none.
std::variant<QRect, Problem> storedKept(const Header& header, const QRect& wanted)
{
    if (wanted.isEmpty() || !QRect(QPoint(), uprightSize(header)).contains(wanted))
        return Problem::OutsideImage;
    const QRect r =
        toStored(wanted, header.stored, ImageFile::transformationFor(header.orientation));
    const int left = r.left() / header.grid.width() * header.grid.width();
    const int top = r.top() / header.grid.height() * header.grid.height();
    return QRect(QPoint(left, top), r.bottomRight());
}

// The same once the header is read into source; header is set to it.
std::variant<QRect, Problem> storedKept(const jpeg_decompress_struct& source, const QRect& wanted,
                                        Header& header)
{
    header = headerIn(source);
    return storedKept(header, wanted);
}

QRect toUpright(const QRect& stored, const Header& header)
{
    return toUpright(stored, header.stored, ImageFile::transformationFor(header.orientation));
}

// The segment's new bytes, header included, when exiv2 could rewrite it
// and it still fits; otherwise empty and the segment is copied as it was
// (an Exif that lost its orientation would show the crop turned).
QByteArray rewritten(QByteArrayView header, const QByteArray& body)
{
    if (body.isEmpty() || header.size() + body.size() > kMaxSegmentData)
        return {};
    return header.toByteArray() + body;
}

// The source's segments as the crop holds them, and the storage of those
// it rewrote.
struct Segments
{
    std::vector<Segment> list;
    QByteArray exif;
    QByteArray xmp;
};

void collectSegments(const jpeg_decompress_struct& info, QSize storedSize, Segments& segments)
{
    const jpeg_marker_struct* exif = app1(info, kExifHeader);
    const jpeg_marker_struct* xmp = app1(info, kXmpHeader);
    const ImageFile::EmbeddedMetadata cropped = ImageFile::Metadata::cropped(
        {bodyOf(exif, kExifHeader), bodyOf(xmp, kXmpHeader)}, storedSize);
    segments.exif = rewritten(kExifHeader, cropped.exif);
    segments.xmp = rewritten(kXmpHeader, cropped.xmp);
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        const QByteArray* replacement = m == exif  ? &segments.exif
                                        : m == xmp ? &segments.xmp
                                                   : nullptr;
        if (replacement && !replacement->isEmpty())
            segments.list.push_back({m->marker,
                                     reinterpret_cast<const JOCTET*>(replacement->constData()),
                                     unsigned(replacement->size())});
        else
            segments.list.push_back({m->marker, m->data, m->data_length});
    }
}

} // namespace

namespace ImageFile::JpegCrop {

namespace {

Failure failureOf(Problem problem)
{
    switch (problem) {
    case Problem::NotJpeg:
        return Failure(Failure::Kind::NotAnImage,
                       QCoreApplication::translate("ImageFile", "not a JPEG file"));
    case Problem::Damaged:
        break;
    case Problem::OutsideImage:
        return Failure(
            Failure::Kind::Refused,
            QCoreApplication::translate("ImageFile", "the area is not inside the image"));
    case Problem::OutOfMemory:
        return Failure(Failure::Kind::TooLarge,
                       QCoreApplication::translate("ImageFile", "not enough memory"));
    }
    return Failure(Failure::Kind::Damaged,
                   QCoreApplication::translate("ImageFile", "damaged or incomplete image"));
}

} // namespace

Result<Header> headerOf(const QByteArray& jpeg)
{
    Transcoding t;
    auto header = headerFrom(t, jpeg);
    if (const auto* problem = std::get_if<Problem>(&header))
        return failureOf(*problem);
    return std::get<Header>(header);
}

Result<Header> readHeader(const QString& path)
{
    // Not blocking, and nothing but a regular file: a pipe may never end.
    const int fd = ::open(NativePath::toBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return loadFailure(errno == ENOENT ? Failure::Kind::Missing : Failure::Kind::Unreadable,
                           errno);
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return loadFailure(Failure::Kind::NotAnImage);
    }
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        return loadFailure(Failure::Kind::Unreadable, error);
    }
    const auto closing = qScopeGuard([file] { std::fclose(file); });
    char start[kStartOfImage.size()];
    if (std::fread(start, 1, sizeof start, file) != sizeof start ||
        kStartOfImage != QByteArrayView(start, sizeof start) || std::fseek(file, 0, SEEK_SET) != 0)
        return failureOf(Problem::NotJpeg);
    Transcoding t;
    if (!readHeader(t, file))
        return failureOf(Problem::Damaged);
    return headerIn(t.source);
}

namespace {

// The kept rectangle upright, or why there is none.
Result<QRect> uprightKept(const std::variant<QRect, Problem>& kept, const Header& header)
{
    if (const auto* problem = std::get_if<Problem>(&kept))
        return failureOf(*problem);
    return toUpright(std::get<QRect>(kept), header);
}

// The crop of the file whose header t holds to kept, its coefficients read
// now or, after a buffered decode, already held.
Result<Cropped> cropped(Transcoding& t, const std::variant<QRect, Problem>& kept,
                        const Header& header, std::size_t sourceSize)
{
    if (const auto* problem = std::get_if<Problem>(&kept))
        return failureOf(*problem);
    const QRect stored = std::get<QRect>(kept);
    Segments segments;
    collectSegments(t.source, stored.size(), segments);
    // Room for as much as the source held and an eighth: the standard
    // Huffman tables (see transcode) make a crop of nearly the whole of a
    // file coded with tables of its own a few percent larger than it, and
    // outgrowing the room doubles it.
    if (!t.output.attach(t.target, sourceSize + sourceSize / 8))
        return failureOf(Problem::OutOfMemory);
    const Plan plan{JDIMENSION(stored.left()), JDIMENSION(stored.top()), JDIMENSION(stored.width()),
                    JDIMENSION(stored.height())};
    if (!transcode(t, plan, segments.list.data(), segments.list.size()))
        return failureOf(t.failedForMemory ? Problem::OutOfMemory : Problem::Damaged);
    return Cropped{t.output.take(), toUpright(stored, header)};
}

} // namespace

Result<QRect> keptRect(const Header& header, const QRect& wanted)
{
    return uprightKept(storedKept(header, wanted), header);
}

Result<QRect> keptRect(const QByteArray& jpeg, const QRect& wanted)
{
    Transcoding t;
    const auto header = headerFrom(t, jpeg);
    if (const auto* problem = std::get_if<Problem>(&header))
        return failureOf(*problem);
    return keptRect(std::get<Header>(header), wanted);
}

Result<Cropped> crop(const QByteArray& jpeg, const QRect& wanted)
{
    Transcoding t;
    const auto read = headerFrom(t, jpeg);
    if (const auto* problem = std::get_if<Problem>(&read))
        return failureOf(*problem);
    const Header& header = std::get<Header>(read);
    return cropped(t, storedKept(header, wanted), header, std::size_t(jpeg.size()));
}

// The rows a decode for a sink hands over at once: as many as the artwork
// profile reads in one go.
constexpr int kStripRows = 64;

// A file read into memory of its own (see PixelMemory): a photo's bytes
// are megabytes of fresh pages too.
struct FileMemory
{
    ImageFile::PixelMemory::Mapping mapping;
    FileMemory() = default;
    FileMemory(const FileMemory&) = delete;
    FileMemory& operator=(const FileMemory&) = delete;
    ~FileMemory() { ImageFile::PixelMemory::release(mapping); }
    void release()
    {
        ImageFile::PixelMemory::release(mapping);
        mapping = {};
    }
};

struct Decoded::State
{
    FileMemory file; // first, so that it goes last
    QByteArray jpeg; // the source reads it in place; file's, when read there
    Transcoding t;
    QImage image;
    // False when the pixels were left to Qt's reader: the crop then reads
    // the blocks from jpeg itself.
    bool held = false;
    bool cut = false;
    std::size_t sourceSize = 0; // jpeg's, which goes once the blocks are held
};

Decoded::Decoded(std::unique_ptr<State> state) : m_state(std::move(state)) {}

Decoded::~Decoded() = default;

namespace {

// The pixels into state's image or, given a sink, to the sink a strip at a
// time; none when the header does not read, and Damaged for a damaged file.
Result<std::unique_ptr<Decoded::State>> decodedState(std::unique_ptr<Decoded::State> state,
                                                     std::int64_t limitBytes, StripSink* sink)
{
    if (std::holds_alternative<Problem>(headerFrom(state->t, state->jpeg))) {
        if (state->t.errors.damaged)
            return failureOf(Problem::Damaged);
        return std::unique_ptr<Decoded::State>();
    }
    state->sourceSize = std::size_t(state->jpeg.size());
    if (sink) {
        state->held = JpegDecode::decodeKeepingBlocks(state->t.source, state->t.errors, limitBytes,
                                                      *sink, kStripRows);
    } else if (auto image =
                   JpegDecode::decodeKeepingBlocks(state->t.source, state->t.errors, limitBytes)) {
        state->image = std::move(*image);
        state->held = true;
    }
    if (state->t.errors.damaged)
        return failureOf(Problem::Damaged);
    if (state->held) {
        // The decode read the coded data to its end: the crop needs only
        // the blocks and the saved markers, so the file's bytes go before
        // the cropped file is made.
        state->jpeg = QByteArray();
        state->file.release();
    }
    return state;
}

// The same for the rest of file, read into memory of its own.
Result<std::unique_ptr<Decoded::State>> fileState(QIODevice& file, std::int64_t limitBytes,
                                                  StripSink* sink)
{
    auto state = std::make_unique<Decoded::State>();
    const qint64 size = file.size() - file.pos();
    if (size <= 0)
        return std::unique_ptr<Decoded::State>();
    auto* bytes = PixelMemory::map(std::size_t(size), state->file.mapping);
    if (!bytes || file.read(reinterpret_cast<char*>(bytes), size) != size)
        return std::unique_ptr<Decoded::State>();
    state->jpeg = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    return decodedState(std::move(state), limitBytes, sink);
}

} // namespace

Result<std::unique_ptr<Decoded>> Decoded::made(Result<std::unique_ptr<State>> state)
{
    if (!state)
        return state.error();
    if (!*state)
        return std::unique_ptr<Decoded>();
    return std::unique_ptr<Decoded>(new Decoded(std::move(*state)));
}

Result<std::unique_ptr<Decoded>> Decoded::decode(QByteArray jpeg, std::int64_t limitBytes)
{
    auto state = std::make_unique<State>();
    state->jpeg = std::move(jpeg);
    return made(decodedState(std::move(state), limitBytes, nullptr));
}

Result<std::unique_ptr<Decoded>> Decoded::decode(QIODevice& file, std::int64_t limitBytes)
{
    return made(fileState(file, limitBytes, nullptr));
}

Result<std::unique_ptr<Decoded>> Decoded::decode(QIODevice& file, std::int64_t limitBytes,
                                                 StripSink& sink)
{
    return made(fileState(file, limitBytes, &sink));
}

bool Decoded::decodedHere() const
{
    return m_state->held;
}

QImage Decoded::takeImage()
{
    return std::exchange(m_state->image, QImage());
}

Result<Header> headerOf(const Decoded& decoded)
{
    if (!decoded.m_state->held)
        return headerOf(decoded.m_state->jpeg);
    return headerIn(decoded.m_state->t.source);
}

Result<QRect> keptRect(const Decoded& decoded, const QRect& wanted)
{
    if (!decoded.m_state->held)
        return keptRect(decoded.m_state->jpeg, wanted);
    Header header;
    const auto kept = storedKept(decoded.m_state->t.source, wanted, header);
    return uprightKept(kept, header);
}

Result<Cropped> crop(Decoded& decoded, const QRect& wanted)
{
    Decoded::State& state = *decoded.m_state;
    if (state.cut)
        return Failure(Failure::Kind::Refused,
                       QCoreApplication::translate("ImageFile", "the image was already cropped"));
    if (!state.held) {
        state.cut = true;
        return crop(state.jpeg, wanted);
    }
    Header header;
    const auto kept = storedKept(state.t.source, wanted, header);
    // Cut or failed, the transcode has moved the blocks.
    state.cut = std::holds_alternative<QRect>(kept);
    return cropped(state.t, kept, header, state.sourceSize);
}

} // namespace ImageFile::JpegCrop
