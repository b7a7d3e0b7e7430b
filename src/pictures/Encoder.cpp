#include "pictures/Encoder.h"

#include "pictures/ColourProfile.h"
#include "pictures/GifWriter.h"

#include <QColorSpace>
#include <QImageWriter>

namespace {

const char *formatName(ImageCodec::PictureType type)
{
    switch (type) {
    case ImageCodec::Bmp:
        return "bmp";
    case ImageCodec::Gif:
        return "gif";
    case ImageCodec::Jpeg:
        return "jpeg";
    case ImageCodec::Png:
        return "png";
    case ImageCodec::Tiff:
        return "tiff";
    case ImageCodec::Webp:
    case ImageCodec::Heif:
    case ImageCodec::Other:
        break;
    }
    return nullptr;
}

} // namespace

bool Encoder::write(QIODevice &device, const QImage &image, ImageCodec::PictureType type)
{
    if (image.isNull())
        return false;
    if (type == ImageCodec::Gif)
        return GifWriter::write(device, image);
    const char *format = formatName(type);
    if (!format)
        return false;
    QImageWriter writer(&device, format);
    // Our pictures are sRGB, and so is everything drawn on a page: the file says so, with the
    // profile our PDFs name too. The description is set on a handle of its own over the same
    // pixels: on a second handle of the picture itself, Qt copies all its pixels (35 MB for a
    // page) to change the description of one.
    static const QColorSpace srgb = [] {
        const QColorSpace ours = QColorSpace::fromIccProfile(ColourProfile::srgbProfile());
        return ours.isValid() ? ours : QColorSpace(QColorSpace::SRgb);
    }();
    QImage tagged(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
    tagged.setColorTable(image.colorTable());
    tagged.setDotsPerMeterX(image.dotsPerMeterX());
    tagged.setDotsPerMeterY(image.dotsPerMeterY());
    tagged.setOffset(image.offset());
    for (const QString &key : image.textKeys())
        tagged.setText(key, image.text(key));
    tagged.setColorSpace(srgb);
    if (type == ImageCodec::Png) {
        // Qt leaves zlib at its default level, over a second for a 2100 × 2970 page of photos;
        // level 1 writes the same page four times faster and about a tenth larger. Qt maps its
        // 0 to 100 onto zlib's 0 to 9 as c × 9 / 91, so 11 is level 1.
        writer.setCompression(11);
    }
    return writer.write(tagged);
}
