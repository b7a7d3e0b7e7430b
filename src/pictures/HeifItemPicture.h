#pragma once

#include "pictures/Decoding.h"
#include "pictures/HeifStructure.h"

#include <QImage>
#include <QSize>

class QIODevice;

// What HeifDecoder does for itself where libheif 1.15 does not: a primary item coded as JPEG
// (item type jpeg) is decoded by our own JPEG reader (JpegDecoder), and the item's turns, mirrors
// and crops (irot, imir, clap) and its colour description (colr) are applied as libheif applies
// them to the items it decodes.
namespace HeifItemPicture {

// Gives the colour description of the primary item's colr properties: an ICC profile (prof,
// rICC) and the nclx primaries and transfer.
ColourDescription colourOf(const HeifStructure::File &file);

// Applies the primary item's turns, mirrors and crops, in the order its properties list them, to
// a picture decoded as stored at any size: a crop is taken at the picture's scale.
QImage transformed(QImage image, const HeifStructure::File &file);

// Decodes the primary item's JPEG data, at least the size asked for when it is drawn smaller than
// stored, with its transformations applied and the colour description of the item (or, without
// one, of the JPEG data) in the reading. A verdict decodes the data without keeping it.
Decoding::Reading readJpeg(QIODevice &device, const HeifStructure::File &file,
                           const Decoding::Request &request);

} // namespace HeifItemPicture
