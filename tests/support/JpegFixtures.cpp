// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegFixtures.h"

#include "ImageFixtures.h"

#include <algorithm>
#include <QColorSpace>
#include <QImage>
#include <vector>

namespace {

// Builds JPEG files in memory with libjpeg from an Encoding, and reads back the segments such a
// file holds. encoded() draws a synthetic picture, configures the compressor, writes the extra
// segments and then feeds the rows one by one; write() saves the result. The order of the libjpeg
// calls matters: the defaults come before the settings that change them, and segments go between
// the start and the first row. segmentsOf() works through Reading, which keeps a decompressor
// alive over bytes that stay the caller's.
QImage picture(QSize size, QRect art, QRgb margin)
{
    QImage image(size, QImage::Format_RGB32);
    // Within art the picture is darkened, so its every pixel stands out
    // from a light margin however the codec rounds it.
    const int shift = art.isEmpty() ? 0 : 2;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = art.isEmpty() || art.contains(x, y);
            image.setPixel(x, y,
                           inside ? qRgb(((x * 37 + y * 3) & 0xff) >> shift,
                                         ((y * 23 + (x ^ y) * 5) & 0xff) >> shift,
                                         ((x * y + 40) & 0xff) >> shift)
                                  : margin);
        }
    }
    return image;
}

// A scan script of count scans for three components (see Encoding::scans):
// the DC of all three at once, then for each component and coefficient a
// first scan at a shift of up to 10 bits and a refinement for each bit.
std::vector<jpeg_scan_info> scanScript(int count)
{
    constexpr int kComponents = 3;
    constexpr int kMaxShift = 10;
    std::vector<jpeg_scan_info> script;
    // A progressive file must send a component's DC before its AC, and only DC scans may hold
    // several components.
    script.push_back({kComponents, {0, 1, 2, 0}, 0, 0, 0, 0});
    // The DC scan and 3 × 63 first scans make 190, and the rest become refinements. A count of 205
    // leaves 15: ten for the first coefficient and five for the second. A count below 190 still
    // gives 190 scans, and ten for each of the 189 coefficients makes 2080 the most.
    int extra = count - 1 - kComponents * 63;
    for (int c = 0; c < kComponents; ++c) {
        for (int k = 1; k < 64; ++k) {
            const int shift = std::clamp(extra, 0, kMaxShift);
            extra -= shift;
            // The last two numbers are the previous and the new bit position. A shift of 2 gives
            // 0, 2 and then the refinements 2, 1 and 1, 0, ending at full precision.
            script.push_back({1, {c, 0, 0, 0}, k, k, 0, shift});
            for (int bit = shift; bit > 0; --bit)
                script.push_back({1, {c, 0, 0, 0}, k, k, bit, bit - 1});
        }
    }
    return script;
}

void writeSegment(jpeg_compress_struct& info, int marker, const QByteArray& data)
{
    jpeg_write_marker(&info, marker, reinterpret_cast<const JOCTET*>(data.constData()),
                      unsigned(data.size()));
}

} // namespace

