#include "pictures/HeifStructure.h"

#include "pictures/HeifCodedSize.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace {

using HeifStructure::Extent;
using HeifStructure::File;
using HeifStructure::Property;
using HeifStructure::Reference;

// A meta box larger than this is not read: a phone's, with its hundreds of tiles, takes a few
// tens of kilobytes.
constexpr qint64 LargestMeta = 16 * 1024 * 1024;

// The brands of HEIF images and sequences (ISO/IEC 23008-12 and the AVIF and MIAF brands).
const QByteArray heifBrands[] = {"mif1", "mif2", "mif3", "msf1", "heic", "heix", "heim", "heis", "hevc",
                                 "hevx", "hevm", "hevs", "avif", "avis", "avio", "miaf", "jpeg", "jpgs"};

quint64 bigEndian(const QByteArray &b, qsizetype at, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | quint8(b[at + i]);
    return value;
}

// A box inside a piece of data: its type and where its body lies in that data.
struct Box {
    QByteArray type;
    qsizetype body = 0;
    qsizetype end = 0;
};

// Lists the boxes between `start` and `end` of the data; none when a box runs past its parent.
std::optional<QList<Box>> boxesIn(const QByteArray &data, qsizetype start, qsizetype end)
{
    QList<Box> found;
    qsizetype at = start;
    while (at + 8 <= end) {
        quint64 size = bigEndian(data, at, 4);
        qsizetype header = 8;
        if (size == 1) {
            if (at + 16 > end)
                return std::nullopt;
            size = bigEndian(data, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(end - at);
        }
        if (size < quint64(header) || size > quint64(end - at))
            return std::nullopt;
        found.append({data.mid(at + 4, 4), at + header, at + qsizetype(size)});
        at += qsizetype(size);
    }
    return found;
}

const Box *childOf(const QList<Box> &boxes, const char *type)
{
    for (const Box &box : boxes)
        if (box.type == type)
            return &box;
    return nullptr;
}

// Reads the numbers of a box's body one after the other; past the body's end every read fails
// and the reader remembers it.
struct Reader {
    const QByteArray &data;
    qsizetype at;
    qsizetype end;
    bool failed = false;

    quint64 next(int size)
    {
        if (size == 0)
            return 0;
        if (at + size > end) {
            failed = true;
            at = end;
            return 0;
        }
        const quint64 value = bigEndian(data, at, size);
        at += size;
        return value;
    }
};

// iinf: each item's ID and type, from its infe box (versions 2 and 3 name the type).
bool readItems(const QByteArray &data, const Box &iinf, File &file)
{
    Reader r{data, iinf.body, iinf.end};
    const int version = int(r.next(1));
    r.next(3);
    r.next(version == 0 ? 2 : 4);
    const auto infes = boxesIn(data, r.at, iinf.end);
    if (r.failed || !infes)
        return false;
    for (const Box &infe : *infes) {
        if (infe.type != "infe")
            continue;
        Reader e{data, infe.body, infe.end};
        const int infeVersion = int(e.next(1));
        e.next(3);
        if (infeVersion < 2)
            continue; // no item type: an old box without images
        const quint32 id = quint32(e.next(infeVersion == 2 ? 2 : 4));
        e.next(2); // protection index
        if (e.failed || e.at + 4 > e.end)
            return false;
        file.itemTypes.insert(id, data.mid(e.at, 4));
    }
    return true;
}

// iref: the references, each with where its type lies; `base` is where the data starts in the
// file.
bool readReferences(const QByteArray &data, const Box &iref, qint64 base, File &file)
{
    Reader r{data, iref.body, iref.end};
    const int version = int(r.next(1));
    r.next(3);
    const auto entries = boxesIn(data, r.at, iref.end);
    if (r.failed || !entries)
        return false;
    const int idSize = version == 0 ? 2 : 4;
    for (const Box &entry : *entries) {
        Reader e{data, entry.body, entry.end};
        Reference reference;
        reference.type = entry.type;
        reference.typeAt = base + entry.body - 4;
        reference.from = quint32(e.next(idSize));
        const int count = int(e.next(2));
        for (int i = 0; i < count && !e.failed; ++i)
            reference.to.append(quint32(e.next(idSize)));
        if (e.failed)
            return false;
        file.references.append(reference);
    }
    return true;
}

// iprp: the properties (ipco) that ipma associates with the primary item, in ipma's order.
bool readProperties(const QByteArray &data, const Box &iprp, File &file)
{
    const auto children = boxesIn(data, iprp.body, iprp.end);
    if (!children)
        return false;
    const Box *ipco = childOf(*children, "ipco");
    if (!ipco)
        return true;
    const auto properties = boxesIn(data, ipco->body, ipco->end);
    if (!properties)
        return false;
    for (const Box &box : *children) {
        if (box.type != "ipma")
            continue;
        Reader r{data, box.body, box.end};
        const int version = int(r.next(1));
        const quint64 flags = r.next(3);
        const quint64 count = r.next(4);
        for (quint64 i = 0; i < count && !r.failed; ++i) {
            const quint32 id = quint32(r.next(version < 1 ? 2 : 4));
            const int associations = int(r.next(1));
            for (int a = 0; a < associations && !r.failed; ++a) {
                const int index = (flags & 1) ? int(r.next(2) & 0x7FFF) : int(r.next(1) & 0x7F);
                if (id != file.primary || index == 0)
                    continue;
                if (index > properties->size())
                    return false;
                const Box &property = properties->at(index - 1);
                file.primaryProperties.append(
                    {property.type, data.mid(property.body, property.end - property.body)});
            }
        }
        if (r.failed)
            return false;
    }
    return true;
}

// iloc: where each item's data lies. Data in the file (construction method 0) must lie within it;
// the primary item's extents, or its data kept in idat (method 1), are kept.
bool readLocations(const QByteArray &data, const Box &iloc, const QByteArray &idat, qint64 fileSize,
                   File &file)
{
    Reader r{data, iloc.body, iloc.end};
    const int version = int(r.next(1));
    r.next(3);
    const int sizes = int(r.next(1));
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15;
    const int more = int(r.next(1));
    const int baseSize = more >> 4, indexSize = version == 1 || version == 2 ? more & 15 : 0;
    const quint64 count = r.next(version < 2 ? 2 : 4);
    file.whole = true;
    for (quint64 i = 0; i < count && !r.failed; ++i) {
        const quint32 id = quint32(r.next(version < 2 ? 2 : 4));
        const int method = version == 1 || version == 2 ? int(r.next(2) & 15) : 0;
        r.next(2); // data reference: this file
        const qint64 base = qint64(r.next(baseSize));
        const int extents = int(r.next(2));
        for (int e = 0; e < extents && !r.failed; ++e) {
            r.next(indexSize);
            const qint64 offset = base + qint64(r.next(offsetSize));
            const qint64 length = qint64(r.next(lengthSize));
            if (method == 0) {
                // A length of 0 is the rest of the file.
                const qint64 reach = length == 0 ? offset : offset + length;
                if (offset < 0 || length < 0 || reach > fileSize)
                    file.whole = false;
                if (id == file.primary)
                    file.primaryData.append({offset, length == 0 ? fileSize - offset : length});
            } else if (method == 1 && id == file.primary) {
                if (offset < 0 || length < 0 || offset + length > idat.size())
                    return false;
                file.primaryInline += idat.mid(offset, length == 0 ? idat.size() - offset : length);
            }
        }
    }
    return !r.failed;
}

// Reads the meta box whose body is `data`, which starts at `base` in the file.
bool readMeta(const QByteArray &data, qint64 base, qint64 fileSize, File &file)
{
    const auto children = boxesIn(data, 4, data.size()); // after the full box's version and flags
    if (!children)
        return false;
    const Box *pitm = childOf(*children, "pitm");
    if (!pitm)
        return false;
    Reader p{data, pitm->body, pitm->end};
    const int version = int(p.next(1));
    p.next(3);
    file.primary = quint32(p.next(version == 0 ? 2 : 4));
    if (p.failed)
        return false;
    const Box *idat = childOf(*children, "idat");
    const QByteArray inlineData = idat ? data.mid(idat->body, idat->end - idat->body) : QByteArray();
    for (const Box &box : *children) {
        bool read = true;
        if (box.type == "iinf")
            read = readItems(data, box, file);
        else if (box.type == "iref")
            read = readReferences(data, box, base, file);
        else if (box.type == "iprp")
            read = readProperties(data, box, file);
        else if (box.type == "iloc")
            read = readLocations(data, box, inlineData, fileSize, file);
        if (!read)
            return false;
    }
    return file.itemTypes.contains(file.primary);
}

// Gives the start of the primary item's data, up to `count` bytes.
QByteArray primaryStart(QIODevice &device, const File &file, qint64 count)
{
    if (!file.primaryInline.isEmpty())
        return file.primaryInline.left(count);
    if (file.primaryData.isEmpty() || !device.seek(file.primaryData.first().offset))
        return QByteArray();
    return device.read(std::min(count, file.primaryData.first().length));
}

QByteArray propertyOf(const File &file, const char *type)
{
    for (const Property &property : file.primaryProperties)
        if (property.type == type)
            return property.body;
    return QByteArray();
}

// Reads the size the primary picture is coded at, where its kind tells it.
QSize codedSizeOf(QIODevice &device, const File &file)
{
    const QByteArray type = file.primaryType();
    if (type == "grid")
        return HeifCodedSize::ofGrid(primaryStart(device, file, 12));
    if (type == "hvc1")
        return HeifCodedSize::ofHevc(propertyOf(file, "hvcC"));
    if (type == "av01") {
        const QByteArray configuration = propertyOf(file, "av1C");
        const QSize size = HeifCodedSize::ofAv1(configuration.mid(4));
        return size.isValid() ? size : HeifCodedSize::ofAv1(primaryStart(device, file, 256));
    }
    if (type == "jpeg")
        return HeifStructure::storedSize(file);
    return QSize();
}

} // namespace

