/*
 * Maps orientation numbers to Qt's transformation flags, applies those flags to pictures, and
 * pulls the small picture out of a JPEG's head. turnOf parses a block with libexif and passes the
 * number it finds to turnOfOrientation; turned then carries out the result. No state is kept
 * between calls, and each parsed ExifData is released before its function returns.
 */
#include "pictures/Exif.h"

#include "pictures/Decoding.h"

#include <QIODevice>
#include <QTransform>

#include <libexif/exif-data.h>

namespace Exif {

Turn turnOfOrientation(int orientation)
{
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

Turn turnOf(QByteArray block)
{
    if (block.isEmpty())
        return QImageIOHandler::TransformationNone;
    if (!block.startsWith(QByteArrayLiteral("Exif\0\0")))
        block.prepend(QByteArrayLiteral("Exif\0\0"));
    ExifData *data = exif_data_new_from_data(reinterpret_cast<const unsigned char *>(block.constData()),
                                             static_cast<unsigned int>(block.size()));
    if (!data)
        return QImageIOHandler::TransformationNone;
    int orientation = 1;
    // Only a single 16-bit value is read, since exif_get_short takes two bytes from the entry;
    // anything else leaves orientation 1, no turn.
    if (ExifEntry *entry = exif_data_get_entry(data, EXIF_TAG_ORIENTATION);
        entry && entry->format == EXIF_FORMAT_SHORT && entry->components == 1)
        orientation = exif_get_short(entry->data, exif_data_get_byte_order(data));
    exif_data_unref(data);
    return turnOfOrientation(orientation);
}

bool turnsQuarter(Turn turn)
{
    // Qt's flags combine: Rotate270 is Rotate180 plus Rotate90, so orientations 5 to 8 all test
    // true here.
    return turn.testFlag(QImageIOHandler::TransformationRotate90);
}

QImage turned(const QImage &image, Turn turn)
{
    QImage result = image;
    const bool mirror = turn.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = turn.testFlag(QImageIOHandler::TransformationFlip);
    // Rotate180 is mirror and flip together, so orientation 8 (Rotate270) is turned 180 degrees
    // here and 90 more below.
    if (mirror || flip)
        result = result.mirrored(mirror, flip);
    if (turnsQuarter(turn))
        result = result.transformed(QTransform().rotate(90));
    return result;
}

QImage thumbnail(QIODevice &device, QSize stored, QSize atLeast)
{
    if (!stored.isValid())
        return QImage();
    // This moves the device's position, so a caller that decodes the photo afterwards must seek
    // back.
    const QByteArray head = device.read(128 * 1024);
    ExifData *exif = exif_data_new_from_data(reinterpret_cast<const unsigned char *>(head.constData()),
                                             static_cast<unsigned int>(head.size()));
    if (!exif)
        return QImage();
    QImage small;
    if (exif->data && exif->size > 0)
        small = QImage::fromData(QByteArray(reinterpret_cast<const char *>(exif->data), int(exif->size)));
    exif_data_unref(exif);
    // Without a stored thumbnail, small is null and its empty size is refused here.
    if (!Decoding::thumbnailServes(small.size(), stored, atLeast))
        return QImage();
    return small.convertToFormat(QImage::Format_RGB32);
}

} // namespace Exif
