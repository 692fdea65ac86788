// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeifItems.h"

#include <algorithm>
#include <map>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <set>
#include <vector>

// The boxes are ISO/IEC 14496-12's (meta, iinf, iloc, iref, iprp) and
// 23008-12's (ispe, grid, iovl, auxC); the parameter set is H.265's.
namespace ImageFile::HeifItems {

namespace {

// A meta box holds item descriptions and small item data; a larger one is
// not a picture's.
constexpr qint64 kMaxMetaBytes = qint64(16) << 20;
// Grid and overlay descriptions are a few bytes a source image.
constexpr qint64 kMaxDescriptionBytes = 1 << 20;
// A parameter set is a few dozen bytes; with scaling lists and VUI still
// well under this.
constexpr qint64 kMaxParameterSetBytes = 1 << 16;
// Grids of grids and identities of them are what files hold; more is no
// picture.
constexpr int kMaxDepth = 8;
// Matched against two places: the low six bits that open each array in hvcC, and the six type bits
// in the header of a NAL unit in the item's data.
constexpr int kSequenceParameterSet = 33;

using Id = quint32;

// Big-endian fields over bytes, failing once it would read past their end.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    // A failure is never cleared, so a run of reads can be checked once at its end; until then the
    // values read may be zeros that stand for nothing.
    bool ok() const { return m_ok; }
    // Zero after a failure, so further reads of one byte or more fail too.
    qsizetype left() const { return m_ok ? m_bytes.size() - m_at : 0; }
    qsizetype at() const { return m_at; }

