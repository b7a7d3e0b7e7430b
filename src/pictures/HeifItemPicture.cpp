#include "pictures/HeifItemPicture.h"

#include "pictures/JpegDecoder.h"

#include <QBuffer>
#include <QIODevice>
#include <QTransform>

#include <cmath>

namespace {

using Decoding::Outcome;

// The JPEG data of an item larger than this is not read: a photo's takes a few megabytes.
constexpr qint64 LargestData = 256 * 1024 * 1024;

// Gathers the primary item's data from its extents in the file, or from inside the meta box, after
// the JPEG header that a jpgC property keeps for it when it has one; empty when the file ends
// first or holds more than any photo.
QByteArray itemData(QIODevice &device, const HeifStructure::File &file)
{
    QByteArray data;
    for (const HeifStructure::Property &property : file.primaryProperties)
        if (property.type == "jpgC")
            data = property.body;
    const qsizetype header = data.size();
    data += file.primaryInline;
    for (const HeifStructure::Extent &extent : file.primaryData) {
        if (extent.length <= 0 || data.size() + extent.length > LargestData || !device.seek(extent.offset))
            return QByteArray();
        const QByteArray piece = device.read(extent.length);
        if (piece.size() != extent.length)
            return QByteArray();
        data += piece;
    }
    return data.size() > header ? data : QByteArray();
}

// Gives the least size to decode the stored picture at, so that once turned and cropped it is at
// least `shownAtLeast`; empty for the whole picture.
QSize storedAtLeast(const HeifStructure::File &file, QSize shownAtLeast)
{
    const QSize stored = HeifStructure::storedSize(file);
    const QSize shown = HeifStructure::shownSize(file);
    if (shownAtLeast.isEmpty() || stored.isEmpty() || shown.isEmpty())
        return QSize();
    const double scale = std::max(double(shownAtLeast.width()) / shown.width(),
                                  double(shownAtLeast.height()) / shown.height());
    if (scale >= 1)
        return QSize();
    return QSize(int(std::ceil(stored.width() * scale)), int(std::ceil(stored.height() * scale)));
}

} // namespace

ColourDescription HeifItemPicture::colourOf(const HeifStructure::File &file)
{
    ColourDescription colour;
    for (const HeifStructure::Property &property : file.primaryProperties) {
        if (property.type != "colr" || property.body.size() < 4)
            continue;
        const QByteArray kind = property.body.left(4);
        if ((kind == "prof" || kind == "rICC") && colour.icc.isEmpty()) {
            colour.icc = property.body.mid(4);
        } else if (kind == "nclx" && !colour.nclx && property.body.size() >= 8) {
            ColourDescription::Nclx nclx;
            const auto number = [&](int at) {
                return int(quint8(property.body[at])) << 8 | int(quint8(property.body[at + 1]));
            };
            nclx.primaries = number(4);
            nclx.transfer = number(6);
            colour.nclx = nclx; // the primaries' xy follow from their code
        }
    }
    return colour;
}

QImage HeifItemPicture::transformed(QImage image, const HeifStructure::File &file)
{
    // The size the crops are stated in, at the picture's stored scale.
    QSize nominal = HeifStructure::storedSize(file);
    if (nominal.isEmpty())
        nominal = image.size();
    for (const HeifStructure::Property &property : file.primaryProperties) {
        if (image.isNull())
            break;
        if (property.body.isEmpty())
            continue;
        const int value = quint8(property.body[0]);
        if (property.type == "irot" && (value & 3) != 0) {
            // irot turns anticlockwise; Qt's positive angle turns clockwise, as y points down.
            image = image.transformed(QTransform().rotate(-90.0 * (value & 3)));
            if (value & 1)
                nominal.transpose();
        } else if (property.type == "imir") {
            // As libheif 1.15 reads the axis: 1 mirrors left and right, 0 top and bottom.
            image = (value & 1) ? image.mirrored(true, false) : image.mirrored(false, true);
        } else if (property.type == "clap") {
            const QRect kept = HeifStructure::cropOf(nominal, property.body);
            if (kept.isEmpty())
                return QImage();
            const double sx = double(image.width()) / nominal.width();
            const double sy = double(image.height()) / nominal.height();
            const QRect scaled = QRect(QPoint(qRound(kept.left() * sx), qRound(kept.top() * sy)),
                                       QPoint(qRound((kept.right() + 1) * sx) - 1,
                                              qRound((kept.bottom() + 1) * sy) - 1))
                                     .intersected(image.rect());
            if (scaled.isEmpty())
                return QImage();
            image = image.copy(scaled);
            nominal = kept.size();
        }
    }
    return image;
}

Decoding::Reading HeifItemPicture::readJpeg(QIODevice &device, const HeifStructure::File &file,
                                            const Decoding::Request &request)
{
    Decoding::Reading reading;
    const QSize shown = HeifStructure::shownSize(file);
    if (shown.isValid() && !Decoding::withinLimits(shown, request.limits)) {
        reading.outcome = Outcome::TooLarge;
        return reading;
    }
    QByteArray data = itemData(device, file);
    if (data.isEmpty())
        return reading; // damaged: the data is not all there
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    Decoding::Request stored = request;
    stored.shownSize = storedAtLeast(file, request.shownSize);
    stored.exact = false;
    stored.thumbnailWillDo = false;
    reading = JpegDecoder::read(buffer, stored);
    if (reading.outcome != Outcome::Decoded || request.verdictOnly)
        return reading;
    reading.image = transformed(reading.image, file);
    if (reading.image.isNull()) {
        reading.outcome = Outcome::Damaged;
        return reading;
    }
    const ColourDescription colour = colourOf(file);
    if (!colour.isNone())
        reading.colour = colour;
    reading.image = Decoding::finished(reading.image, request);
    return reading;
}
