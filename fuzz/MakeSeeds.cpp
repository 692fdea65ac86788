// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the fuzz targets' seed corpus into the folder given: tiny images of
// all eight formats in the layouts their decoders branch on, some with
// Exif, XMP and a colour profile, and those three blocks on their own.
// Everything is made here, by Qt's writers, our own encoders and the codec
// libraries, so the corpus holds no file from elsewhere.
#include "imagefile/ImageFile.h"

#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <functional>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QtEndian>
#include <vector>

namespace {

// Generates small images and metadata blocks in memory and writes each to a named file in one
// folder. writeAll() pairs the names with bytes from Qt's writers, the program's encoders, libpng,
// libjpeg, giflib and hand-laid BMP, TIFF and WebP structures. An empty array stands for a
// generator that failed. Seeds::put() reports it, as it does a failed write or an image that loads
// as another type, and carries on with the rest. main() makes the folder before anything is
// written and turns the collected failure into the exit code.
constexpr int kWidth = 13;
// The hand-written formats rely on these small sizes: a row's 39 RGB bytes must fit one PackBits
// literal of at most 128, and the RLE rows need a width above 8.
constexpr int kHeight = 9;

// White margins around a gradient, so a trim has something to cut; the
// alpha variant fades the margin out instead.
QImage artwork(QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The inside spans columns 3 to 10 and rows 2 to 5, which leaves margins of 3 left, 2
            // right, 2 above and 3 below.
            const bool inside = x >= 3 && x < kWidth - 2 && y >= 2 && y < kHeight - 3;
            image.setPixel(x, y,
                           inside ? qRgba(x * 19, y * 28, 200 - x * 10, 255)
                                  : qRgba(255, 255, 255, x * 20));
        }
    }
    // Drawing happens in ARGB32 because setPixel takes an index, not a colour, in palette formats;
    // the conversion then builds the palette.
    return image.convertToFormat(format);
}

// Writes seeds into a folder that must already exist and remembers whether any of them failed. The
// flag is never cleared, so one look at the end covers the whole run.
class Seeds
{
public:
    explicit Seeds(const QString& folder) : m_dir(folder) {}

    bool put(const QString& name, const QByteArray& bytes)
    {
        // Generators signal failure with an empty array, so no seed may be empty on purpose.
        if (bytes.isEmpty()) {
            std::fprintf(stderr, "no bytes for %s\n", qPrintable(name));
            m_failed = true;
            return false;
        }
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            m_failed = true;
            return false;
        }
        // Closing flushes what QFile still buffers; the check that follows opens the file again by
        // its path and would otherwise see it incomplete.
        file.close();
        return loadsAsNamed(file.fileName());
    }

    bool failed() const { return m_failed; }

private:
    // A seed that does not decode would start the fuzzer off outside the
    // decoder it stands for: each image must load as the type its name says.
    bool loadsAsNamed(const QString& path)
    {
        const auto named = FileType::fromExtension(QFileInfo(path).suffix());
        // A suffix that names no image type passes without a load, which leaves room for the raw
        // metadata blocks.
        if (!named)
            return true;
        const auto loaded = ImageFile::load(path);
        if (loaded && loaded->type == *named)
            return true;
        std::fprintf(stderr, "%s does not load as %s\n", qPrintable(path),
                     qPrintable(named->identifier()));
        m_failed = true;
        return false;
    }

    QDir m_dir;
    bool m_failed = false;
};

// Encodes into memory with Qt's writer. The optional callback runs after the writer is made and
// before it writes, which is when quality, compression and the like must be set. A failed write
// gives an empty array, whatever bytes had already reached the buffer.
QByteArray qtWritten(const QImage& image, const char* format,
                     const std::function<void(QImageWriter&)>& configure = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (configure)
        configure(writer);
    return writer.write(image) ? bytes : QByteArray();
}