    // A width of 0 gives 0 without moving, which iloc relies on for the fields it declares absent.
    quint64 uint(int bytes)
    {
        if (bytes < 0 || left() < bytes) {
            m_ok = false;
            return 0;
        }
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | quint8(m_bytes[m_at++]);
        return value;
    }
    // Returns a view into the same bytes, not a copy, so the result lives only as long as what the
    // Reader was given.
    QByteArrayView take(qsizetype bytes)
    {
        if (bytes < 0 || left() < bytes) {
            m_ok = false;
            return {};
        }
        const QByteArrayView part = m_bytes.sliced(m_at, bytes);
        m_at += bytes;
        return part;
    }
    void skip(qsizetype bytes) { take(bytes); }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// Both views point into the bytes handed to boxesIn, which must outlive the box.
struct Box
{
    QByteArrayView type;
    QByteArrayView payload;
};

// A box's header: its size (0 for "to the end"), type and header length.
struct BoxHeader
{
    quint64 size = 0;
    QByteArrayView type;
    qsizetype length = 8;
};

// Leaves reader just behind the header. The size counts the header itself: a size of 20 with the
// short header of 8 leaves 12 bytes of payload. A size field of 1 means that the real size follows
// the type in eight bytes.
std::optional<BoxHeader> headerOf(Reader& reader)
{
    BoxHeader header;
    header.size = reader.uint(4);
    header.type = reader.take(4);
    if (header.size == 1) {
        header.size = reader.uint(8);
        header.length = 16;
    }
    // Refusing a size smaller than the header lets callers subtract the length without wrapping
    // below zero. The 0 for "to the end" passes through, and each caller has to resolve it.
    if (!reader.ok() || (header.size != 0 && header.size < quint64(header.length)))
        return std::nullopt;
    return header;
}

// The boxes that fill bytes, in order; none when one overruns them.
std::optional<QList<Box>> boxesIn(QByteArrayView bytes)
{
    QList<Box> boxes;
    Reader reader(bytes);
    // Each round takes at least the eight bytes of a header, so the loop ends on any input. Empty
    // bytes give an empty list, not a failure.
    while (reader.left() > 0) {
        const auto header = headerOf(reader);
        if (!header)
            return std::nullopt;
        const quint64 size =
            header->size == 0 ? quint64(reader.left()) : header->size - header->length;
        // Compared while still unsigned and 64 bits wide, so a huge size is refused before it is
        // narrowed for take().
        if (size > quint64(reader.left()))
            return std::nullopt;
        boxes.append({header->type, reader.take(qsizetype(size))});
    }
    return boxes;
}

// The first box of the type wins; later ones of the same type are ignored.
std::optional<QByteArrayView> childOf(const QList<Box>& boxes, QByteArrayView type)
{
    for (const Box& box : boxes) {
        if (box.type == type)
            return box.payload;
    }
    return std::nullopt;
}

// The payload of the top-level meta box, read from device box by box.
std::optional<QByteArray> metaPayload(QIODevice& device)
{
    // The offset in the device of the box being looked at; headers are read from here and payloads
    // other than meta's are stepped over unread.
    qint64 at = 0;
    if (!device.seek(0))
        return std::nullopt;
    for (;;) {
        // Sixteen bytes cover both header forms. A short read near the end is fine as long as the
        // eight bytes of the short form are there; headerOf fails if the long form is cut off.
        const QByteArray head = device.read(16);
        if (head.size() < 8)
            return std::nullopt;
        Reader reader(head);
        const auto box = headerOf(reader);
        if (!box)
            return std::nullopt;
        const quint64 size = box->size;
        const qint64 header = box->length;
        if (box->type == "meta") {
            // A meta box of size 0 runs to the end of the device, so its length comes from what is
            // left there.
            const qint64 length = size == 0 ? device.size() - at - header : qint64(size) - header;
            if (length > kMaxMetaBytes || !device.seek(at + header))
                return std::nullopt;
            QByteArray payload = device.read(length);
            if (payload.size() != length)
                return std::nullopt;
            return payload;
        }
        // A box that runs to the end has nothing after it, so no meta box can follow. Checking the
        // size against the rest keeps the next offset within the device, and a size of at least 8
        // from headerOf keeps the walk moving forward.
        if (size == 0 || size > quint64(device.size() - at))
            return std::nullopt;
        at += qint64(size);
        if (!device.seek(at))
            return std::nullopt;
    }
}

// The offset counts from the start of the file or of idat, depending on the method of the Location
// that holds it.
struct Extent
{
    quint64 offset = 0;
    quint64 length = 0;
};

struct Location
{
    // Other methods are stored as they come and fail only when ItemData::read is asked for such an
    // item.
    int method = 0; // 0 in the file, 1 in the meta box's idat
    QList<Extent> extents;
};

// The tables of the meta box, keyed by item. properties and idat are views into the meta payload,
// so that byte array must stay alive and unchanged while the Layout is used; the item types are
// copies.
struct Layout
{
    Id primary = 0;
    std::map<Id, QByteArray> types;
    std::map<Id, Location> locations;
    std::map<Id, QList<Id>> derivedFrom; // dimg, in order
    std::map<Id, QList<Id>> auxiliaryOf; // auxl: the images each item belongs to
    // Filled from the references and used by besidePixels to tell which items are not top-level
    // images.
    std::set<Id> withinOthers;           // sources, alpha and thumbnail images
    QList<Box> properties;               // ipco, indexed from 1
    std::map<Id, QList<int>> associations;
    QByteArrayView idat;
};

// Records the four-character type of each item. The entry count is skipped, as the entries are
// boxes that boxesIn finds by walking to the end of the payload.
bool readItemInfo(QByteArrayView payload, Layout& layout)
{
    Reader reader(payload);
    const auto version = reader.uint(1);
    reader.skip(3);
    reader.skip(version == 0 ? 2 : 4);
    // When the header was too short this slices at the end and gets empty bytes, so sliced() never
    // sees an offset out of range; the check below then reports the failure.
    const auto entries = boxesIn(payload.sliced(reader.ok() ? reader.at() : payload.size()));
    if (!reader.ok() || !entries)
        return false;
    for (const Box& entry : *entries) {
        if (entry.type != "infe")
            continue;
        Reader infe(entry.payload);
        const auto infeVersion = infe.uint(1);
        infe.skip(3);
        // Entries before version 2 carry no four-character item type. Such an item stays out of
        // the table, and Walk::decode refuses it if it is needed.
        if (infeVersion < 2)
            continue;
        const Id id = Id(infe.uint(infeVersion == 2 ? 2 : 4));
        infe.skip(2);
        const QByteArrayView type = infe.take(4);
        if (!infe.ok())
            return false;
        layout.types[id] = type.toByteArray();
    }
    return true;
}

// Records where each item's bytes lie, without checking the offsets against the file;
// ItemData::read does that when it uses them.
bool readLocations(QByteArrayView payload, Layout& layout)
{
    Reader reader(payload);
    const auto version = reader.uint(1);
    reader.skip(3);
    // Four field widths, in bytes, packed in four bits each: 0x4480 means offsets of 4, lengths of
    // 4, base offsets of 8 and no extent index.
    const auto sizes = reader.uint(2);
    const int offsetSize = int(sizes >> 12);
    const int lengthSize = int((sizes >> 8) & 15);
    const int baseSize = int((sizes >> 4) & 15);
    const int indexSize = version >= 1 ? int(sizes & 15) : 0;
    const auto count = reader.uint(version < 2 ? 2 : 4);
    // The count comes from the file and may be far larger than the box, so a failed read ends the
    // loop as well.
    for (quint64 i = 0; reader.ok() && i < count; ++i) {
        const Id id = Id(reader.uint(version < 2 ? 2 : 4));
        Location location;
        if (version >= 1)
            location.method = int(reader.uint(2) & 15);
        reader.skip(2);
        const quint64 base = reader.uint(baseSize);
        const auto extents = reader.uint(2);
        for (quint64 e = 0; reader.ok() && e < extents; ++e) {
            reader.skip(indexSize);
            const quint64 offset = reader.uint(offsetSize);
            const quint64 length = reader.uint(lengthSize);
            // Stored with the base already added, so later code needs only the extent's own
            // offset.
            location.extents.append({base + offset, length});
        }
        layout.locations[id] = location;
    }
    return reader.ok();
}

// Turns the typed references into the two lookup tables and the set of items that only serve
// others. The version decides whether item ids take two or four bytes.
bool readReferences(QByteArrayView payload, Layout& layout)
{
    Reader reader(payload);
    const auto version = reader.uint(1);
    reader.skip(3);
    const int idSize = version == 0 ? 2 : 4;
    const auto references = boxesIn(payload.sliced(reader.ok() ? reader.at() : payload.size()));
    if (!reader.ok() || !references)
        return false;
    for (const Box& box : *references) {
        Reader refs(box.payload);
        const Id from = Id(refs.uint(idSize));
        const auto count = refs.uint(2);
        QList<Id> to;
        for (quint64 i = 0; refs.ok() && i < count; ++i)
            to.append(Id(refs.uint(idSize)));
        if (!refs.ok())
            return false;
        // A dimg reference goes from the derived image to its sources, so the targets are the ones
        // to hide. auxl and thmb go from the alpha or thumbnail image to its master, so there it
        // is the origin.
        if (box.type == "dimg") {
            layout.derivedFrom[from].append(to);
            layout.withinOthers.insert(to.begin(), to.end());
        } else if (box.type == "auxl") {
            layout.auxiliaryOf[from].append(to);
            layout.withinOthers.insert(from);
        } else if (box.type == "thmb") {
            layout.withinOthers.insert(from);
        }
    }
    return true;
}

// Reads the shared property list from ipco and then, from every ipma box, which of those
// properties each item uses.
bool readProperties(QByteArrayView payload, Layout& layout)
{
    const auto children = boxesIn(payload);
    if (!children)
        return false;
    const auto container = childOf(*children, "ipco");
    const auto properties = container ? boxesIn(*container) : std::nullopt;
    if (!properties)
        return false;
    // The position in this list is what ipma refers to, so boxes of unknown types must stay in it.
    layout.properties = *properties;
    for (const Box& box : *children) {
        if (box.type != "ipma")
            continue;
        Reader reader(box.payload);
        const auto version = reader.uint(1);
        // The lowest flag bit makes each association two bytes wide instead of one.
        const bool wide = reader.uint(3) & 1;
        const auto entries = reader.uint(4);
        for (quint64 i = 0; reader.ok() && i < entries; ++i) {
            const Id id = Id(reader.uint(version < 1 ? 2 : 4));
            const auto count = reader.uint(1);
            for (quint64 a = 0; reader.ok() && a < count; ++a) {
                const quint64 value = reader.uint(wide ? 2 : 1);
                // The top bit marks a property as essential and is no part of the index: a
                // one-byte value of 0x83 refers to property 3.
                layout.associations[id].append(int(value & (wide ? 0x7fff : 0x7f)));
            }
        }
        if (!reader.ok())
            return false;
    }
    return true;
}

// Gathers the tables from the meta payload. pitm, iinf, iloc and iprp must be there; idat and iref
// may be missing, but an iref that is present has to parse. The result keeps views into meta.
std::optional<Layout> layoutOf(QByteArrayView meta)
{
    Reader reader(meta);
    reader.skip(4); // version and flags
    const auto boxes = reader.ok() ? boxesIn(meta.sliced(4)) : std::nullopt;
    if (!boxes)
        return std::nullopt;
    Layout layout;
    const auto primary = childOf(*boxes, "pitm");
    const auto info = childOf(*boxes, "iinf");
    const auto locations = childOf(*boxes, "iloc");
    const auto properties = childOf(*boxes, "iprp");
    if (!primary || !info || !locations || !properties)
        return std::nullopt;
    Reader pitm(*primary);
    const auto version = pitm.uint(1);
    pitm.skip(3);
    layout.primary = Id(pitm.uint(version == 0 ? 2 : 4));
    if (const auto idat = childOf(*boxes, "idat"))
        layout.idat = *idat;
    const auto references = childOf(*boxes, "iref");
    if (!pitm.ok() || !readItemInfo(*info, layout) || !readLocations(*locations, layout) ||
        !readProperties(*properties, layout) ||
        (references && !readReferences(*references, layout)))
        return std::nullopt;
    return layout;
}

// Gives the payload of the first property of this type, in the item's association order. Index 0
// refers to no property and other indexes come from the file, so both ends are checked before the
// shift to a list position.
std::optional<QByteArrayView> property(const Layout& layout, Id id, QByteArrayView type)
{
    const auto found = layout.associations.find(id);
    if (found == layout.associations.end())
        return std::nullopt;
    for (const int index : found->second) {
        if (index >= 1 && index <= layout.properties.size() &&
            layout.properties[index - 1].type == type)
            return layout.properties[index - 1].payload;
    }
    return std::nullopt;
}

struct Size
{
    std::int64_t width = 0;
    std::int64_t height = 0;

