#pragma once

#include "pictures/Decoding.h"

class QIODevice;

// Decodes TIFF. A picture of four inks (CMYK, 8 or 16 bits a sample, in strips or tiles) is read
// here with libtiff and converted to sRGB through its own CMYK profile, or the press profile when
// it has none that describes it, as CMYK JPEGs are: Qt's reader turns inks into RGB by the plain
// formula, which no press prints. Every other TIFF goes through Qt's reader (QtDecoder), with its
// ICC profile (tag 34675) and whether it is grey read here: Qt's reader keeps a profile only when
// Qt's colour spaces can read it, which is not so for every profile a file may carry.
namespace TiffDecoder {

// Silences libtiff's warnings and errors, which go to standard error unless told otherwise (Qt's
// TIFF plugin does not tell it): "TIFFFillStrip: Read error …" amid the batch command's own
// messages. Its handlers are the library's, process-wide.
void quiet();

// Decodes the first picture from the device's start, turned as its orientation tag says, at the
// size asked for in 32-bit colour.
Decoding::Reading read(QIODevice &device, const Decoding::Request &request);

} // namespace TiffDecoder
