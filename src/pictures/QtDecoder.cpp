/*
 * Decodes through QImageReader, but lets it allocate pixels only after cheaper checks. read finds
 * the format from the data, walks the file's structure, holds the stated sizes to the limits, and
 * then decodes, turns and scales.
 */
#include "pictures/QtDecoder.h"

#include "pictures/Exif.h"
#include "pictures/PictureStructure.h"
#include "pictures/TiffDecoder.h"

#include <QIODevice>
#include <QImageReader>

namespace {

// Expects a lower-case name, as read passes it. Other formats, such as tiff, are not walked and
// count as whole.
PictureStructure::Format structureOf(const QByteArray &format)
{
    if (format == "png")
        return PictureStructure::Format::Png;
    if (format == "gif")
        return PictureStructure::Format::Gif;
    if (format == "bmp")
        return PictureStructure::Format::Bmp;
    if (format == "webp")
        return PictureStructure::Format::Webp;
    return PictureStructure::Format::Other;
}

} // namespace

void QtDecoder::prepare(QImageReader &reader)
{
    TiffDecoder::quiet();
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
}

QSize QtDecoder::storedSize(QImageReader &reader, const QByteArray &format)
{
    QSize size = reader.size();
    // A height of -600 becomes 600. Left negative, the size would be invalid to QSize and read
    // would skip its limit check.
    if (format.toLower() == "bmp" && size.width() > 0 && size.height() < 0)
        size.setHeight(-size.height());
    return size;
}

Decoding::Reading QtDecoder::read(QIODevice &device, const Decoding::Request &request)
{
    Decoding::Reading reading;
    if (!device.seek(0))
        return reading;
    QImageReader reader(&device);
    prepare(reader);
    const QByteArray format = reader.format().toLower(); // known only before reading
    if (format.isEmpty()) {
        reading.outcome = Decoding::Outcome::NotAPicture;
        return reading;
    }
    const PictureStructure::Walk walk = PictureStructure::walk(device, structureOf(format));
    reading.colour.icc = walk.iccProfile;
    // The walk leaves the device anywhere, and the reader needs it back at the start.
    if (!device.seek(0))
        return reading;
    const QSize stored = storedSize(reader, format);
    // Tested before walk.whole, so a picture both too large and cut short is reported as too
    // large.
    if ((stored.isValid() && !Decoding::withinLimits(stored, request.limits))
        || (walk.canvas.isValid() && !Decoding::withinLimits(walk.canvas, request.limits))) {
        reading.outcome = Decoding::Outcome::TooLarge;
        return reading;
    }
    if (!walk.whole)
        return reading;
    QImage image;
    if (!reader.read(&image) || image.isNull()) // turned by the reader itself, as far as it can
        return reading;
    reading.outcome = Decoding::Outcome::Decoded;
    if (request.verdictOnly)
        return reading;
    // Turned here only when Qt reports no turn of its own, or the picture would be turned twice.
    if (reader.transformation() == QImageIOHandler::TransformationNone)
        image = Exif::turned(image, Exif::turnOf(walk.exif));
    reading.image = Decoding::finished(image, request);
    return reading;
}