    std::int64_t pixels() const { return width * height; }
    bool operator==(const Size&) const = default;
    // libheif writes the declared size of a derived image it turns as
    // turned, and decodes the image it derives from as it is.
    bool fits(const Size& declared) const
    {
        // A 4000x3000 image fits a declared 3000x4000 as well as 4000x3000.
        return *this == declared || (width == declared.height && height == declared.width);
    }
};

// A missing, cut off or zero size gives nothing, and Walk::decode then refuses the item.
std::optional<Size> declaredSize(const Layout& layout, Id id)
{
    const auto ispe = property(layout, id, "ispe");
    if (!ispe)
        return std::nullopt;
    Reader reader(*ispe);
    reader.skip(4);
    // The braces fix the order of evaluation from left to right, so the width is read before the
    // height, as the box stores them. Parentheses would not promise that.
    const Size size{std::int64_t(reader.uint(4)), std::int64_t(reader.uint(4))};
    if (!reader.ok() || size.width <= 0 || size.height <= 0)
        return std::nullopt;
    return size;
}

// Reads an item's data: from the meta box's idat, or from the file.
class ItemData
{
public:
    // Keeps references only, so device and layout must outlive it. Reading moves the device's
    // position.
    ItemData(QIODevice& device, const Layout& layout) : m_device(device), m_layout(layout) {}

