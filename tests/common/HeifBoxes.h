#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>

#include <algorithm>
#include <optional>

// Rewrites the boxes of a HEIF file that libheif's encoder wrote, so that the tests hold files
// as other writers make them (phones, cameras, other encoders): brands, item types, references,
// properties and their order, an item's data. The file is taken apart into its boxes, changed,
// and put together again with the data offsets of its items moved by what the boxes before the
// data grew. Expects libheif's layout: ftyp, meta, then mdat last.
namespace HeifBoxes {

struct Box {
    QByteArray type;
    QByteArray head; // a container's own fields before its children (a full box's version and flags)
    QByteArray body; // a leaf's body
    QList<Box> children;
    bool container = false;
};

inline quint32 number(const QByteArray &b, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | quint8(b[at + i]);
    return value;
}

inline QByteArray bytesOf(quint64 value, int size)
{
    QByteArray out(size, '\0');
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        out[i] = char(value & 0xFF);
    return out;
}

// How many bytes of fields come before a container's children; -1 for a leaf.
inline int containerHead(const QByteArray &type, const QByteArray &body)
{
    if (type == "meta" || type == "iref")
        return 4;
    if (type == "iprp" || type == "ipco" || type == "dinf")
        return 0;
    if (type == "iinf")
        return body.isEmpty() || body[0] == 0 ? 6 : 8;
    return -1;
}

inline QList<Box> parse(const QByteArray &data)
{
    QList<Box> boxes;
    qsizetype at = 0;
    while (at + 8 <= data.size()) {
        const qsizetype size = number(data, at, 4);
        Box box;
        box.type = data.mid(at + 4, 4);
        const QByteArray body = data.mid(at + 8, size - 8);
        const int head = containerHead(box.type, body);
        if (head >= 0) {
            box.container = true;
            box.head = body.left(head);
            box.children = parse(body.mid(head));
        } else {
            box.body = body;
        }
        boxes.append(box);
        at += size;
    }
    return boxes;
}

inline QByteArray serialise(const QList<Box> &boxes)
{
    QByteArray out;
    for (const Box &box : boxes) {
        const QByteArray body = box.container ? box.head + serialise(box.children) : box.body;
        out += bytesOf(quint64(body.size()) + 8, 4) + box.type + body;
    }
    return out;
}

inline Box *child(QList<Box> &boxes, const char *type)
{
    for (Box &box : boxes)
        if (box.type == type)
            return &box;
    return nullptr;
}

// One item's location: its construction method and extents (offset from the file's start).
struct Location {
    quint32 item = 0;
    int method = 0;
    QList<QPair<quint64, quint64>> extents;
};

struct Reference {
    QByteArray type;
    quint32 from = 0;
    QList<quint32> to;
};

class File {
public:
    explicit File(const QByteArray &bytes)
        : m_boxes(parse(bytes))
    {
        m_dataStart = dataStart();
        readLocations();
    }

    // The file put together again, the items' offsets moved with the data.
    QByteArray bytes()
    {
        Box *mdat = child(m_boxes, "mdat");
        // Data added to an item goes to the end of mdat; iloc is written once to know its length.
        QList<QPair<quint32, quint64>> placed;
        for (const auto &[item, data] : std::as_const(m_added)) {
            Location &location = locationOf(item);
            location.method = 0;
            location.extents = {{0, quint64(data.size())}};
            placed.append({item, quint64(mdat->body.size())});
            mdat->body += data;
        }
        m_added.clear();
        writeLocations();
        const quint64 start = dataStart();
        const qint64 delta = qint64(start) - qint64(m_dataStart);
        for (Location &location : m_locations) {
            const auto added = std::find_if(placed.begin(), placed.end(),
                                            [&](const auto &p) { return p.first == location.item; });
            if (added != placed.end())
                location.extents.first().first = start + 8 + added->second;
            else if (location.method == 0)
                for (auto &extent : location.extents)
                    extent.first = quint64(qint64(extent.first) + delta);
        }
        writeLocations();
        m_dataStart = start;
        return serialise(m_boxes);
    }

    void setBrands(const QByteArray &major, const QList<QByteArray> &compatible)
    {
        Box *ftyp = child(m_boxes, "ftyp");
        ftyp->body = major + QByteArray(4, '\0');
        for (const QByteArray &brand : compatible)
            ftyp->body += brand;
    }

    quint32 primary() { return number(child(meta(), "pitm")->body, 4, 2); }

