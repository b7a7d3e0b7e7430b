#pragma once

#include "pictures/ColourProfile.h"

#include <QImage>
#include <QSize>
#include <QtGlobal>

// What a decoder is asked and what it hands back, the same for every format. Each decoder
// (JpegDecoder, PngDecoder, HeifDecoder, and QtDecoder for what Qt's readers decode) reads the
// picture from the device's start and gives it the right way up, with what its file says of its
// colours; ImageCodec chooses the decoder by the data's format and converts the colours to sRGB.
namespace Decoding {

// The limits on pixels, scans and memory that decoding applies.
struct Limits {
    qint64 pictureBytes = 0; // the picture as decoded, at four bytes a pixel; 0: no limit
    qint64 workingBytes = 0; // libjpeg's whole-image buffers; 0: no limit
    // A progressive JPEG may repeat its scans thousands of times (JpegDecoder). Real encoders
    // write at most a few dozen scans; the blocks of all scans together are about 100 passes
    // over a 16-megapixel picture, two to four seconds here, where a 100-megapixel progressive
    // photo of ten scans needs 15 million.
    int maxScans = 100;
    qint64 maxScannedBlocks = 25'000'000;
};

// Gives the limits every decode of the program applies: Qt's own allocation limit
// (QImageReader::allocationLimit, 256 MB unless someone changed it) on the picture, taken at the
// time of asking. A progressive JPEG holds all its coefficients at full size, about as many bytes
// as its pixels would take whole: twice that limit lets every JPEG that Qt's reader would decode
// whole be decoded at a reduced size too.
Limits allocationLimits();

// Tells whether a picture of that size, at four bytes a pixel, stays within the limit on pictures
// and its rows within what a QImage holds (2^31 bytes), which holds without a limit too.
// It is checked on a header's claim before a decoder allocates anything, since some decoders take
// memory before they get to Qt's check, and a header costs nothing to read.
bool withinLimits(QSize size, const Limits &limits);

// How decoding the data ends, and so why a picture will not print.
enum class Outcome {
    Decoded,
    NotAPicture, // no format that the codec knows
    Damaged,     // a known format whose header or data is broken, or stops before its end
    TooLarge,    // beyond the limits on pixels, scans and memory that decoding applies
    Unsupported, // a known format, whole, of a kind this machine's decoders do not read
};

// What a decode asks for: the picture at a size, or only how decoding it would end.
struct Request {
    QSize shownSize;              // as shown, after the turn; empty: as the decoder gives it
    bool thumbnailWillDo = false; // a thumbnail stored in the file serves when it is large enough
    bool exact = true;            // exactly shownSize, not only at least
    bool verdictOnly = false;     // the outcome alone; the picture is decoded and dropped
    Limits limits = allocationLimits();
};

struct Reading {
    Outcome outcome = Outcome::Damaged;
    QImage image;             // null unless decoded, and always null for a verdict
    ColourDescription colour; // what the file says its numbers mean, not yet applied
};

// Tells whether the small picture a camera or phone stores beside a photo serves instead of it: at
// least `atLeast`, and of the photo's proportions (some cameras pad a 4:3 thumbnail of a 3:2 photo
// with black bars). Sizes as the thumbnail and the photo are both stored, or both shown.
bool thumbnailServes(QSize thumbnail, QSize photo, QSize atLeast);

// Gives the picture in 32-bit colour, whatever the file holds: RGB32, or premultiplied ARGB32 with
// transparency. Qt's smooth scaling keeps a one-bit picture one-bit and turns its two colours
// into black and white, so a red logo shrunk for a card came out as a black block; 32-bit
// pictures are also what QPainter draws fastest.
QImage trueColour(const QImage &image);

// Brings a decoded picture to the size asked for, in 32-bit colour; its size stays as it is when
// no size is asked for.
QImage finished(QImage image, const Request &request);

} // namespace Decoding