    // An item without a location gives nothing, whereas one whose extents are empty gives 0.
    std::optional<quint64> length(Id id) const
    {
        const auto location = m_layout.locations.find(id);
        if (location == m_layout.locations.end())
            return std::nullopt;
        quint64 total = 0;
        for (const Extent& extent : location->second.extents)
            total += extent.length;
        return total;
    }

    // count bytes at offset within the item's data.
    std::optional<QByteArray> read(Id id, quint64 offset, quint64 count) const
    {
        const auto location = m_layout.locations.find(id);
        if (location == m_layout.locations.end() || location->second.method > 1)
            return std::nullopt;
        QByteArray bytes;
        for (const Extent& extent : location->second.extents) {
            if (count == 0)
                break;
            // Extents wholly before the offset are passed over, the offset shrinking by each. With
            // extents of 100 and 50 bytes, 20 bytes at offset 90 are the last 10 of the first and
            // then, from offset 0, the first 10 of the second.
            if (offset >= extent.length) {
                offset -= extent.length;
                continue;
            }
            const quint64 part = std::min(count, extent.length - offset);
            const quint64 from = extent.offset + offset;
            if (location->second.method == 1) {
                // Subtracting from the size instead of adding part to from keeps the sum from
                // wrapping round and passing the check.
                if (from > quint64(m_layout.idat.size()) ||
                    part > quint64(m_layout.idat.size()) - from)
                    return std::nullopt;
                bytes.append(m_layout.idat.sliced(qsizetype(from), qsizetype(part)));
            } else {
                // The same bounds test as for idat, here against the device's size, and before
                // read() is asked for that many bytes.
                if (from > quint64(m_device.size()) || part > quint64(m_device.size()) - from ||
                    !m_device.seek(qint64(from)))
                    return std::nullopt;
                const QByteArray read = m_device.read(qint64(part));
                if (read.size() != qsizetype(part))
                    return std::nullopt;
                bytes.append(read);
            }
            count -= part;
            offset = 0;
        }
        // Extents that end early are a failure, so a result always has the full count of bytes.
        if (count != 0)
            return std::nullopt;
        return bytes;
    }

private:
    QIODevice& m_device;
    const Layout& m_layout;
};

// Exp-Golomb and fixed fields of a NAL unit's payload, its emulation
// prevention bytes taken out.
class BitReader
{
public:
    // Drops a byte of 3 that follows two zero bytes: 00 00 03 01 becomes 00 00 01. The run of
    // zeros restarts after a dropped byte, so the next one needs two new zeros before it.
    explicit BitReader(QByteArrayView nal)
    {
        int zeros = 0;
        for (const char c : nal) {
            const auto byte = quint8(c);
            if (zeros >= 2 && byte == 3) {
                zeros = 0;
                continue;
            }
            zeros = byte == 0 ? zeros + 1 : 0;
            m_bytes.append(char(byte));
        }
    }

