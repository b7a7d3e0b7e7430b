#pragma once

#include "pictures/ColourProfile.h"

#include <QImage>
#include <QSize>

#include <functional>
#include <optional>

class QIODevice;

// HEIC/HEIF and AVIF through libheif (HEVC decoded by libde265, AV1 by dav1d), read from a device
// a piece at a time as libheif asks for it, never whole. The picture comes the right way up: HEIF's
// own turn and mirror (its irot and imir boxes) are applied by libheif, once; an EXIF orientation
// inside the file is not applied again (HEIF says the boxes decide, and phones write both).
//
// libheif's own limit on a picture's sides is set from the byte limit every decoder is given, and
// the picture's whole size is held to that limit before anything is decoded: HEIF cannot be decoded
// at a reduced size, so a picture takes its whole size in memory while it is decoded.
class HeifDecoder {
public:
    enum class Outcome {
        Decoded,
        Damaged,    // libheif or its codec refuses the data, or it stops before the picture's end
        OverLimits, // the picture, or one of its tiles, beyond the limit
    };

    // Whether the data from the device's start is a HEIF file (HEIC, AVIF, …); the position is
    // left where it was.
    static bool recognises(QIODevice &device);

    // The primary picture's size as shown (turned); none for data libheif cannot open.
    static std::optional<QSize> size(QIODevice &device, qint64 limitBytes);

    // The file's own thumbnail, when `serves` takes its size (as shown); null otherwise.
    using ThumbnailServes = std::function<bool(QSize thumbnail, QSize picture)>;

    // The primary picture as libheif decodes it (8 bits a sample; RGB32, or premultiplied ARGB32
    // with transparency), whole or, when `atLeast` is a size, averaged down to no less than it;
    // with the description of its colours; or, when `serves` is given and takes it, the file's
    // thumbnail. `limitBytes` bounds the picture at four bytes a pixel (0: none).
    static QImage decode(QIODevice &device, qint64 limitBytes, Outcome *outcome,
                         ColourDescription *colour = nullptr, const ThumbnailServes &serves = {},
                         QSize atLeast = QSize());

    // What decode meets, the picture decoded and dropped.
    static Outcome verify(QIODevice &device, qint64 limitBytes);

private:
    static QImage decodeOrVerify(QIODevice &device, qint64 limitBytes, Outcome *outcome,
                                 ColourDescription *colour, const ThumbnailServes &serves,
                                 QSize atLeast, bool keep);
};
