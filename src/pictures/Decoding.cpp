#include "pictures/Decoding.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>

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
    return limits.pictureBytes <= 0 || qint64(size.width()) * size.height() * 4 <= limits.pictureBytes;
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
