/*
 * Keeps the image formats in one constant table; lookups by number or name scan it, and the lists
 * of names and labels follow its row order.
 */
#include "output/files/ImageFormats.h"

namespace {

constexpr ImageFormat formats[] = {
    {1, ImageCodec::Bmp, "bmp", nullptr, u"bmp格式"}, {2, ImageCodec::Jpeg, "jpg", "jpeg", u"jpg格式"},
    {3, ImageCodec::Gif, "gif", nullptr, u"gif格式"}, {4, ImageCodec::Tiff, "tiff", "tif", u"tiff格式"},
    {5, ImageCodec::Png, "png", nullptr, u"png格式"},
};

constexpr int Jpeg = 2;

} // namespace

namespace ImageFormats {

std::span<const ImageFormat> all()
{
    return formats;
}

const ImageFormat &of(int number)
{
    for (const ImageFormat &format : formats)
        if (format.number == number)
            return format;
    // Reached for 0 or 6, say; the fallback goes by position, 2 - 1 = index 1, so the jpg row must
    // stay second in the table.
    return formats[Jpeg - 1];
}

const ImageFormat *named(const QString &name, bool aliases)
{
    // "tif" finds the tiff row only with aliases set; a row whose alias is null matches by name
    // alone.
    for (const ImageFormat &format : formats)
        if (name == QLatin1String(format.name)
            || (aliases && format.alias && name == QLatin1String(format.alias)))
            return &format;
    return nullptr;
}

QStringList names()
{
    QStringList result;
    for (const ImageFormat &format : formats)
        result << QLatin1String(format.name);
    return result;
}

QStringList labels()
{
    QStringList result;
    for (const ImageFormat &format : formats)
        result << format.labelText();
    return result;
}

} // namespace ImageFormats
