#pragma once

#include "pictures/Decoding.h"

#include <QSize>

#include <optional>

class QIODevice;

// Decodes HEIC/HEIF and AVIF through libheif (HEVC by libde265, AV1 by dav1d), reading from a
// device a piece at a time as libheif asks for it, never whole. The picture comes the right way up:
// HEIF's own turn and mirror (its irot and imir boxes) are applied by libheif, once; an EXIF
// orientation inside the file is not applied again (HEIF says the boxes decide, and phones write
// both).
//
// libheif's own limit on a picture's sides is set from the request's limit on pictures, and the
// picture's whole size is held to that limit before anything is decoded: HEIF cannot be decoded
// at a reduced size, so a picture takes its whole size in memory while it is decoded.
namespace HeifDecoder {

// Tells whether the data from the device's start is a HEIF file (HEIC, AVIF, …); the position is
// left where it was.
bool recognises(QIODevice &device);

// Reads the primary picture's size as shown (turned); none for data libheif cannot open.
std::optional<QSize> size(QIODevice &device, const Decoding::Limits &limits);

// Decodes the primary picture through libheif, 8 bits a sample, in 32-bit colour, with the
// description of its colours (an ICC profile or nclx). A picture asked for at half its size or
// less is averaged down from libheif's planes to no less than that size, then resampled to it;
// with thumbnailWillDo, the file's thumbnail serves instead when it is large enough and of the
// picture's proportions. A verdict decodes the primary picture and drops it.
Decoding::Reading read(QIODevice &device, const Decoding::Request &request);

} // namespace HeifDecoder