    bool ok() const { return m_ok; }

    // Takes bits from the highest of each byte down. Past the end it returns 0 and marks the
    // failure, which sequenceSize checks once after all its fields.
    quint32 bits(int count)
    {
        quint32 value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_bit >= std::int64_t(m_bytes.size()) * 8) {
                m_ok = false;
                return 0;
            }
            value = (value << 1) | ((quint8(m_bytes[qsizetype(m_bit / 8)]) >> (7 - m_bit % 8)) & 1);
            ++m_bit;
        }
        return value;
    }
    void skip(int count) { bits(count); }
    // Counts zeros up to the first 1, then reads as many bits again. The bits 00101 have two
    // zeros, then 01, giving 4 - 1 + 1 = 4.
    quint32 golomb()
    {
        int zeros = 0;
        // Reading past the end yields zeros too, so the loop also has to watch m_ok.
        while (m_ok && bits(1) == 0) {
            // With at most 31 zeros the shift below stays within 32 bits.
            if (++zeros > 31) {
                m_ok = false;
                return 0;
            }
        }
        return zeros == 0 ? 0 : (quint32(1) << zeros) - 1 + bits(zeros);
    }

private:
    QByteArray m_bytes;
    std::int64_t m_bit = 0;
    bool m_ok = true;
};

// What a sequence parameter set (with its NAL header) makes the decoder
// allocate, and the picture it gives after its conformance window.
struct CodedSize
{
    Size allocated;
    Size shown;
};

// Follows the parameter set field by field up to the conformance window. No field has a fixed
// position, so every one before the sizes must be read or skipped by its exact width; a single
// wrong width garbles all that follow.
std::optional<CodedSize> sequenceSize(QByteArrayView nal)
{
    BitReader bits(nal);
    bits.skip(16); // the NAL unit header
    bits.skip(4);  // sps_video_parameter_set_id
    const int subLayers = int(bits.bits(3));
    bits.skip(1);
    bits.skip(88 + 8); // the general profile, tier and level
    QList<bool> profilePresent;
    QList<bool> levelPresent;
    // The flags of all sub-layers come before the data of the first, so they are kept until that
    // data is skipped.
    for (int i = 0; i < subLayers; ++i) {
        profilePresent.append(bits.bits(1));
        levelPresent.append(bits.bits(1));
    }
    // Once there are sub-layers, the flags are padded to eight pairs: 2 sub-layers use 4 bits and
    // leave 12 to skip.
    if (subLayers > 0)
        bits.skip(2 * (8 - subLayers));
    for (int i = 0; i < subLayers; ++i)
        bits.skip((profilePresent[i] ? 88 : 0) + (levelPresent[i] ? 8 : 0));
    bits.golomb(); // sps_seq_parameter_set_id
    const quint32 chroma = bits.golomb();
    // The plane flag exists only for chroma format 3; the short circuit keeps its bit from being
    // consumed for the others.
    const bool separatePlanes = chroma == 3 && bits.bits(1);
    const Size allocated{bits.golomb(), bits.golomb()};
    Size shown = allocated;
    if (bits.bits(1)) {
        // The window is counted in chroma samples. With 4:2:0 (chroma 1), a coded height of 1088
        // and a bottom offset of 4 show 1088 - 2 * 4 = 1080 rows; 4:2:2 doubles only the
        // horizontal unit.
        const int unitX = (chroma == 1 || chroma == 2) && !separatePlanes ? 2 : 1;
        const int unitY = chroma == 1 && !separatePlanes ? 2 : 1;
        const std::int64_t left = bits.golomb();
        const std::int64_t right = bits.golomb();
        const std::int64_t top = bits.golomb();
        const std::int64_t bottom = bits.golomb();
        shown.width -= unitX * (left + right);
        shown.height -= unitY * (top + bottom);
    }
    if (!bits.ok() || chroma > 3 || allocated.pixels() <= 0 || shown.width <= 0 ||
        shown.height <= 0)
        return std::nullopt;
    return CodedSize{allocated, shown};
}