    QList<quint32> items()
    {
        QList<quint32> ids;
        for (const Box &infe : child(meta(), "iinf")->children)
            ids.append(number(infe.body, 4, 2));
        return ids;
    }

    QByteArray itemType(quint32 item)
    {
        for (const Box &infe : child(meta(), "iinf")->children)
            if (number(infe.body, 4, 2) == item)
                return infe.body.mid(8, 4);
        return QByteArray();
    }

    void setItemType(quint32 item, const QByteArray &type)
    {
        for (Box &infe : child(meta(), "iinf")->children)
            if (number(infe.body, 4, 2) == item)
                infe.body.replace(8, 4, type);
    }

    // The item's data replaced by these bytes, put at the end of mdat.
    void setItemData(quint32 item, const QByteArray &data) { m_added.append({item, data}); }

    QList<Reference> references()
    {
        QList<Reference> found;
        Box *iref = child(meta(), "iref");
        if (!iref)
            return found;
        for (const Box &entry : iref->children) {
            Reference reference{entry.type, number(entry.body, 0, 2), {}};
            const int count = int(number(entry.body, 2, 2));
            for (int i = 0; i < count; ++i)
                reference.to.append(number(entry.body, 4 + 2 * i, 2));
            found.append(reference);
        }
        return found;
    }

    void setReferences(const QList<Reference> &references)
    {
        Box *iref = child(meta(), "iref");
        iref->children.clear();
        for (const Reference &reference : references) {
            Box entry;
            entry.type = reference.type;
            entry.body = bytesOf(reference.from, 2) + bytesOf(quint64(reference.to.size()), 2);
            for (const quint32 to : reference.to)
                entry.body += bytesOf(to, 2);
            iref->children.append(entry);
        }
    }

    // The item's properties as (type, body), in the order it lists them.
    QList<QPair<QByteArray, QByteArray>> properties(quint32 item)
    {
        QList<QPair<QByteArray, QByteArray>> found;
        const QList<Box> &ipco = child(iprp(), "ipco")->children;
        for (const auto &[index, essential] : associations().value(item)) {
            Q_UNUSED(essential);
            found.append({ipco[index - 1].type, ipco[index - 1].body});
        }
        return found;
    }

    // A property added to the item: listed first, or after all it has.
    void addProperty(quint32 item, const QByteArray &type, const QByteArray &body, bool first = false)
    {
        QList<Box> &ipco = child(iprp(), "ipco")->children;
        Box property;
        property.type = type;
        property.body = body;
        ipco.append(property);
        auto table = associations();
        const QPair<int, bool> association{int(ipco.size()), true};
        if (first)
            table[item].prepend(association);
        else
            table[item].append(association);
        setAssociations(table);
    }

    // The item no longer has properties of this type.
    void removeProperty(quint32 item, const QByteArray &type)
    {
        const QList<Box> &ipco = child(iprp(), "ipco")->children;
        auto table = associations();
        table[item].removeIf([&](const QPair<int, bool> &a) { return ipco[a.first - 1].type == type; });
        setAssociations(table);
    }

    QByteArray itemData(quint32 item)
    {
        const QByteArray whole = serialise(m_boxes);
        QByteArray data;
        for (const auto &[offset, length] : locationOf(item).extents)
            data += whole.mid(qsizetype(offset), qsizetype(length));
        return data;
    }

private:
    QList<Box> &meta() { return child(m_boxes, "meta")->children; }
    QList<Box> &iprp() { return child(meta(), "iprp")->children; }

    quint64 dataStart()
    {
        quint64 at = 0;
        for (const Box &box : m_boxes) {
            if (box.type == "mdat")
                return at;
            at += quint64(serialise({box}).size());
        }
        return at;
    }

    using Associations = QMap<quint32, QList<QPair<int, bool>>>;

    Associations associations()
    {
        const QByteArray &ipma = child(iprp(), "ipma")->body;
        const bool wide = ipma[3] & 1;
        Associations table;
        qsizetype at = 4;
        const quint32 count = number(ipma, at, 4);
        at += 4;
        for (quint32 i = 0; i < count; ++i) {
            const quint32 item = number(ipma, at, 2);
            const int n = quint8(ipma[at + 2]);
            at += 3;
            auto &list = table[item];
            for (int a = 0; a < n; ++a) {
                const quint32 value = number(ipma, at, wide ? 2 : 1);
                at += wide ? 2 : 1;
                list.append({int(value & (wide ? 0x7FFF : 0x7F)), bool(value >> (wide ? 15 : 7))});
            }
        }
        return table;
    }

