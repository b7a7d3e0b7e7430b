#include "pictures/PngDecoder.h"

#include "pictures/PictureStructure.h"

#include <QIODevice>

#include <png.h>

#include <vector>

namespace {

// libpng calls this for a fatal error and prints the message itself if it returns.
[[noreturn]] void leave(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void quiet(png_structp, png_const_charp) {}

// The data comes from the device in the pieces libpng asks for: the file is never read whole.
void readFromDevice(png_structp png, png_bytep data, size_t length)
{
    auto *device = static_cast<QIODevice *>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "cut short");
}

// Asks libpng for 8-bit samples in the order of Format_RGB32 and Format_ARGB32, whatever the file
// stores. Returns whether the picture has transparency.
bool toQtOrder(png_structp png, png_infop info)
{
    const int type = png_get_color_type(png, info);
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png); // palette to RGB, grey below 8 bits to 8, transparent entries to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
#else
    png_set_swap_alpha(png);
    if (!alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
#endif
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return alpha;
}

// Does the whole decode between setjmp and libpng's last call; no object with a destructor lives
// in this frame. Without a picture, every row goes into `row` and is dropped.
bool decodeInto(QIODevice &device, qint64 limitBytes, QImage *image, std::vector<png_byte> &row,
                ColourDescription *colour = nullptr)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, leave, quiet);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Our limits decide what is too large, not libpng's million pixels a side.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_read_fn(png, &device, readFromDevice);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // A row of 32-bit pixels is bounded by what QImage holds, the picture by the limit.
    Decoding::Limits limits;
    limits.pictureBytes = limitBytes;
    if (!Decoding::withinLimits(QSize(int(width), int(height)), limits))
        png_error(png, "too large");
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (colour && png_get_iCCP(png, info, &name, &compression, &profile, &length) && length > 0)
        colour->icc = QByteArray(reinterpret_cast<const char *>(profile), qsizetype(length));
    if (colour)
        colour->grey = !(png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR);
    const bool alpha = toQtOrder(png, info);
    const int passes = png_set_interlace_handling(png); // as many as toQtOrder asked for
    if (image) {
        *image = QImage(int(width), int(height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image->isNull())
            png_error(png, "no memory");
        image->setDotsPerMeterX(int(png_get_x_pixels_per_meter(png, info)));
        image->setDotsPerMeterY(int(png_get_y_pixels_per_meter(png, info)));
    } else {
        row.resize(size_t(width) * 4);
    }
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, image ? image->scanLine(int(y)) : row.data(), nullptr);
    png_read_end(png, nullptr); // the chunks after the pixels, up to the end chunk
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

std::optional<QSize> PngDecoder::size(QIODevice &device)
{
    if (!device.seek(0))
        return std::nullopt;
    const QByteArray head = device.read(24);
    if (head.size() < 24 || !head.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1A\n"))
        || head.mid(12, 4) != QByteArrayLiteral("IHDR"))
        return std::nullopt;
    const auto at = [&](int i) {
        return quint32(quint8(head[i])) << 24 | quint32(quint8(head[i + 1])) << 16
            | quint32(quint8(head[i + 2])) << 8 | quint32(quint8(head[i + 3]));
    };
    const quint32 width = at(16), height = at(20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return std::nullopt;
    return QSize(int(width), int(height));
}

Decoding::Reading PngDecoder::read(QIODevice &device, const Decoding::Request &request)
{
    Decoding::Reading reading;
    const std::optional<QSize> size = PngDecoder::size(device);
    const bool whole = PictureStructure::walk(device, PictureStructure::Format::Png).whole;
    if (size && !Decoding::withinLimits(*size, request.limits)) {
        reading.outcome = Decoding::Outcome::TooLarge;
        return reading;
    }
    if (!size || !whole || !device.seek(0))
        return reading;
    const qint64 limitBytes = request.limits.pictureBytes;
    if (request.verdictOnly) {
        std::vector<png_byte> row;
        if (decodeInto(device, limitBytes, nullptr, row))
            reading.outcome = Decoding::Outcome::Decoded;
        return reading;
    }
    QImage image;
    std::vector<png_byte> unused;
    ColourDescription colour;
    if (!decodeInto(device, limitBytes, &image, unused, &colour))
        return reading;
    reading.colour = colour;
    reading.image = Decoding::finished(image, request);
    if (!reading.image.isNull())
        reading.outcome = Decoding::Outcome::Decoded;
    return reading;
}