// The sequence parameter sets of an HEVC image: those of its hvcC
// property, then those in its data, which libheif hands the decoder after
// them, each NAL unit behind a four-byte length.
std::optional<QList<QByteArray>> parameterSets(const Layout& layout, const ItemData& data, Id id)
{
    const auto config = property(layout, id, "hvcC");
    if (!config)
        return std::nullopt;
    QList<QByteArray> sets;
    Reader reader(*config);
    // The fixed fields of hvcC before its count of NAL unit arrays.
    reader.skip(22);
    const auto arrays = reader.uint(1);
    for (quint64 a = 0; reader.ok() && a < arrays; ++a) {
        const int type = int(reader.uint(1) & 63);
        const auto units = reader.uint(2);
        for (quint64 u = 0; reader.ok() && u < units; ++u) {
            const QByteArrayView unit = reader.take(qsizetype(reader.uint(2)));
            if (type == kSequenceParameterSet)
                sets.append(unit.toByteArray());
        }
    }
    const auto length = data.length(id);
    // Covers a cut off hvcC as well as an item whose data has no location.
    if (!reader.ok() || !length)
        return std::nullopt;
    for (quint64 at = 0; at < *length;) {
        // Six bytes are the length field and the two-byte NAL unit header. Only these are read for
        // most unit types, so picture data is stepped over rather than loaded.
        const auto head = data.read(id, at, std::min<quint64>(6, *length - at));
        if (!head || head->size() < 6)
            return std::nullopt;
        Reader unit(*head);
        const quint64 size = unit.uint(4);
        // The type sits above the lowest bit of the first header byte: 0x42 shifted right by one
        // is 33.
        const int type = (quint8(head->at(4)) >> 1) & 63;
        // The head had six bytes, so at least that many are left and the subtraction cannot wrap.
        if (size > *length - at - 4)
            return std::nullopt;
        if (type == kSequenceParameterSet) {
            // An oversized set makes the whole image fail instead of being left out, so no set
            // escapes the size check in coded().
            const auto set = size <= quint64(kMaxParameterSetBytes) ? data.read(id, at + 4, size)
                                                                    : std::optional<QByteArray>();
            if (!set)
                return std::nullopt;
            sets.append(*set);
        }
        // Moves on by at least four bytes, so units of size 0 cannot hold the loop.
        at += 4 + size;
    }
    return sets;
}

struct Decoded
{
    Size size;
    // Coded pixels held at once beside the decoded image while it is made.
    std::int64_t beside = 0;
};

// Works out from the descriptions alone, with no pixel decoded, what decoding an item would need.
// decode() picks the rule for the item's type, and the derived types call it again for their
// sources, one level deeper. An empty result anywhere fails everything built on it.
class Walk
{
public:
    Walk(QIODevice& device, const Layout& layout, std::int64_t maxPixels)
        : m_layout(layout), m_data(device, layout), m_maxPixels(maxPixels)
    {}

    std::optional<Decoded> decode(Id id, int depth)
    {
        // m_open holds the items on the path down to this one, so an image derived from itself is
        // refused. An item used twice side by side is allowed, since it is closed again in
        // between.
        if (depth > kMaxDepth || m_open.count(id))
            return std::nullopt;
        const auto type = m_layout.types.find(id);
        const auto declared = declaredSize(m_layout, id);
        if (type == m_layout.types.end() || !declared)
            return std::nullopt;
        // Nothing may return between this and the erase below, or the item would count as open for
        // the rest of the walk.
        m_open.insert(id);
        std::optional<Decoded> decoded;
        if (type->second == "hvc1")
            decoded = coded(id, *declared);
        else if (type->second == "av01")
            decoded = Decoded{*declared, 0};
        else if (type->second == "grid")
            decoded = grid(id, *declared, depth);
        else if (type->second == "iden")
            decoded = identity(id, *declared, depth);
        else if (type->second == "iovl")
            decoded = overlay(id, *declared, depth);
        m_open.erase(id);
        // Checked at every level, so a source that needs too much fails its parents too. A type
        // not handled above has left decoded empty and fails as well.
        if (decoded && decoded->beside > m_maxPixels)
            return std::nullopt;
        return decoded;
    }

