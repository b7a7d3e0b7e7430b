#include "pictures/Decoding.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Decoding {

Limits allocationLimits()
{
    const qint64 limit = qint64(std::max(0, QImageReader::allocationLimit())) * 1024 * 1024;
    Limits limits;
    limits.pictureBytes = limit;
    limits.workingBytes = 2 * limit;
    return limits;
}

bool withinLimits(QSize size, const Limits &limits)
{
    // Sides up to 2^31 - 1 each make a product of pixels that 64 bits hold, but not four times
    // that: the pixels are held to a quarter of the bytes instead. A row is bounded by what a
    // QImage holds, whatever the limit.
    const qint64 width = std::max(0, size.width()), height = std::max(0, size.height());
    if (width * 4 > std::numeric_limits<int>::max())
        return false;
    return limits.pictureBytes <= 0 || width * height <= limits.pictureBytes / 4;
}

bool thumbnailServes(QSize thumbnail, QSize photo, QSize atLeast)
{
    if (thumbnail.isEmpty() || photo.isEmpty() || thumbnail.width() < atLeast.width()
        || thumbnail.height() < atLeast.height())
        return false;
    const double whole = double(photo.width()) / photo.height();
    const double small = double(thumbnail.width()) / thumbnail.height();
    return std::abs(whole - small) <= 0.02 * whole;
}

QImage trueColour(const QImage &image)
{
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32;
    return image.format() == format ? image : image.convertToFormat(format);
}

QImage finished(QImage image, const Request &request)
{
    if (image.isNull() || request.shownSize.isEmpty())
        return image;
    image = trueColour(image);
    if (request.exact && image.size() != request.shownSize)
        image = image.scaled(request.shownSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace Decoding