// The bare lossy mark, for a seed that goes through the program's encoder without metadata.
ImageFile::SourceTraits lossySource()
{
    ImageFile::SourceTraits source;
    source.lossy = true;
    return source;
}

// Exif and XMP that agree with each other: both give orientation 6 and a width of 13. The Exif is
// serialised big-endian by Exiv2, the XMP is spelled out as a complete packet.
ImageFile::EmbeddedMetadata metadata()
{
    Exiv2::ExifData exif;
    // Orientation 6 asks for a quarter turn when shown, so the 13 by 9 pixels would appear as 9 by
    // 13.
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Image.ImageDescription"] = "seed";
    exif["Exif.Photo.PixelXDimension"] = uint32_t(kWidth);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(kHeight);
    exif["Exif.Photo.DateTimeOriginal"] = "2020:01:02 03:04:05";
    exif["Exif.GPSInfo.GPSVersionID"] = "2 2 0 0";
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::bigEndian, exif);
    const QByteArray xmp =
        "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" tiff:Orientation=\"6\" "
        "tiff:ImageWidth=\"13\"><dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">seed</rdf:li>"
        "</rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>"
        "<?xpacket end=\"w\"?>";
    // The Exif block can contain zero bytes and needs its length; the XMP is plain text and ends
    // at its terminator.
    return {QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size())), xmp};
}

// Our own encoders, as a save writes: with Exif, XMP and a colour profile.
QByteArray encodedWithMetadata(const FileType& type, bool lossy,
                               QImage::Format format = QImage::Format_ARGB32)
{
    QImage image = artwork(format);
    // This only labels the pixels with the colour space and does not convert their values.
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    ImageFile::SourceTraits source;
    source.lossy = lossy;
    source.metadata = metadata();
    return ImageFile::encode(image, type, source).value_or(QByteArray());
}

// Our encoder marks every HEIF file as HEIC; files from elsewhere often
// carry the generic major brand and name the codec among the compatible
// ones, which the reader tells apart as HEIF.
QByteArray genericBrandHeif()
{
    QByteArray bytes = encodedWithMetadata(FileType::heif(), true);
    // Bytes 4 to 7 hold the box type and 8 to 11 the major brand. Any other start gives an empty
    // seed, which put() reports.
    if (bytes.mid(4, 8) != "ftypheic")
        return {};
    // The new brand is four bytes like the old one, so no box size or offset in the file changes.
    return bytes.replace(8, 4, "mif1");
}

