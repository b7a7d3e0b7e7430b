#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>

class QIODevice;

// Reads a photo's EXIF orientation, the turn that shows it the right way up, and the thumbnail a
// camera stores in a JPEG's EXIF block, with libexif. Cameras store a photo as it was taken and
// name the turn in EXIF; what the codec hands on is always the picture as shown.
namespace Exif {

// A turn as Qt's readers name it (a TIFF's orientation tag included): mirrored first, then a
// quarter turn clockwise.
using Turn = QImageIOHandler::Transformations;

// Gives the turn an orientation asks for, numbered as EXIF and TIFF number them (1 to 8); none for
// another number.
Turn turnOfOrientation(int orientation);

// Gives the turn an EXIF block's orientation asks for, none when it names none. Qt's readers find a
// JPEG's and a TIFF's turn themselves, but a WebP keeps its EXIF block in a chunk that Qt's reader
// passes over. The block may come with or without the "Exif" header that JPEG puts before it.
Turn turnOf(QByteArray block);

// Tells whether the turn makes the picture's width its height.
bool turnsQuarter(Turn turn);

// Gives the picture turned.
QImage turned(const QImage &image, Turn turn);

// Reads the EXIF thumbnail of a JPEG from the device's position, in 32-bit colour, when it serves
// for a photo stored at `stored` drawn at least `atLeast` (both as stored, before the turn); null
// otherwise. The EXIF block is at most 64 KiB near the start.
QImage thumbnail(QIODevice &device, QSize stored, QSize atLeast);

} // namespace Exif