namespace JpegFixtures {

QByteArray exifWithOrientation(int orientation)
{
    // The length is passed because the block holds zero bytes, where a plain literal would end.
    // The orientation follows low byte first, filled up to four bytes, then a zero offset for no
    // further directory.
    QByteArray block("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    block.append(char(orientation)).append('\0').append("\0\0", 2).append("\0\0\0\0", 4);
    return block;
}

QByteArray exifWithLongOrientation(int orientation)
{
    // The literal already holds the value's three high bytes, so the orientation appended next is
    // its lowest.
    QByteArray block("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x04\0\0\0\x01\0\0\0", 27);
    return block.append(char(orientation)).append("\0\0\0\0", 4);
}

QByteArray encoded(const Encoding& encoding)
{
    const QImage rgb = picture(encoding.size, encoding.art, encoding.margin);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and may replace it as it grows; buffer and size are final only
    // after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    switch (encoding.colour) {
    case Encoding::Colour::Rgb:
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        break;
    case Encoding::Colour::Grey:
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        break;
    case Encoding::Colour::Cmyk:
        info.input_components = 4;
        info.in_color_space = JCS_CMYK;
        break;
    }
    // Needs the input colour space set above, and resets quality, sampling and scans, so those
    // must follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (encoding.colour == Encoding::Colour::Rgb) {
        info.comp_info[0].h_samp_factor = encoding.lumaH;
        info.comp_info[0].v_samp_factor = encoding.lumaV;
    }
    // Declared out here because info keeps only a pointer to the script, which must last until
    // compression ends. A scan count takes precedence over progressive.
    std::vector<jpeg_scan_info> script;
    if (encoding.scans > 0) {
        script = scanScript(encoding.scans);
        info.scan_info = script.data();
        info.num_scans = int(script.size());
    } else if (encoding.progressive) {
        jpeg_simple_progression(&info);
    }
    info.restart_interval = encoding.restartInterval;
    if (encoding.dotsPerInch > 0) {
        info.density_unit = 1;
        info.X_density = UINT16(encoding.dotsPerInch);
        info.Y_density = UINT16(encoding.dotsPerInch);
    }
    jpeg_start_compress(&info, TRUE);
    // Segments can be written only after the start and before the first row. Their order in the
    // file is Exif, ICC, comment, then the caller's own.
    if (encoding.orientation > 0)
        writeSegment(info, JPEG_APP0 + 1, exifWithOrientation(encoding.orientation));
    if (encoding.icc) {
        const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(icc.constData()),
                               unsigned(icc.size()));
    }
    if (!encoding.comment.isEmpty())
        writeSegment(info, JPEG_COM, encoding.comment);
    for (const Segment& segment : encoding.segments)
        writeSegment(info, segment.marker, segment.data);
    // Four samples a pixel, the most that any of the colours needs.
    std::vector<JSAMPLE> row(std::size_t(rgb.width()) * 4);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        const auto* pixels = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        JSAMPLE* out = row.data();
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = pixels[x];
            switch (encoding.colour) {
            case Encoding::Colour::Rgb:
                *out++ = JSAMPLE(qRed(p));
                *out++ = JSAMPLE(qGreen(p));
                *out++ = JSAMPLE(qBlue(p));
                break;
            case Encoding::Colour::Grey:
                *out++ = JSAMPLE(qGray(p));
                break;
            // Inside art the fourth sample stays between 128 and 255: x = 50 gives 255 - (150 &
            // 127) = 233.
            case Encoding::Colour::Cmyk:
                *out++ = JSAMPLE(qRed(p));
                *out++ = JSAMPLE(qGreen(p));
                *out++ = JSAMPLE(qBlue(p));
                // Stored inverted, as Adobe writes CMYK: 255 is no ink.
                *out++ = JSAMPLE(encoding.art.isEmpty() || encoding.art.contains(x, y)
                                     ? 255 - (x * 3 & 0x7f)
                                     : 255);
                break;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copies the bytes, as the buffer came from malloc and is freed next.
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

bool write(const QString& path, const Encoding& encoding)
{
    return ImageFixtures::writeAll(path, encoded(encoding));
}

Reading::Reading(const QByteArray& jpeg)
{
    // Set before the decompressor is created, since creating it can already report an error. info
    // then points into this object, so a Reading must not be copied.
    info.err = jpeg_std_error(&m_errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
}

Reading::~Reading()
{
    jpeg_destroy_decompress(&info);
}

QList<Segment> segmentsOf(const QByteArray& jpeg)
{
    Reading reading(jpeg);
    jpeg_decompress_struct& info = reading.info;
    // Must come before the header is read, or libjpeg skips the segments. 0xffff is more than a
    // segment can hold, so none is cut short.
    jpeg_save_markers(&info, JPEG_COM, 0xffff);
    for (int app = 0; app < 16; ++app)
        jpeg_save_markers(&info, JPEG_APP0 + app, 0xffff);
    // Reads up to the first scan, so segments after that point are not listed.
    jpeg_read_header(&info, TRUE);
    QList<Segment> segments;
    // The list belongs to the decompressor and goes with reading, so each segment's data is copied
    // out.
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        segments.append({m->marker, QByteArray(reinterpret_cast<const char*>(m->data),
                                               qsizetype(m->data_length))});
    return segments;
}

} // namespace JpegFixtures