QRect HeifStructure::cropOf(QSize size, const QByteArray &clap)
{
    const QRect whole(QPoint(0, 0), size);
    if (clap.size() < 32)
        return whole;
    long double values[4];
    for (int i = 0; i < 4; ++i) {
        const auto numerator = qint32(quint32(bigEndian(clap, i * 8, 4)));
        const auto denominator = quint32(bigEndian(clap, i * 8 + 4, 4));
        if (denominator == 0)
            return whole;
        values[i] = static_cast<long double>(numerator) / denominator;
    }
    // Gives the first pixel and the count of pixels kept along one side.
    const auto side = [](int length, long double aperture, long double offset) {
        const long double centre = offset + (length - 1) / 2.0L;
        const long double low = std::max(0.0L, std::floor(centre - (aperture - 1) / 2));
        const long double high = std::min<long double>(length - 1, std::floor(centre + (aperture - 1) / 2));
        return high > low ? std::pair(int(low), int(high - low + 1)) : std::pair(0, 0);
    };
    const auto [left, width] = side(size.width(), values[0], values[2]);
    const auto [top, height] = side(size.height(), values[1], values[3]);
    return QRect(left, top, width, height);
}

bool HeifStructure::isHeif(const QByteArray &head)
{
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    const qsizetype size = std::min<qsizetype>(head.size(), qsizetype(bigEndian(head, 0, 4)));
    const auto named = [](const QByteArray &brand) {
        return std::find(std::begin(heifBrands), std::end(heifBrands), brand) != std::end(heifBrands);
    };
    if (named(head.mid(8, 4)))
        return true;
    for (qsizetype at = 16; at + 4 <= size; at += 4)
        if (named(head.mid(at, 4)))
            return true;
    return false;
}

