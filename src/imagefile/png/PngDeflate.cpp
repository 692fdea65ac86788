// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngDeflate.h"

#include "SpareCores.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <QtEndian>
#include <vector>
#include <zlib.h>

namespace {

using ImageFile::PngDeflate::kPieceBytes;
using ImageFile::PngDeflate::kSplitFrom;

// Turns filtered rows into consecutive IDAT chunks, deflating separate runs of rows independently
// and writing them in row order. appendIdat calls Job::deflate once for each piece index;
// deflatePiece does the slow work on locals, without the lock. The finished piece is then stored
// under m_mutex, and appendReady writes out whatever is next in turn. Checksums are computed per
// piece and only combined under the lock, so no data is read again there.
constexpr std::size_t kWindow = 32 * 1024;
// zlib's header for its default level with a 32 KiB window, as libpng
// writes it.
constexpr unsigned char kZlibHeader[] = {0x78, 0x9c};

struct Piece
{
    QByteArray deflated;
    uLong adler = 1;
    uLong crc = 0;
    std::size_t inputBytes = 0;
    bool ready = false;
};

class Job
{
public:
    // Rounds the piece count up, so the last piece may be short: 3000 rows of 3000 bytes make
    // lines of 3001, 174 lines a piece and 18 pieces, the last of 42 rows. A line longer than
    // kPieceBytes gets a piece to itself.
    Job(QByteArray& png, int rows, std::size_t rowBytes,
        const ImageFile::PngDeflate::FilteredRows& filtered)
        : m_png(png), m_rows(rows), m_lineBytes(rowBytes + 1), m_filtered(filtered),
          m_rowsPerPiece(int(std::max<std::size_t>(1, kPieceBytes / m_lineBytes))),
          m_pieces(std::size_t((rows + m_rowsPerPiece - 1) / m_rowsPerPiece))
    {}

    int pieceCount() const { return int(m_pieces.size()); }
    bool failed() const { return m_failed.load(); }

    // Deflates piece index and appends the pieces ready; any thread.
    void deflate(int index);

private:
    bool deflatePiece(z_stream& stream, int index, Piece& piece);
    void appendReady();
    void append(const Piece& piece, bool first, bool last);

    QByteArray& m_png;
    const int m_rows;
    // Must stay declared before m_rowsPerPiece, and that before m_pieces: each is initialised from
    // the one above.
    const std::size_t m_lineBytes;
    const ImageFile::PngDeflate::FilteredRows& m_filtered;
    const int m_rowsPerPiece;
    std::atomic<bool> m_failed{false};
    std::mutex m_mutex;
    std::vector<Piece> m_pieces;
    std::size_t m_appended = 0;
    uLong m_adler = 1;
};

void Job::deflate(int index)
{
    // After one failure the whole output is dropped, so pieces not yet started are skipped.
    if (m_failed)
        return;
    z_stream stream{};
    // Negative window bits give raw deflate with a 32 KiB window: the zlib header and trailer may
    // occur only once in the joined stream, so append writes them.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        m_failed = true;
        return;
    }
    Piece piece;
    const bool deflated = deflatePiece(stream, index, piece);
    deflateEnd(&stream);
    if (!deflated) {
        m_failed = true;
        return;
    }
    // Pieces may finish in any order; one that is early waits in m_pieces until those before it
    // are stored.
    const std::lock_guard lock(m_mutex);
    m_pieces[std::size_t(index)] = std::move(piece);
    appendReady();
}

