#pragma once

#include "pictures/Decoding.h"

#include <QByteArray>
#include <QSize>

class QIODevice;
class QImageReader;

// Decodes the formats that the codec has no decoder of its own for through Qt's readers: BMP, GIF,
// TIFF and WebP, and whatever else an installed Qt plugin reads. Qt's reader holds the whole
// picture first, so the header's claim (and a GIF's screen, which the reader allocates) is held to
// the limit on pictures before it allocates anything, and the file is walked to the picture's end
// (PictureStructure). Qt's reader keeps only the profiles its colour spaces can read, and takes no
// turn from a WebP's EXIF block: both are read here (a TIFF's profile by TiffDecoder, which hands
// every TIFF but those of four inks on to this one).
namespace QtDecoder {

// Sets a Qt reader as every reader of the codec is set: the format decided by the data, never by
// the file's extension, the picture turned as its EXIF orientation (or a TIFF's) says, libtiff's
// messages silenced.
void prepare(QImageReader &reader);

// Reads the size the header gives, as stored, for data of the format that the reader found. A BMP
// stored top-down has a negative height, which the format allows and Qt's decoder reads the right
// way up, but Qt's reader reports as it is.
QSize storedSize(QImageReader &reader, const QByteArray &format);

// Decodes the picture from the device's start, turned, at the size asked for in 32-bit colour.
Decoding::Reading read(QIODevice &device, const Decoding::Request &request);

} // namespace QtDecoder