    void setAssociations(const Associations &table)
    {
        QByteArray ipma = QByteArray("\0\0\0\x01", 4) + bytesOf(quint64(table.size()), 4);
        for (auto it = table.begin(); it != table.end(); ++it) {
            ipma += bytesOf(it.key(), 2) + char(it.value().size());
            for (const auto &[index, essential] : it.value())
                ipma += bytesOf(quint64(essential) << 15 | quint64(index), 2);
        }
        child(iprp(), "ipma")->body = ipma;
    }

    Location &locationOf(quint32 item)
    {
        for (Location &location : m_locations)
            if (location.item == item)
                return location;
        m_locations.append({item, 0, {}});
        return m_locations.last();
    }

    void readLocations()
    {
        const QByteArray &iloc = child(meta(), "iloc")->body;
        const int version = quint8(iloc[0]);
        const int offsetSize = quint8(iloc[4]) >> 4, lengthSize = quint8(iloc[4]) & 15;
        const int baseSize = quint8(iloc[5]) >> 4, indexSize = version >= 1 ? quint8(iloc[5]) & 15 : 0;
        qsizetype at = 6;
        const int countSize = version < 2 ? 2 : 4;
        const quint32 count = number(iloc, at, countSize);
        at += countSize;
        for (quint32 i = 0; i < count; ++i) {
            Location location;
            location.item = number(iloc, at, countSize);
            at += countSize;
            if (version >= 1) {
                location.method = int(number(iloc, at, 2) & 15);
                at += 2;
            }
            at += 2;
            const quint64 base = baseSize ? number(iloc, at, baseSize) : 0;
            at += baseSize;
            const int extents = int(number(iloc, at, 2));
            at += 2;
            for (int e = 0; e < extents; ++e) {
                at += indexSize;
                const quint64 offset = offsetSize ? number(iloc, at, offsetSize) : 0;
                at += offsetSize;
                const quint64 length = lengthSize ? number(iloc, at, lengthSize) : 0;
                at += lengthSize;
                location.extents.append({base + offset, length});
            }
            m_locations.append(location);
        }
    }

    // iloc version 1: 4-byte offsets and lengths, no base offset, a construction method each.
    void writeLocations()
    {
        QByteArray iloc = QByteArray("\x01\0\0\0\x44\x00", 6) + bytesOf(quint64(m_locations.size()), 2);
        for (const Location &location : std::as_const(m_locations)) {
            iloc += bytesOf(location.item, 2) + bytesOf(quint64(location.method), 2) + bytesOf(0, 2);
            iloc += bytesOf(quint64(location.extents.size()), 2);
            for (const auto &[offset, length] : location.extents)
                iloc += bytesOf(offset, 4) + bytesOf(length, 4);
        }
        child(meta(), "iloc")->body = iloc;
    }

    QList<Box> m_boxes;
    quint64 m_dataStart = 0;
    QList<Location> m_locations;
    QList<QPair<quint32, QByteArray>> m_added;
};

// The body of an irot box: a turn anticlockwise by quarter turns.
inline QByteArray irot(int quarters)
{
    return QByteArray(1, char(quarters & 3));
}

// The body of a clap box: a clean aperture of width × height whose centre is moved by (dx, dy)
// from the picture's, all in whole pixels.
inline QByteArray clap(int width, int height, int dx = 0, int dy = 0)
{
    QByteArray body;
    for (const int value : {width, height, dx, dy})
        body += bytesOf(quint32(value), 4) + bytesOf(1, 4);
    return body;
}

// The file with its auxiliary image reference (auxl) and its metadata's (cdsc) each naming a second
// item, as an iPhone of iOS 18 names two items with its HDR gain map and its metadata; empty
// when the file has no such references (one needs an alpha plane and an EXIF block).
inline QByteArray namingTwoItems(const QByteArray &heif)
{
    File file(heif);
    QList<Reference> references = file.references();
    bool auxiliary = false, metadata = false;
    for (Reference &reference : references) {
        const bool isAuxiliary = reference.type == "auxl";
        if (!isAuxiliary && reference.type != "cdsc")
            continue;
        for (const quint32 item : file.items())
            if (item != reference.from && !reference.to.contains(item)) {
                reference.to.append(item);
                (isAuxiliary ? auxiliary : metadata) = true;
                break;
            }
    }
    if (!auxiliary || !metadata)
        return QByteArray();
    file.setReferences(references);
    return file.bytes();
}

} // namespace HeifBoxes
