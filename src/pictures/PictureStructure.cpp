#include "pictures/PictureStructure.h"

#include <QIODevice>

#include <algorithm>

namespace {

quint32 bigEndian32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
        | quint32(quint8(b[at + 3]));
}

quint32 littleEndian32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

quint16 littleEndian16(const QByteArray &b, int at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// Steps over `count` bytes; false when the file ends first.
bool skip(QIODevice &device, qint64 count)
{
    const qint64 to = device.pos() + count;
    return count >= 0 && to <= device.size() && device.seek(to);
}

// Walks the signature, then chunk after chunk (length, type, data, CRC), until IEND has been
// passed whole.
bool pngWhole(QIODevice &device)
{
    if (!skip(device, 8))
        return false;
    for (;;) {
        const QByteArray chunk = device.read(8);
        if (chunk.size() < 8)
            return false;
        const quint32 length = bigEndian32(chunk, 0);
        if (length > 0x7FFFFFFFu || !skip(device, qint64(length) + 4))
            return false;
        if (chunk.mid(4, 4) == QByteArrayLiteral("IEND"))
            return true;
    }
}

// Steps over a GIF's data sub-blocks: a length byte, that many bytes, until a length of 0.
bool gifSubBlocks(QIODevice &device)
{
    for (;;) {
        char length = 0;
        if (!device.getChar(&length))
            return false;
        if (length == 0)
            return true;
        if (!skip(device, quint8(length)))
            return false;
    }
}

qint64 gifColourTable(quint8 flags)
{
    return (flags & 0x80) ? 3 * (qint64(2) << (flags & 7)) : 0;
}

// Walks the header, the screen, its colour table, then extensions until the first image's data has
// ended. The first image is the one that prints: what comes after it is not read.
PictureStructure::Walk gifWalk(QIODevice &device)
{
    PictureStructure::Walk walk;
    const QByteArray head = device.read(13);
    if (head.size() < 13)
        return walk;
    walk.canvas = QSize(littleEndian16(head, 6), littleEndian16(head, 8));
    if (!skip(device, gifColourTable(quint8(head[10]))))
        return walk;
    for (;;) {
        char introducer = 0;
        if (!device.getChar(&introducer))
            return walk;
        if (introducer == 0x21) { // an extension: its label, then sub-blocks
            if (!skip(device, 1) || !gifSubBlocks(device))
                return walk;
        } else if (introducer == 0x2C) { // the image: descriptor, colour table, code size, data
            const QByteArray descriptor = device.read(9);
            if (descriptor.size() < 9 || !skip(device, gifColourTable(quint8(descriptor[8])) + 1))
                return walk;
            walk.whole = gifSubBlocks(device);
            return walk;
        } else {
            return walk; // the trailer or anything else before an image: no picture
        }
    }
}

// The file header says where the pixels start; the info header how many rows of how many bytes
// follow (uncompressed), or how many bytes the compressed rows take.
bool bmpWhole(QIODevice &device)
{
    const QByteArray head = device.read(14 + 24);
    if (head.size() < 14 + 12)
        return false;
    const qint64 offset = littleEndian32(head, 10);
    qint64 width = 0, height = 0, bits = 0, compression = 0, imageSize = 0;
    if (littleEndian32(head, 14) == 12) { // OS/2's core header
        width = littleEndian16(head, 18);
        height = littleEndian16(head, 20);
        bits = littleEndian16(head, 24);
    } else {
        if (head.size() < 14 + 24)
            return false;
        width = qint32(littleEndian32(head, 18));
        height = qint32(littleEndian32(head, 22)); // negative: stored top-down
        bits = littleEndian16(head, 28);
        compression = littleEndian32(head, 30);
        imageSize = littleEndian32(head, 34);
    }
    const qint64 size = device.size();
    if (width <= 0 || height == 0 || bits <= 0 || offset > size)
        return false;
    switch (compression) {
    case 0: // rows as they are
    case 3: // rows as they are, with masks for the colours
    case 6: {
        const qint64 stride = (width * bits + 31) / 32 * 4;
        return stride * qAbs(height) <= size - offset;
    }
    case 1: // run-length coded: as long as the header says
    case 2:
        return imageSize <= size - offset;
    default:
        return true; // decoding tells
    }
}

// Walks "RIFF", the length of what follows, "WEBP", then chunks (a four-letter type, a length, the
// data and a byte of padding to an even length) up to the end the RIFF length gives. A profile or
// an EXIF block larger than any real one is passed over rather than read.
PictureStructure::Walk webpWalk(QIODevice &device)
{
    PictureStructure::Walk walk;
    const QByteArray head = device.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != QByteArrayLiteral("WEBP"))
        return walk;
    const qint64 end = 8 + qint64(littleEndian32(head, 4));
    if (end > device.size())
        return walk; // cut short
    constexpr qint64 LargestKept = 16 * 1024 * 1024;
    while (device.pos() + 8 <= end) {
        const QByteArray chunk = device.read(8);
        if (chunk.size() < 8)
            return walk;
        const qint64 length = littleEndian32(chunk, 4);
        const qint64 next = device.pos() + length + (length & 1);
        if (device.pos() + length > end)
            return walk;
        const QByteArray type = chunk.left(4);
        QByteArray *kept = type == "ICCP" ? &walk.iccProfile : type == "EXIF" ? &walk.exif : nullptr;
        if (kept && kept->isEmpty() && length <= LargestKept)
            *kept = device.read(length);
        if (!device.seek(std::min(next, end)))
            return walk;
    }
    walk.whole = true;
    return walk;
}

} // namespace

PictureStructure::Walk PictureStructure::walk(QIODevice &device, Format format)
{
    if (!device.seek(0))
        return {};
    switch (format) {
    case Format::Png: {
        Walk png;
        png.whole = pngWhole(device);
        return png;
    }
    case Format::Gif:
        return gifWalk(device);
    case Format::Bmp: {
        Walk bmp;
        bmp.whole = bmpWhole(device);
        return bmp;
    }
    case Format::Webp:
        return webpWalk(device);
    case Format::Other:
        break;
    }
    Walk whole;
    whole.whole = true;
    return whole;
}