// PNG layouts Qt does not write: interlaced, 2-bit grey, 16-bit grey, and a
// palette with transparency.
QByteArray libpngWritten(int colorType, int bitDepth, bool interlaced)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so it must be set before the calls
    // below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<QByteArray*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<char*>(data), qsizetype(length));
        },
        nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A palette image must have its PLTE before the pixels, and tRNS follows PLTE. Alpha is given
    // for the first two entries alone; the other two count as opaque.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4] = {{255, 255, 255}, {200, 0, 0}, {0, 150, 0}, {0, 0, 120}};
        png_byte alpha[2] = {0, 128};
        png_set_PLTE(png, info, palette, 4);
        png_set_tRNS(png, info, alpha, 2, nullptr);
    }
    png_set_gAMA(png, info, 0.45455);
    png_text text{};
    // Compressed text gives the reader a second deflate stream to unpack, apart from the pixels.
    text.compression = PNG_TEXT_COMPRESSION_zTXt;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("seed");
    png_set_text(png, info, &text, 1);
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    // Rounds a row up to whole bytes: 13 grey pixels of 2 bits are 26 bits, and (26 + 7) / 8 = 4.
    const std::size_t rowBytes = (std::size_t(kWidth) * channels * bitDepth + 7) / 8;
    std::vector<png_byte> row(rowBytes);
    // Gives 7 passes for an interlaced image and 1 otherwise. Each pass is handed every full row
    // and libpng picks the pixels it needs, so a row must hold the same bytes in all passes; it
    // depends on i and y alone.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < kHeight; ++y) {
            for (std::size_t i = 0; i < rowBytes; ++i)
                row[i] = png_byte(y >= 2 && y < kHeight - 2 ? (i * 37 + y * 11) : 0xff);
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// A CMYK JPEG, which Qt writes no longer; with restart markers.
QByteArray cmykJpeg()
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The error handler goes in first, since creating the compressor can already report an error.
    // The standard handler ends the process on a fatal error, so there is no failure path here.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // With a null buffer and zero size the library allocates the memory itself, and the caller has
    // to free it.
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // The defaults are chosen from the input colour space, so that must be set before; they also
    // reset the restart interval, so that must be set after.
    jpeg_set_defaults(&cinfo);
    // One restart interval per 8 by 8 block position: the 13 by 9 picture has 2 by 2 of them, so
    // markers fall between all four.
    cinfo.restart_interval = 1;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(std::size_t(kWidth) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = JSAMPLE(cinfo.next_scanline * 20 + i * 5);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The pointer and size are final only after jpeg_finish_compress, and the bytes must be copied
    // before the buffer is freed.
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

// Little-endian fields, as BMP and RIFF lay them out.
class LittleEndian
{
public:
    void u8(quint8 v) { m_bytes.append(char(v)); }
    void u16(quint16 v) { append(v, 2); }
    // Takes the low three bytes and drops the top one, so the value must stay below 1 << 24.
    void u24(quint32 v) { append(v, 3); }
    void u32(quint32 v) { append(v, 4); }
    void raw(const QByteArray& bytes) { m_bytes.append(bytes); }
    QByteArray& bytes() { return m_bytes; }

private:
    // Sends the lowest byte first: 0x0102 with a count of 2 becomes 02 01.
    void append(quint32 v, int count)
    {
        for (int i = 0; i < count; ++i)
            m_bytes.append(char((v >> (8 * i)) & 0xff));
    }
    QByteArray m_bytes;
};

// A BMP with a 40-byte header: bits 4 or 8 with compression 0 (none), 1
// (RLE8) or 2 (RLE4), or 16 bits uncompressed.
QByteArray handWrittenBmp(int bits, int compression, const QByteArray& pixels)
{
    // Sixteen palette entries for 4 bits, 256 for 8 and none for 16. The pixels then start at 14 +
    // 40 + 64 = 118, at 1078 or at 54.
    const quint32 colours = bits <= 8 ? (1u << bits) : 0;
    const quint32 offset = 14 + 40 + colours * 4;
    LittleEndian w;
    w.raw("BM");
    w.u32(offset + quint32(pixels.size()));
    w.u32(0);
    w.u32(offset);
    w.u32(40);
    w.u32(kWidth);
    // A positive height means the rows run from the bottom up, so the first row in the pixel data
    // is the lowest one shown.
    w.u32(kHeight);
    w.u16(1);
    w.u16(quint16(bits));
    w.u32(quint32(compression));
    w.u32(quint32(pixels.size()));
    w.u32(2835);
    w.u32(2835);
    w.u32(colours);
    w.u32(0);
    for (quint32 i = 0; i < colours; ++i)
        w.u32(i == 0 ? 0xffffff : (i * 0x102030) & 0xffffff);
    w.raw(pixels);
    return w.bytes();
}

// Uncompressed rows for handWrittenBmp(), given the bytes a row really uses. The first two and
// last two rows are zero.
QByteArray bmpRows(int rowBytes)
{
    // BMP rows end on a four-byte boundary: 7 bytes become 8, and 26 become 28.
    const int padded = (rowBytes + 3) / 4 * 4;
    QByteArray rows;
    for (int y = 0; y < kHeight; ++y) {
        for (int i = 0; i < padded; ++i)
            rows.append(char(y >= 2 && y < kHeight - 2 && i < rowBytes ? i * 17 + y : 0));
    }
    return rows;
}

// Runs of one index per row, a literal run on the middle row, then the end
// of the bitmap; RLE4 counts pixels, two to a byte.
QByteArray bmpRle(bool four)
{
    QByteArray data;
    for (int y = 0; y < kHeight; ++y) {
        // The middle row is made of a run of 4, a literal of 4 and a run of 13 - 8 = 5, which
        // again adds up to the full width.
        if (y == kHeight / 2) {
            data.append(char(4));
            data.append(char(four ? 0x12 : 3));
            // A zero starts an escape. The byte after it is a literal's length only from 3 up; 0,
            // 1 and 2 mean end of line, end of bitmap and a jump.
            data.append(char(0));
            data.append(char(4)); // literal of four pixels
            // Literals are padded to an even number of bytes. Four pixels take two bytes in RLE4
            // and four in RLE8, so neither needs padding.
            data.append(four ? QByteArray("\x34\x56", 2) : QByteArray("\x01\x02\x03\x04", 4));
            data.append(char(kWidth - 8));
            data.append(char(four ? 0x77 : 5));
        } else {
            data.append(char(kWidth));
            // An RLE4 run alternates between the two halves of its byte, so both get the same
            // index: row 3 gives 0x33.
            data.append(char(four ? (y & 0xf) * 0x11 : y));
        }
        data.append(char(0));
        data.append(char(0)); // end of line
    }
    data.append(char(0));
    data.append(char(1)); // end of bitmap
    return data;
}

// A two-page baseline TIFF: the first page grey and uncompressed, the second
// RGB and PackBits-compressed; Qt writes one page and no PackBits.
QByteArray twoPageTiff()
{
    LittleEndian w;
    w.raw("II");
    w.u16(42);
    // The first directory follows the eight header bytes directly.
    w.u32(8);
    struct Entry
    {
        quint16 tag, type;
        // The value field holds the value itself when it fits four bytes, and otherwise its offset
        // in the file. Little-endian order lets a 16-bit value be written as 32 bits here.
        quint32 count, value;
    };
    const auto writeIfd = [&w](const std::vector<Entry>& entries, quint32 next) {
        w.u16(quint16(entries.size()));
        for (const Entry& e : entries) {
            w.u16(e.tag);
            w.u16(e.type);
            w.u32(e.count);
            w.u32(e.value);
        }
        w.u32(next);
    };
    // An entry count, nine entries of 12 bytes and the next directory's offset make 114 bytes.
    // Both directories must keep nine entries, or every offset below is wrong.
    const quint32 ifdBytes = 2 + 12 * 9 + 4;
    // Page one: 8-bit grey, after the first IFD.
    const quint32 grey = 8 + ifdBytes;
    const quint32 greyBytes = kWidth * kHeight;
    // Directories start at even offsets: the grey page begins at 122 and has 117 bytes, so one
    // byte of padding puts the second directory at 240.
    const quint32 secondIfd = grey + greyBytes + (greyBytes & 1);
    // Page two: RGB, one PackBits run per row (a repeat of the row's colour
    // cannot be sent as one run of pixels, so each row is a literal).
    QByteArray packed;
    for (int y = 0; y < kHeight; ++y) {
        // A PackBits length byte n from 0 to 127 announces n + 1 literal bytes, so 38 stands for
        // the 39 bytes of a row.
        packed.append(char(kWidth * 3 - 1));
        for (int i = 0; i < kWidth * 3; ++i)
            packed.append(char(i * 7 + y * 13));
    }
    const quint32 bitsOffset = secondIfd + ifdBytes;
    const quint32 rgb = bitsOffset + 6;
    // From here on, the pieces must be written in the order the offsets assumed: directory, grey
    // pixels, padding, second directory, bit depths, packed rows. Entries stand in ascending tag
    // order, as TIFF requires.
    writeIfd({{256, 3, 1, kWidth},
              {257, 3, 1, kHeight},
              {258, 3, 1, 8},
              {259, 3, 1, 1},
              {262, 3, 1, 1},
              {273, 4, 1, grey},
              {277, 3, 1, 1},
              {278, 3, 1, kHeight},
              {279, 4, 1, greyBytes}},
             secondIfd);
    for (quint32 i = 0; i < greyBytes; ++i)
        w.u8(quint8(i * 3));
    if (greyBytes & 1)
        w.u8(0);
    // Three 16-bit depths need six bytes and do not fit the entry, so it points at the values
    // written right after this directory, at 240 + 114 = 354. The zero at the end closes the chain
    // of pages.
    writeIfd({{256, 3, 1, kWidth},
              {257, 3, 1, kHeight},
              {258, 3, 3, bitsOffset},
              {259, 3, 1, 32773},
              {262, 3, 1, 2},
              {273, 4, 1, rgb},
              {277, 3, 1, 3},
              {278, 3, 1, kHeight},
              {279, 4, 1, quint32(packed.size())}},
             0);
    w.u16(8);
    w.u16(8);
    w.u16(8);
    w.raw(packed);
    return w.bytes();
}

// Output callback for giflib, which finds the target array in UserData. Returning the full length
// tells it that everything was taken.
int gifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// An animated GIF, looping, with a transparent index and an interlaced
// second frame that covers part of the screen.
QByteArray animatedGif()
{
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, gifWrite, &error);
    if (!gif)
        return {};
    GifColorType colours[4] = {{255, 255, 255}, {200, 0, 0}, {0, 150, 0}, {0, 0, 120}};
    // giflib makes a colour map only for a power of two entries.
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // The version goes into the header that the screen description writes, so it must be chosen
    // first; extension blocks belong to GIF89a.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, kWidth, kHeight, 2, 0, map) == GIF_OK;
    // Sub-block 1 with a 16-bit count of zero, which means looping without end.
    const GifByteType loop[3] = {1, 0, 0};
    // Each step runs only while ok holds, so the first failure skips the rest but still reaches
    // the clean-up at the end.
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    for (int frame = 0; frame < 2 && ok; ++frame) {
        GraphicsControlBlock control{};
        control.DisposalMode = frame == 0 ? DISPOSE_DO_NOT : DISPOSE_BACKGROUND;
        control.DelayTime = 5;
        control.TransparentColor = 0;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        // The first frame covers all 13 by 9 pixels; the second starts at 1, 1 and covers 11 by 7.
        const int left = frame, top = frame, width = kWidth - 2 * frame,
                  height = kHeight - 2 * frame;
        // The control extension applies to the image that follows it, so it goes before the image
        // description.
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, left, top, width, height, frame == 1, nullptr) == GIF_OK;
        std::vector<GifPixelType> line(static_cast<std::size_t>(width));
        for (int y = 0; y < height && ok; ++y) {
            for (int x = 0; x < width; ++x)
                line[std::size_t(x)] = GifPixelType((x + y + frame) % 4);
            ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    // The close stands left of the && so that it runs after a failure too; it writes the trailer
    // and releases the file object.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok ? bytes : QByteArray();
}

// An animated WebP made of lossless frames: each frame's VP8L chunk, as
// Qt writes a still image, wrapped in an ANMF chunk.
QByteArray animatedWebp()
{
    std::vector<QByteArray> frames;
    for (int frame = 0; frame < 2; ++frame) {
        QImage image = artwork();
        if (frame == 1)
            image.invertPixels();
        // Quality 100 makes Qt's WebP writer encode losslessly, which the chunk check below
        // depends on.
        const QByteArray still =
            qtWritten(image, "webp", [](QImageWriter& w) { w.setQuality(100); });
        // The first chunk's name follows the 12 bytes of RIFF, size and WEBP. Less than 20 bytes
        // cannot hold that and a chunk header.
        if (still.size() < 20 || still.mid(12, 4) != "VP8L")
            return {};
        // Keeps the chunk with its own header and any padding, as a frame must contain it.
        frames.push_back(still.mid(12));
    }
    LittleEndian body;
    body.raw("WEBP");
    body.raw("VP8X");
    body.u32(10);
    body.u8(0x12); // animation, alpha
    body.u24(0);
    // WebP stores canvas and frame sizes less one, so 13 by 9 is written as 12 and 8.
    body.u24(kWidth - 1);
    body.u24(kHeight - 1);
    body.raw("ANIM");
    body.u32(6);
    body.u32(0xffffffff);
    body.u16(0);
    for (const QByteArray& chunk : frames) {
        body.raw("ANMF");
        // The frame header's 16 bytes are five 24-bit fields, namely position, size and duration,
        // and one byte of flags; the image chunk comes on top.
        body.u32(quint32(16 + chunk.size()));
        body.u24(0);
        body.u24(0);
        body.u24(kWidth - 1);
        body.u24(kHeight - 1);
        body.u24(100);
        body.u8(0);
        body.raw(chunk);
    }
    LittleEndian file;
    file.raw("RIFF");
    // The RIFF size counts what follows it, WEBP included, so the body is built first and
    // measured.
    file.u32(quint32(body.bytes().size()));
    file.raw(body.bytes());
    return file.bytes();
}

// The suffix of each name matters: put() loads the file and expects that type. Its return value is
// not looked at here, since the failure stays recorded in seeds.
void writeAll(Seeds& seeds)
{
    const FileType png = FileType::png(), jpeg = FileType::jpeg(), tiff = FileType::tiff(),
                   bmp = FileType::bmp(), gif = FileType::gif(), heic = FileType::heic(),
                   webp = FileType::webp();

    seeds.put("png-gray8.png", qtWritten(artwork(QImage::Format_Grayscale8), "png"));
    seeds.put("png-rgb.png", qtWritten(artwork(QImage::Format_RGB888), "png"));
    seeds.put("png-rgba.png", qtWritten(artwork(), "png"));
    seeds.put("png-palette.png", qtWritten(artwork(QImage::Format_Indexed8), "png"));
    seeds.put("png-rgba16.png", qtWritten(artwork(QImage::Format_RGBA64), "png"));
    seeds.put("png-mono.png", qtWritten(artwork(QImage::Format_Mono), "png"));
    seeds.put("png-interlaced-rgb.png", libpngWritten(PNG_COLOR_TYPE_RGB, 8, true));
    seeds.put("png-gray2.png", libpngWritten(PNG_COLOR_TYPE_GRAY, 2, false));
    seeds.put("png-gray16-interlaced.png", libpngWritten(PNG_COLOR_TYPE_GRAY, 16, true));
    // A depth of 2 gives indexes 0 to 3, exactly the four palette entries libpngWritten() defines.
    seeds.put("png-palette-trns.png", libpngWritten(PNG_COLOR_TYPE_PALETTE, 2, false));
    seeds.put("png-metadata.png", encodedWithMetadata(png, false));

    seeds.put("jpeg-baseline.jpg", qtWritten(artwork(QImage::Format_RGB32), "jpeg"));
    seeds.put("jpeg-progressive.jpg",
              qtWritten(artwork(QImage::Format_RGB32), "jpeg",
                        [](QImageWriter& w) { w.setProgressiveScanWrite(true); }));
    seeds.put("jpeg-optimized.jpg", qtWritten(artwork(QImage::Format_RGB32), "jpeg",
                                              [](QImageWriter& w) { w.setOptimizedWrite(true); }));
    seeds.put("jpeg-gray.jpg", qtWritten(artwork(QImage::Format_Grayscale8), "jpeg"));
    seeds.put("jpeg-cmyk.jpg", cmykJpeg());
    seeds.put("jpeg-metadata.jpg", encodedWithMetadata(jpeg, true, QImage::Format_RGB32));

    seeds.put("tiff-rgba-none.tif", qtWritten(artwork(), "tiff"));
    seeds.put("tiff-rgb-lzw.tif", qtWritten(artwork(QImage::Format_RGB32), "tiff",
                                            [](QImageWriter& w) { w.setCompression(1); }));
    seeds.put("tiff-mono.tif", qtWritten(artwork(QImage::Format_Mono), "tiff"));
    seeds.put("tiff-palette.tif", qtWritten(artwork(QImage::Format_Indexed8), "tiff"));
    seeds.put("tiff-gray16.tif", qtWritten(artwork(QImage::Format_Grayscale16), "tiff"));
    seeds.put("tiff-rgba16-lzw.tif", qtWritten(artwork(QImage::Format_RGBA64), "tiff",
                                               [](QImageWriter& w) { w.setCompression(1); }));
    seeds.put("tiff-float.tif", qtWritten(artwork(QImage::Format_RGBA32FPx4), "tiff"));
    seeds.put("tiff-two-pages-packbits.tif", twoPageTiff());
    seeds.put("tiff-metadata.tif", encodedWithMetadata(tiff, false));

    seeds.put("bmp-1.bmp", qtWritten(artwork(QImage::Format_Mono), "bmp"));
    // Two pixels share a byte at 4 bits, so 13 pixels need (13 + 1) / 2 = 7 bytes.
    seeds.put("bmp-4.bmp", handWrittenBmp(4, 0, bmpRows((kWidth + 1) / 2)));
    seeds.put("bmp-8.bmp", qtWritten(artwork(QImage::Format_Indexed8), "bmp"));
    seeds.put("bmp-16.bmp", handWrittenBmp(16, 0, bmpRows(kWidth * 2)));
    seeds.put("bmp-24.bmp", qtWritten(artwork(QImage::Format_RGB32), "bmp"));
    seeds.put("bmp-32-alpha.bmp", encodedWithMetadata(bmp, false));
    seeds.put("bmp-rle8.bmp", handWrittenBmp(8, 1, bmpRle(false)));
    seeds.put("bmp-rle4.bmp", handWrittenBmp(4, 2, bmpRle(true)));

    seeds.put("gif-static.gif", ImageFile::encode(artwork(), gif).value_or(QByteArray()));
    seeds.put("gif-animated.gif", animatedGif());

    seeds.put("heic-metadata.heic", encodedWithMetadata(heic, true));
    seeds.put("heic-opaque.heic",
              ImageFile::encode(artwork(QImage::Format_RGB32), heic, lossySource())
                  .value_or(QByteArray()));
    seeds.put("heif-metadata.heif", genericBrandHeif());

    seeds.put("webp-lossy.webp", qtWritten(artwork(QImage::Format_RGB32), "webp",
                                           [](QImageWriter& w) { w.setQuality(75); }));
    seeds.put("webp-lossy-alpha.webp",
              qtWritten(artwork(), "webp", [](QImageWriter& w) { w.setQuality(60); }));
    seeds.put("webp-lossless.webp",
              qtWritten(artwork(), "webp", [](QImageWriter& w) { w.setQuality(100); }));
    seeds.put("webp-animated.webp", animatedWebp());
    seeds.put("webp-metadata.webp", encodedWithMetadata(webp, false));

    // The same blocks the image seeds embed, written bare for targets that parse one without an
    // image around it.
    const ImageFile::EmbeddedMetadata blocks = metadata();
    seeds.put("exif.bin", blocks.exif);
    seeds.put("xmp.xml", blocks.xmp);
    seeds.put("display-p3.icc", QColorSpace(QColorSpace::DisplayP3).iccProfile());
}

} // namespace

int main(int argc, char** argv)
{
    // Qt finds its image plugins through the application object, so it must exist before the first
    // image is written or loaded.
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // An existing folder counts as success. A second run overwrites the seeds of the same names
    // and leaves other files alone.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    Seeds seeds(folder);
    writeAll(seeds);
    return seeds.failed() ? 1 : 0;
}
