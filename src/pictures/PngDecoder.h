#pragma once

#include "pictures/Decoding.h"

#include <QSize>

#include <optional>

class QIODevice;

// PNG decoding through libpng's own interface. Qt's reader leaves libpng's error function unset,
// so every damaged PNG wrote "libpng error: …" to standard error, in the desktop program's
// terminal and amid the batch command's messages; here libpng's errors and warnings go nowhere,
// and the card without picture and the check before printing say what is wrong.
namespace PngDecoder {

// Reads the size in the header, from the device's start; none for data that is no PNG header.
std::optional<QSize> size(QIODevice &device);

// Decodes the picture from the device's start in 32-bit colour: RGB32, or ARGB32 when it has
// transparency (an alpha channel or a transparent palette entry), 16-bit samples cut to 8; then
// brings it to the size asked for. The picture is refused before any pixel memory is taken when
// its header claims more than the limit on pictures, and when its chunks stop before the end
// chunk (PictureStructure). It is damaged for anything libpng refuses (a CRC error in an image
// chunk, broken compressed data).
// The ICC profile of its iCCP chunk comes with it (libpng drops one whose colour space is not the
// picture's). A verdict decodes row by row into one row.
Decoding::Reading read(QIODevice &device, const Decoding::Request &request);

} // namespace PngDecoder