bool Job::deflatePiece(z_stream& stream, int index, Piece& piece)
{
    const int first = index * m_rowsPerPiece;
    const int end = std::min(m_rows, first + m_rowsPerPiece);
    if (first > 0) {
        // The window the stream before would have: the rows before this
        // piece, filtered again.
        const int rows = std::min(first, int((kWindow + m_lineBytes - 1) / m_lineBytes));
        std::vector<unsigned char> before(std::size_t(rows) * m_lineBytes);
        m_filtered(first - rows, first, before.data());
        // Lines of 3001 bytes need 11 rows, 33011 bytes, of which the last 32768 become the
        // dictionary.
        const std::size_t size = std::min(kWindow, before.size());
        if (deflateSetDictionary(&stream, before.data() + before.size() - size, uInt(size)) != Z_OK)
            return false;
    }
    std::vector<unsigned char> input(std::size_t(end - first) * m_lineBytes);
    m_filtered(first, end, input.data());

    const bool last = end == m_rows;
    // A full flush ends on a byte boundary without a final block, so the next piece can follow
    // directly; only the last piece may close the stream.
    const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
    piece.deflated.resize(qsizetype(deflateBound(&stream, uLong(input.size())) + 64));
    stream.next_in = input.data();
    stream.avail_in = uInt(input.size());
    qsizetype produced = 0;
    for (;;) {
        if (produced == piece.deflated.size())
            piece.deflated.resize(piece.deflated.size() * 2);
        stream.next_out = reinterpret_cast<Bytef*>(piece.deflated.data() + produced);
        stream.avail_out = uInt(piece.deflated.size() - produced);
        const int result = ::deflate(&stream, flush);
        produced = piece.deflated.size() - qsizetype(stream.avail_out);
        // A flush is complete only when output space is left over; a full buffer may hide pending
        // bytes, so the loop grows it and calls again with the same flush.
        if (last ? result == Z_STREAM_END : result == Z_OK && stream.avail_out != 0)
            break;
        if (result != Z_OK && result != Z_BUF_ERROR)
            return false;
    }
    piece.deflated.resize(produced);
    piece.adler = adler32(1, input.data(), uInt(input.size()));
    piece.crc = crc32(0, reinterpret_cast<const Bytef*>(piece.deflated.constData()),
                      uInt(piece.deflated.size()));
    piece.inputBytes = input.size();
    piece.ready = true;
    return true;
}

// The pieces done from the first not yet written on, in order. Holds the
// job's lock.
void Job::appendReady()
{
    while (m_appended < m_pieces.size() && m_pieces[m_appended].ready) {
        Piece& piece = m_pieces[m_appended];
        // Needs the uncompressed length, and must come before append, which writes m_adler as the
        // trailer after the last piece.
        m_adler = adler32_combine(m_adler, piece.adler, z_off_t(piece.inputBytes));
        append(piece, m_appended == 0, m_appended + 1 == m_pieces.size());
        piece.deflated = QByteArray();
        ++m_appended;
    }
}

// One IDAT chunk: the piece, after the zlib header in the first and before
// the checksum in the last.
void Job::append(const Piece& piece, bool first, bool last)
{
    unsigned char trailer[4];
    qToBigEndian(quint32(m_adler), trailer);
    // The length counts the chunk's data alone, while the CRC below also covers the type.
    const qsizetype length = piece.deflated.size() + (first ? 2 : 0) + (last ? 4 : 0);
    unsigned char lengthBytes[4];
    qToBigEndian(quint32(length), lengthBytes);
    static constexpr unsigned char kType[] = {'I', 'D', 'A', 'T'};
    uLong crc = crc32(0, kType, 4);
    m_png.append(reinterpret_cast<const char*>(lengthBytes), 4);
    m_png.append(reinterpret_cast<const char*>(kType), 4);
    if (first) {
        crc = crc32(crc, kZlibHeader, 2);
        m_png.append(reinterpret_cast<const char*>(kZlibHeader), 2);
    }
    crc = crc32_combine(crc, piece.crc, z_off_t(piece.deflated.size()));
    m_png.append(piece.deflated);
    if (last) {
        crc = crc32(crc, trailer, 4);
        m_png.append(reinterpret_cast<const char*>(trailer), 4);
    }
    unsigned char crcBytes[4];
    qToBigEndian(quint32(crc), crcBytes);
    m_png.append(reinterpret_cast<const char*>(crcBytes), 4);
}

} // namespace

namespace ImageFile::PngDeflate {

bool worthSplitting(int rows, std::size_t rowBytes)
{
    return rows > 1 && std::size_t(rows) * (rowBytes + 1) >= kSplitFrom;
}

bool appendIdat(QByteArray& png, int rows, std::size_t rowBytes, const FilteredRows& filtered,
                Threads threads)
{
    const qsizetype before = png.size();
    Job job(png, rows, rowBytes, filtered);
    const auto piece = [&job](int index) { job.deflate(index); };
    if (threads == Threads::Caller) {
        for (int i = 0; i < job.pieceCount(); ++i)
            piece(i);
    } else {
        SpareCores::run(job.pieceCount(), piece);
    }
    if (job.failed()) {
        // Pieces before the failed one may already have been appended.
        png.truncate(before);
        return false;
    }
    return true;
}

} // namespace ImageFile::PngDeflate
