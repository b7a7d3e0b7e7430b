#pragma once

#include "pictures/ImageCodec.h"

#include <QImage>

class QIODevice;

// Writes a picture into a device in a format, for ImageCodec::encodeTo: BMP, JPEG, PNG and TIFF
// through Qt's writers, GIF through giflib (GifWriter). JPEG, PNG and TIFF files carry an sRGB
// profile, so that the next program reads the numbers as they were meant.
namespace Encoder {

// Writes the picture; false for a format that is only read (Other, WebP, HEIF), a null picture or
// a writer that failed.
bool write(QIODevice &device, const QImage &image, ImageCodec::PictureType type);

} // namespace Encoder
