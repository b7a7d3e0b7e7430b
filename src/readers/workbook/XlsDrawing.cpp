#include "readers/workbook/XlsDrawing.h"

#include "readers/workbook/WorkbookLimits.h"

namespace {

// A drawing record's header: version and instance, type, the length of what follows.
struct Header {
    int version = 0;
    int instance = 0;
    int type = 0;
    qsizetype body = 0; // where its content starts
    qsizetype end = 0;  // one past its content
};

quint32 little(QByteArrayView bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | uchar(bytes.at(at + i));
    return value;
}

// Reads the header at `at`, within `end`; false when it or an atom's content would run past. A
// container that claims more than there is keeps what there is: writers count the shapes of a
// sheet's drawing into its length before the records that hold them.
constexpr int Container = 0xF;

bool headerAt(QByteArrayView bytes, qsizetype at, qsizetype end, Header *header)
{
    if (end - at < 8)
        return false;
    const quint32 first = little(bytes, at, 2);
    header->version = int(first & 0xF);
    header->instance = int(first >> 4);
    header->type = int(little(bytes, at + 2, 2));
    const quint32 length = little(bytes, at + 4, 4);
    header->body = at + 8;
    if (length > quint32(end - header->body)) {
        if (header->version != Container)
            return false;
        header->end = end;
        return true;
    }
    header->end = header->body + qsizetype(length);
    return true;
}

constexpr int ShapeContainer = 0xF004;
constexpr int StoreContainer = 0xF001;
constexpr int StoreEntry = 0xF007;
constexpr int Properties = 0xF00B;
constexpr int TertiaryProperties = 0xF122;
constexpr int ClientAnchor = 0xF010;
constexpr int PictureProperty = 0x0104;
constexpr int Depth = 16; // groups within groups, far beyond what office suites write

// Reads a picture record of the store (0xF018 to 0xF117) into `picture`.
bool readPicture(const Header &header, XlsDrawing::Picture *picture)
{
    // Each kind's bytes follow one or two 16-byte identifiers (two for the odd instances) and a
    // tag byte.
    switch (header.type) {
    case 0xF01D:
    case 0xF02A:
        picture->suffix = QStringLiteral("jpeg");
        break;
    case 0xF01E:
        picture->suffix = QStringLiteral("png");
        break;
    case 0xF01F:
        picture->suffix = QStringLiteral("bmp");
        picture->dib = true;
        break;
    case 0xF029:
        picture->suffix = QStringLiteral("tiff");
        break;
    default:
        return header.type >= 0xF018 && header.type <= 0xF117; // a metafile: a place, no picture
    }
    const qsizetype skipped = 16 + (header.instance & 1 ? 16 : 0) + 1;
    if (header.end - header.body < skipped) {
        picture->suffix.clear();
        return true;
    }
    picture->offset = header.body + skipped;
    picture->size = header.end - picture->offset;
    return true;
}

void readStore(QByteArrayView bytes, const Header &store, QList<XlsDrawing::Picture> &pictures)
{
    Header entry;
    for (qsizetype at = store.body; headerAt(bytes, at, store.end, &entry); at = entry.end) {
        if (pictures.size() >= WorkbookLimits::ZipEntries)
            return;
        XlsDrawing::Picture picture;
        if (entry.type == StoreEntry) {
            // The entry's fixed 36 bytes end with the length of a name; the picture itself
            // follows the name, unless it is kept elsewhere (a delay stream, not in workbooks).
            Header inner;
            if (entry.end - entry.body >= 36) {
                const qsizetype name = uchar(bytes.at(entry.body + 33));
                const qsizetype at = entry.body + 36 + name;
                if (at <= entry.end && headerAt(bytes, at, entry.end, &inner))
                    readPicture(inner, &picture);
            }
        } else if (!readPicture(entry, &picture)) {
            return;
        }
        pictures.append(picture);
    }
}

// Finds the store in the drawing group's containers.
void findStore(QByteArrayView bytes, qsizetype from, qsizetype end, int depth,
               QList<XlsDrawing::Picture> &pictures)
{
    Header header;
    for (qsizetype at = from; depth < Depth && headerAt(bytes, at, end, &header); at = header.end) {
        if (header.type == StoreContainer) {
            readStore(bytes, header, pictures);
            return;
        }
        if (header.version == Container)
            findStore(bytes, header.body, header.end, depth + 1, pictures);
    }
}

// Reads one shape: the picture its properties name and its anchor.
void readShape(QByteArrayView bytes, const Header &shape, QList<XlsDrawing::Anchor> &anchors)
{
    int picture = 0;
    int row = -1, column = -1;
    Header atom;
    for (qsizetype at = shape.body; headerAt(bytes, at, shape.end, &atom); at = atom.end) {
        if (atom.type == Properties || atom.type == TertiaryProperties) {
            // Each property is a number and a value, six bytes; complex data follows them all.
            const qsizetype count = std::min<qsizetype>(atom.instance, (atom.end - atom.body) / 6);
            for (qsizetype p = 0; p < count; ++p) {
                const qsizetype property = atom.body + 6 * p;
                if ((little(bytes, property, 2) & 0x3FFF) == PictureProperty)
                    picture = int(std::min<quint32>(little(bytes, property + 2, 4), 0x7FFFFFFF));
            }
        } else if (atom.type == ClientAnchor && atom.end - atom.body >= 18) {
            column = int(little(bytes, atom.body + 2, 2));
            row = int(little(bytes, atom.body + 6, 2));
        }
    }
    if (picture > 0 && row >= 0 && column >= 0)
        anchors.append({row, column, picture});
}

void findShapes(QByteArrayView bytes, qsizetype from, qsizetype end, int depth,
                QList<XlsDrawing::Anchor> &anchors)
{
    Header header;
    for (qsizetype at = from; depth < Depth && headerAt(bytes, at, end, &header); at = header.end) {
        if (anchors.size() >= WorkbookLimits::ZipEntries)
            return;
        if (header.type == ShapeContainer)
            readShape(bytes, header, anchors);
        else if (header.version == Container)
            findShapes(bytes, header.body, header.end, depth + 1, anchors);
    }
}

} // namespace

namespace XlsDrawing {

QList<Picture> pictures(QByteArrayView group)
{
    QList<Picture> pictures;
    findStore(group, 0, group.size(), 0, pictures);
    return pictures;
}

QList<Anchor> anchors(QByteArrayView drawing)
{
    QList<Anchor> anchors;
    findShapes(drawing, 0, drawing.size(), 0, anchors);
    return anchors;
}

} // namespace XlsDrawing
