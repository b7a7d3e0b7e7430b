#include "pictures/ImageCodec.h"

#include "pictures/ColourProfile.h"
#include "pictures/Decoding.h"
#include "pictures/Encoder.h"
#include "pictures/Exif.h"
#include "pictures/HeifDecoder.h"
#include "pictures/JpegDecoder.h"
#include "pictures/PictureFile.h"
#include "pictures/PictureStructure.h"
#include "pictures/PngDecoder.h"
#include "pictures/QtDecoder.h"
#include "pictures/TiffDecoder.h"

#include <QImageReader>
#include <QTransform>

#include <algorithm>

namespace {

using Decoding::Reading;
using Decoding::Request;

ImageCodec::PictureType typeOfFormat(const QByteArray &format)
{
    const QByteArray f = format.toLower();
    if (f == "bmp")
        return ImageCodec::Bmp;
    if (f == "gif")
        return ImageCodec::Gif;
    if (f == "jpeg" || f == "jpg")
        return ImageCodec::Jpeg;
    if (f == "png")
        return ImageCodec::Png;
    if (f == "tiff" || f == "tif")
        return ImageCodec::Tiff;
    if (f == "webp")
        return ImageCodec::Webp;
    return ImageCodec::Other;
}

// The decoder of each format, in the order of the formats' codes: JPEG, PNG and HEIF have decoders
// of their own, with the guards that Qt's readers lack, and TIFF for its pictures of four inks; the
// others go through Qt's readers.
struct Decoder {
    ImageCodec::PictureType type;
    Reading (*read)(QIODevice &, const Request &);
};
constexpr Decoder decoders[] = {
    {ImageCodec::Bmp, QtDecoder::read},    {ImageCodec::Gif, QtDecoder::read},
    {ImageCodec::Jpeg, JpegDecoder::read}, {ImageCodec::Png, PngDecoder::read},
    {ImageCodec::Tiff, TiffDecoder::read}, {ImageCodec::Webp, QtDecoder::read},
    {ImageCodec::Heif, HeifDecoder::read}, {ImageCodec::Other, QtDecoder::read}, // what other Qt plugins read
};
constexpr bool inOrder()
{
    int code = 0;
    for (const Decoder &decoder : decoders)
        if (decoder.type != code++)
            return false;
    return code == ImageCodec::Other + 1;
}
static_assert(inOrder(), "one decoder for each format, in the order of the formats' codes");

// Tells the format the data holds by its content, never by the file's extension: HEIF as libheif
// knows it, every other one as Qt's readers do. None for data that no decoder knows.
std::optional<ImageCodec::PictureType> formatOf(QIODevice &device)
{
    if (HeifDecoder::recognises(device))
        return ImageCodec::Heif;
    QImageReader reader(&device);
    QtDecoder::prepare(reader);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        return std::nullopt;
    return typeOfFormat(format);
}

// Reads the picture through the decoder of the data's format, the one way every decode and every
// verdict goes; the format found goes to `type`, and the picture comes out in sRGB, whatever its
// file said of its colours.
Reading readPicture(QIODevice &device, const Request &request, ImageCodec::PictureType &type)
{
    const std::optional<ImageCodec::PictureType> format = formatOf(device);
    if (!format) {
        Reading reading;
        reading.outcome = Decoding::Outcome::NotAPicture;
        return reading;
    }
    type = *format;
    Reading reading = decoders[type].read(device, request);
    ColourProfile::toSrgb(reading.image, reading.colour);
    return reading;
}

} // namespace

ImageCodec::PictureType ImageCodec::pictureTypeOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return Other;
    const QString extension = path.mid(dot + 1);
    auto is = [&](const char *name) {
        return extension.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("bmp"))
        return Bmp;
    if (is("gif"))
        return Gif;
    if (is("jpg"))
        return Jpeg;
    if (is("png"))
        return Png;
    return Other;
}

