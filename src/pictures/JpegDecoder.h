#pragma once

#include "pictures/Decoding.h"

#include <QSize>

class QIODevice;

// Decodes JPEG through libjpeg-turbo's own interface, with the guards that Qt's reader lacks:
// a progressive file may repeat its scans thousands of times, and every scan is decoded in full
// whatever size is asked for, so a file of a few hundred kilobytes can hold a run for half a
// minute. Past a number of scans the decoder stops (as djpeg -maxscans does), and also once its
// scans have together gone over more 8 × 8 blocks than a budget allows, since a scan of a large
// picture costs more than one of a small picture. Its working memory is bounded too, so a small
// file cannot claim gigabytes for its coefficients (Decoding::Limits).
namespace JpegDecoder {

// Decodes the picture from the device's start, turned as its EXIF orientation says (Qt's reader
// reads the turn from the header), in RGB32 (grey and CMYK included). Asked for a size, it is
// reduced while it is decoded by libjpeg's DCT scaling to no less than that size, then resampled to
// it unless at least that size will do; with thumbnailWillDo, the EXIF thumbnail serves when it is
// large enough and of the photo's proportions. Data that stops before the picture's end marker is
// damage, not a picture with grey below it: a card with half a face is no card. Too large means
// more scans, blocks or memory than the limits allow, or a picture beyond them at the size it is
// decoded to.
//
// CMYK and YCCK come out converted to sRGB through the file's own CMYK profile, or the press
// profile (ColourProfile::CmykRows); the ICC profile of a grey or colour picture, gathered from
// all its APP2 markers, comes with the picture for the codec to convert it through once it has
// its final size.
//
// A verdict is found the cheapest way that still decodes: the limit on the picture at the size
// asked for, then the whole data decoded at one eighth, one row at a time, under the same limits
// on scans, blocks and working memory. Scans, blocks and the coefficients a progressive file
// keeps are the same at every scale, and so is the damage that only decoding finds (a bogus
// marker amid the data, a file cut short).
Decoding::Reading read(QIODevice &device, const Decoding::Request &request);

// Gives the size a picture stored at `stored` is decoded at when asked for at least `atLeast`: the
// smallest of libjpeg's eighths that is no smaller than asked.
QSize scaledSize(QSize stored, QSize atLeast);

} // namespace JpegDecoder