    // A top-level image with its alpha image, which libheif decodes next
    // and holds beside it.
    std::optional<Decoded> image(Id id)
    {
        auto decoded = decode(id, 0);
        if (!decoded)
            return std::nullopt;
        // The references run from the alpha image to its master, so finding an image's alpha means
        // going through them all.
        for (const auto& [item, masters] : m_layout.auxiliaryOf) {
            if (!masters.contains(id) || !isAlpha(item))
                continue;
            const auto alpha = decode(item, 1);
            if (!alpha)
                return std::nullopt;
            // The larger need, not the sum, as alpha comes after the image is made: 500 beside the
            // image and an alpha of 2000 with 300 beside it give 2300.
            decoded->beside = std::max(decoded->beside, alpha->size.pixels() + alpha->beside);
        }
        return decoded;
    }

private:
    // Skips the version and flags and compares only the beginning, so a terminator or further
    // bytes after the name do no harm.
    bool isAlpha(Id id) const
    {
        const auto auxC = property(m_layout, id, "auxC");
        if (!auxC || auxC->size() < 4)
            return false;
        const QByteArrayView urn = auxC->sliced(4);
        return urn.startsWith("urn:mpeg:hevc:2015:auxid:1") ||
               urn.startsWith("urn:mpeg:mpegB:cicp:systems:auxiliary:alpha");
    }

    std::optional<Decoded> coded(Id id, Size declared)
    {
        const auto sets = parameterSets(m_layout, m_data, id);
        if (!sets || sets->isEmpty())
            return std::nullopt;
        std::int64_t allocated = 0;
        for (const QByteArray& set : *sets) {
            const auto size = sequenceSize(set);
            // Every set must show exactly the declared size, as any of them may be the one the
            // decoder uses.
            if (!size || size->shown != declared)
                return std::nullopt;
            allocated = std::max(allocated, size->allocated.pixels());
        }
        // Counts only what the decoder allocates beyond the shown picture: 1920x1088 for 1920x1080
        // is 15360 pixels. The window can only shrink the picture, so this is never negative.
        return Decoded{declared, allocated - declared.pixels()};
    }

    // The length is checked before the read, so a false one cannot cause a large allocation.
    std::optional<QByteArray> description(Id id)
    {
        const auto length = m_data.length(id);
        if (!length || *length > quint64(kMaxDescriptionBytes))
            return std::nullopt;
        return m_data.read(id, 0, *length);
    }

    std::optional<Decoded> grid(Id id, Size declared, int depth)
    {
        const auto bytes = description(id);
        if (!bytes)
            return std::nullopt;
        Reader reader(*bytes);
        reader.skip(1);
        const int field = (reader.uint(1) & 1) ? 4 : 2;
        // Stored less one: a byte of 7 means 8 rows, so a grid has from 1 to 256 each way.
        const std::int64_t rows = std::int64_t(reader.uint(1)) + 1;
        const std::int64_t columns = std::int64_t(reader.uint(1)) + 1;
        const Size output{std::int64_t(reader.uint(field)), std::int64_t(reader.uint(field))};
        const auto tiles = m_layout.derivedFrom.find(id);
        if (!reader.ok() || !output.fits(declared) || tiles == m_layout.derivedFrom.end() ||
            tiles->second.size() != rows * columns)
            return std::nullopt;
        // Ends up as the tile with the greatest need beside it; the sizes are all equal, so any
        // tile would do for those.
        std::optional<Decoded> tile;
        for (const Id tileId : tiles->second) {
            const auto decoded = decode(tileId, depth + 1);
            if (!decoded || (tile && decoded->size != tile->size))
                return std::nullopt;
            if (!tile || decoded->beside > tile->beside)
                tile = decoded;
        }
        // The tiles cover the output, and each row and column of them
        // shows in it; libheif fails a tile placed outside only after
        // decoding it.
        const Size step = tile->size;
        // Eight columns of 512 suit a width of 4032, since 7 * 512 = 3584 falls short of it and 8
        // * 512 = 4096 covers it. A ninth column would lie wholly outside and is refused.
        if ((columns - 1) * step.width >= output.width || columns * step.width < output.width ||
            (rows - 1) * step.height >= output.height || rows * step.height < output.height)
            return std::nullopt;
        const std::int64_t together = std::min<std::int64_t>(kTilesAtOnce, rows * columns);
        // Each tile decoded at the same time counts with its own pixels and its need beside them,
        // taken from the most demanding tile.
        return Decoded{output, together * (step.pixels() + tile->beside)};
    }