std::optional<HeifStructure::File> HeifStructure::read(QIODevice &device)
{
    if (!device.seek(0))
        return std::nullopt;
    File file;
    const qint64 fileSize = device.size();
    bool meta = false, tracks = false;
    qint64 at = 0;
    while (at + 8 <= fileSize && device.seek(at)) {
        const QByteArray header = device.read(16);
        if (header.size() < 8)
            return std::nullopt;
        quint64 size = bigEndian(header, 0, 4);
        qint64 headerSize = 8;
        if (size == 1) {
            if (header.size() < 16)
                return std::nullopt;
            size = bigEndian(header, 8, 8);
            headerSize = 16;
        } else if (size == 0) {
            size = quint64(fileSize - at);
        }
        if (size < quint64(headerSize) || size > quint64(fileSize - at))
            return std::nullopt;
        const QByteArray type = header.mid(4, 4);
        if (type == "ftyp" && at == 0 && header.size() >= 12) {
            file.majorBrand = header.mid(8, 4);
        } else if (type == "moov") {
            tracks = true;
        } else if (type == "meta" && !meta) {
            if (qint64(size) - headerSize > LargestMeta || !device.seek(at + headerSize))
                return std::nullopt;
            const QByteArray body = device.read(qint64(size) - headerSize);
            if (body.size() != qint64(size) - headerSize || !readMeta(body, at + headerSize, fileSize, file))
                return std::nullopt;
            meta = true;
            break; // what follows the items' description is their data, or not the picture's business
        }
        at += qint64(size);
    }
    if (!meta) {
        if (!tracks)
            return std::nullopt;
        file.sequenceOnly = true;
        return file;
    }
    file.codedSize = codedSizeOf(device, file);
    return file;
}