std::optional<ImageCodec::PictureHeader> ImageCodec::readHeader(const QString &path)
{
    const PictureFile::Opened opened = PictureFile::open(path);
    if (!opened.device)
        return std::nullopt;
    QIODevice &file = *opened.device;
    const std::optional<PictureType> found = formatOf(file);
    if (!found)
        return std::nullopt;
    const PictureType type = *found;
    if (type == Heif || type == Png) {
        const std::optional<QSize> size = type == Heif ? HeifDecoder::size(file, Decoding::allocationLimits())
                                                       : PngDecoder::size(file);
        return size ? std::optional(PictureHeader{*size, type}) : std::nullopt;
    }
    QImageReader reader(&file);
    QtDecoder::prepare(reader);
    QSize size = QtDecoder::storedSize(reader, reader.format());
    if (size.isValid()) {
        Exif::Turn turn = reader.transformation();
        if (type == Webp && turn == QImageIOHandler::TransformationNone) {
            const qint64 start = file.pos();
            turn = Exif::turnOf(PictureStructure::walk(file, PictureStructure::Format::Webp).exif);
            file.seek(start);
        }
        if (Exif::turnsQuarter(turn))
            size.transpose();
    } else {
        // For a decoder that tells no size before decoding, the picture itself tells it, within
        // Qt's allocation limit, already turned.
        QImage picture;
        if (!reader.canRead() || !reader.read(&picture) || picture.isNull())
            return std::nullopt;
        size = picture.size();
    }
    return PictureHeader{size, type};
}

qint64 ImageCodec::decodingBytes(const PictureHeader &header, QSize pixels)
{
    const QSize decoded = header.type == Jpeg && !pixels.isEmpty()
        ? JpegDecoder::scaledSize(header.size, pixels)
        : header.size;
    // HEIF takes more while it is decoded, whatever the card keeps: libde265 needs about five
    // bytes a pixel for a single frame, libheif's RGB planes three more (measured: 86 MB for a
    // 12-megapixel frame, 47 MB for a phone's grid of tiles). Ten is the bound counted.
    const qint64 bytesAPixel = header.type == Heif ? 10 : 4;
    return std::max(qint64(decoded.width()) * decoded.height(), qint64(pixels.width()) * pixels.height())
        * bytesAPixel;
}

ImageCodec::Outcome ImageCodec::verify(QIODevice &device, QSize size)
{
    Request request;
    request.shownSize = size;
    request.verdictOnly = true;
    PictureType type = Other;
    return readPicture(device, request, type).outcome;
}

bool ImageCodec::decodeFile(const QString &path)
{
    return decodeFileScaled(path, QSize());
}

bool ImageCodec::decodeFileScaled(const QString &path, QSize size, bool thumbnailWillDo)
{
    return decode(path, size, thumbnailWillDo, true);
}

bool ImageCodec::decodeFileAtLeast(const QString &path, QSize size, bool thumbnailWillDo)
{
    return decode(path, size, thumbnailWillDo, false);
}

bool ImageCodec::decode(const QString &path, QSize size, bool thumbnailWillDo, bool exact)
{
    clear();
    const PictureFile::Opened opened = PictureFile::open(path);
    if (!opened.device)
        return false;
    Request request;
    request.shownSize = size;
    request.thumbnailWillDo = thumbnailWillDo;
    request.exact = exact;
    PictureType type = Other;
    const Reading reading = readPicture(*opened.device, request, type);
    if (reading.outcome != Outcome::Decoded || reading.image.isNull())
        return false;
    m_image = reading.image;
    m_type = type;
    return true;
}

void ImageCodec::setImage(const QImage &image, PictureType type)
{
    m_image = image;
    m_type = image.isNull() ? Other : type;
}

void ImageCodec::clear()
{
    m_image = QImage();
    m_type = Other;
}

bool ImageCodec::rotateRight()
{
    if (m_image.isNull())
        return false;
    QImage turned = m_image.transformed(QTransform().rotate(90)); // y points down: clockwise
    if (turned.isNull())
        return false;
    turned.setDotsPerMeterX(m_image.dotsPerMeterY());
    turned.setDotsPerMeterY(m_image.dotsPerMeterX());
    m_image = turned;
    return true;
}

bool ImageCodec::encodeTo(QIODevice &device, PictureType type) const
{
    return Encoder::write(device, m_image, type);
}