    std::optional<Decoded> identity(Id id, Size declared, int depth)
    {
        const auto source = m_layout.derivedFrom.find(id);
        if (source == m_layout.derivedFrom.end() || source->second.size() != 1)
            return std::nullopt;
        const auto decoded = decode(source->second.first(), depth + 1);
        if (!decoded || !decoded->size.fits(declared))
            return std::nullopt;
        // Passes on the source's own size, not the declared one, which may have width and height
        // swapped.
        return decoded;
    }

    std::optional<Decoded> overlay(Id id, Size declared, int depth)
    {
        const auto bytes = description(id);
        const auto sources = m_layout.derivedFrom.find(id);
        if (!bytes || sources == m_layout.derivedFrom.end())
            return std::nullopt;
        Reader reader(*bytes);
        reader.skip(1);
        const int field = (reader.uint(1) & 1) ? 4 : 2;
        reader.skip(8); // the canvas colour
        const Size canvas{std::int64_t(reader.uint(field)), std::int64_t(reader.uint(field))};
        if (!reader.ok() || !canvas.fits(declared))
            return std::nullopt;
        // One source at a time, decoded and converted beside the canvas.
        std::int64_t beside = 0;
        for (const Id source : sources->second) {
            const auto decoded = decode(source, depth + 1);
            if (!decoded)
                return std::nullopt;
            // Twice the source, once as decoded and once as converted: 1000 pixels with 50 beside
            // them count 2050. Sources take turns, so the largest need decides.
            beside = std::max(beside, 2 * decoded->size.pixels() + decoded->beside);
        }
        return Decoded{canvas, beside};
    }

    const Layout& m_layout;
    ItemData m_data;
    std::int64_t m_maxPixels;
    // Items being decoded at this moment, from the outermost down.
    std::set<Id> m_open;
};

} // namespace

// Gives nothing when the file cannot be parsed or when a top-level image breaks a rule of the
// walk, so an empty result is a refusal and not a need of 0.
std::optional<std::int64_t> besidePixels(QIODevice& device, std::int64_t maxPixels)
{
    const auto meta = metaPayload(device);
    // The layout points into the bytes of meta, so both have to stay in scope until the walk is
    // done.
    const auto layout = meta ? layoutOf(*meta) : std::nullopt;
    if (!layout)
        return std::nullopt;
    Walk walk(device, *layout, maxPixels);
    const auto primary = walk.image(layout->primary);
    if (!primary)
        return std::nullopt;
    // The other top-level images are decoded after it, one at a time, to
    // see that they decode too.
    std::int64_t beside = primary->beside;
    for (const auto& [id, type] : layout->types) {
        // The types Walk::decode handles; keep the two lists alike, or images of a new type would
        // be passed over here. Items of other types, such as metadata, are no images and are
        // skipped.
        const bool image =
            type == "hvc1" || type == "av01" || type == "grid" || type == "iden" || type == "iovl";
        if (!image || id == layout->primary || layout->withinOthers.count(id))
            continue;
        const auto other = walk.image(id);
        if (!other)
            return std::nullopt;
        // Another image counts with its own pixels as well, unlike the primary, whose pixels are
        // the decoded image the result is measured beside.
        beside = std::max(beside, other->size.pixels() + other->beside);
    }
    return beside;
}

// Looks only at the primary item's own properties; a turn on one of its sources does not count. A
// file that cannot be parsed gives false.
bool turnsPrimary(QIODevice& device)
{
    const auto meta = metaPayload(device);
    const auto layout = meta ? layoutOf(*meta) : std::nullopt;
    if (!layout)
        return false;
    // A mirror changes the picture whichever axis it names, so its payload is not read.
    if (property(*layout, layout->primary, "imir"))
        return true;
    // The angle, in its low two bits, in steps of 90° anticlockwise.
    const auto rotation = property(*layout, layout->primary, "irot");
    // An irot with an angle of 0 is present but turns nothing, so the box alone is not enough.
    return rotation && !rotation->isEmpty() && (quint8(rotation->at(0)) & 3) != 0;
}

} // namespace ImageFile::HeifItems