QSize HeifStructure::storedSize(const File &file)
{
    for (const Property &property : file.primaryProperties)
        if (property.type == "ispe" && property.body.size() >= 12)
            return QSize(int(std::min<quint64>(bigEndian(property.body, 4, 4), 0x7FFFFFFF)),
                         int(std::min<quint64>(bigEndian(property.body, 8, 4), 0x7FFFFFFF)));
    return QSize();
}

QSize HeifStructure::shownSize(const File &file)
{
    // The coded size is taken where it is the stored size, or the stored size turned (as libheif
    // 1.15 writes it): a coded size of another shape is padding that the decoder crops, or a
    // header misread, and the stored size is then safer. Without it, the transformations listed
    // after the stored size apply to the stored size.
    const QSize stored = storedSize(file);
    QSize size = file.codedSize;
    if (stored.isValid() && size != stored && size != stored.transposed())
        size = QSize();
    bool applies = size.isValid();
    for (const Property &property : file.primaryProperties) {
        if (property.type == "ispe" && !applies) {
            size = storedSize(file);
            applies = size.isValid();
        } else if (!applies) {
            continue;
        } else if (property.type == "irot" && !property.body.isEmpty() && (quint8(property.body[0]) & 1)) {
            size.transpose(); // 90° or 270°
        } else if (property.type == "clap") {
            size = cropOf(size, property.body).size();
        }
    }
    return size;
}

QList<HeifStructure::Rename> HeifStructure::renamesForLibheif(const File &file)
{
    // libheif 1.15 takes exactly one item from each of these references, and refuses the file
    // when one names more.
    static const QHash<QByteArray, QByteArray> renamed{{"auxl", "auxX"}, {"thmb", "thmX"}, {"cdsc", "cdsX"}};
    QList<Rename> renames;
    for (const Reference &reference : file.references)
        if (reference.to.size() != 1 && renamed.contains(reference.type))
            renames.append({reference.typeAt, renamed.value(reference.type)});
    return renames;
}
