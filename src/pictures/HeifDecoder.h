#pragma once

#include "pictures/Decoding.h"

#include <QSize>

#include <optional>

class QIODevice;

// Decodes HEIC/HEIF and AVIF through libheif (HEVC by libde265, AV1 by dav1d), reading from a
// device a piece at a time as libheif asks for it, never whole. The picture comes the right way up:
// HEIF's own turn, mirror and crop (its irot, imir and clap boxes) are applied by libheif, once; an
// EXIF orientation inside the file is not applied again (HEIF says the boxes decide, and phones
// write both).
//
// The file's own boxes are read first (HeifStructure): they give the size the picture is drawn
// at, turned and cropped, whatever order its properties are listed in; the references libheif
// 1.15 refuses (an iPhone's gain map and metadata naming two pictures) are renamed in the bytes
// it reads; a JPEG-coded picture is decoded by our JPEG reader (HeifItemPicture). A file whose
// boxes are whole but which libheif cannot decode (an uncompressed picture, a sequence without a
// still picture, a structure libheif 1.15 does not take) is Unsupported, not Damaged.
//
// libheif's own limit on a picture's sides is set from the request's limit on pictures, and the
// picture's whole size is held to that limit before anything is decoded: HEIF cannot be decoded
// at a reduced size, so a picture takes its whole size in memory while it is decoded.
namespace HeifDecoder {

// Tells whether the data from the device's start is a HEIF file (HEIC, AVIF, …) by the brands of
// its file type (HeifStructure::isHeif); the position is left where it was.
bool recognises(QIODevice &device);

// Reads the primary picture's size as drawn (turned and cropped); none for data that cannot be
// decoded.
std::optional<QSize> size(QIODevice &device, const Decoding::Limits &limits);

// Decodes the primary picture through libheif, 8 bits a sample, in 32-bit colour, with the
// description of its colours (an ICC profile or nclx). A picture asked for at half its size or
// less is averaged down from libheif's planes to no less than that size, then resampled to it;
// with thumbnailWillDo, the file's thumbnail serves instead when it is large enough and of the
// picture's proportions. A verdict decodes the primary picture and drops it.
Decoding::Reading read(QIODevice &device, const Decoding::Request &request);

} // namespace HeifDecoder
