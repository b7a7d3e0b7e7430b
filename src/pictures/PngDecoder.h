#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

class QIODevice;

// PNG decoding through libpng's own interface. Qt's reader leaves libpng's error function unset,
// so every damaged PNG wrote "libpng error: …" to standard error, in the desktop program's
// terminal and amid the batch command's messages; here libpng's errors and warnings go nowhere,
// and the card without picture and the check before printing say what is wrong.
class PngDecoder {
public:
    // The size in the header, from the device's start; none for data that is no PNG header.
    static std::optional<QSize> size(QIODevice &device);

    // The picture from the device's start in 32-bit colour: RGB32, or ARGB32 when it has
    // transparency (an alpha channel or a transparent palette entry), 16-bit samples cut to 8.
    // Refused before any pixel memory is taken when it would be more than `limitBytes` (0: no
    // limit) at four bytes a pixel. Null for anything libpng refuses (a CRC error in an image
    // chunk, broken compressed data, a file cut short). The ICC profile of its iCCP chunk goes to
    // `iccProfile` (libpng drops one whose colour space is not the picture's).
    static QImage decode(QIODevice &device, qint64 limitBytes, QByteArray *iccProfile = nullptr);

    // Whether decode would give a picture, decoding row by row into one row.
    static bool verify(QIODevice &device, qint64 limitBytes);
};
