#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QIODevice;

// JPEG decoding through libjpeg-turbo's own interface, with the guards that Qt's reader lacks:
// a progressive file may repeat its scans thousands of times, and every scan is decoded in full
// whatever size is asked for, so a file of a few hundred kilobytes can hold a run for half a
// minute. Past a number of scans the decoder stops (as djpeg -maxscans does), and also once its
// scans have together gone over more 8 × 8 blocks than a budget allows, since a scan of a large
// picture costs more than one of a small picture. Its working memory is bounded too, so a small
// file cannot claim gigabytes for its coefficients.
class JpegDecoder {
public:
    struct Limits {
        int maxScans = 100;                  // real encoders write at most a few dozen
        // Blocks of all scans together: about 100 passes over a 16-megapixel picture, two to
        // four seconds here; a 100-megapixel progressive photo of ten scans needs 15 million.
        qint64 maxScannedBlocks = 25'000'000;
        qint64 outputBytes = 0;              // the decoded picture; 0: no limit
        qint64 workingBytes = 0;             // libjpeg's whole-image buffers; 0: no limit
    };

    enum class Outcome {
        Decoded,
        Damaged,    // libjpeg refuses the data, or it stops before the picture's end
        OverLimits, // the picture, its scans or its memory beyond the limits
    };

    // Decodes the JPEG from the device's current position. The picture comes out as
    // Format_RGB32 (grey and CMYK included), reduced while it is decoded by libjpeg's DCT scaling
    // to no less than `atLeast` when that is given; the caller resamples to the exact size.
    // Data that stops before the picture's end marker is damage, not a picture with grey below
    // it: a card with half a face is no card. A null picture for anything that libjpeg refuses,
    // more scans than the limit allows, or more memory.
    //
    // CMYK and YCCK come out converted to sRGB through the file's own CMYK profile, or the press
    // profile (ColourProfile::CmykRows); the ICC profile of a grey or colour picture, gathered
    // from all its APP2 markers, goes to `iccProfile` for the caller to convert the picture
    // through once it has its final size.
    static QImage decode(QIODevice &device, QSize atLeast, const Limits &limits,
                         Outcome *outcome = nullptr, QByteArray *iccProfile = nullptr);

    // The size a picture stored at `stored` is decoded at for decode(…, atLeast, …): the
    // smallest of libjpeg's eighths that is no smaller than asked.
    static QSize scaledSize(QSize stored, QSize atLeast);

    // What decode(device, atLeast, limits) meets, found the cheapest way that still decodes: the
    // limit on the picture at `atLeast`, then the whole data decoded at one eighth, one row at a
    // time, under the same limits on scans, blocks and working memory. Scans, blocks and the
    // coefficients a progressive file keeps are the same at every scale, and so is the damage
    // that only decoding finds (a bogus marker amid the data, a file cut short).
    static Outcome verify(QIODevice &device, QSize atLeast, const Limits &limits);
};
