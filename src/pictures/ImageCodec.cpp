#include "ImageCodec.h"

#include "JpegDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>

#include <gif_lib.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <memory>
#include <vector>

namespace {

// The EXIF thumbnail of a JPEG (stored the way the photo is stored), in 32-bit colour, when it
// is at least `atLeast` and of the photo's proportions (some cameras pad a 4:3 thumbnail of a
// 3:2 photo with black bars); otherwise none. The EXIF block is at most 64 KiB near the start.
QImage exifThumbnail(QIODevice &device, QSize stored, QSize atLeast)
{
    if (!stored.isValid())
        return QImage();
    const QByteArray head = device.read(128 * 1024);
    ExifData *exif = exif_data_new_from_data(reinterpret_cast<const unsigned char *>(head.constData()),
                                             static_cast<unsigned int>(head.size()));
    if (!exif)
        return QImage();
    QImage thumbnail;
    if (exif->data && exif->size > 0)
        thumbnail = QImage::fromData(QByteArray(reinterpret_cast<const char *>(exif->data),
                                                int(exif->size)));
    exif_data_unref(exif);
    if (thumbnail.isNull() || thumbnail.width() < atLeast.width()
        || thumbnail.height() < atLeast.height())
        return QImage();
    const double photo = double(stored.width()) / stored.height();
    const double small = double(thumbnail.width()) / thumbnail.height();
    if (std::abs(photo - small) > 0.02 * photo)
        return QImage();
    return thumbnail.convertToFormat(QImage::Format_RGB32);
}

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
    return ImageCodec::Other;
}

const char *formatName(ImageCodec::PictureType type)
{
    switch (type) {
    case ImageCodec::Bmp: return "bmp";
    case ImageCodec::Gif: return "gif";
    case ImageCodec::Jpeg: return "jpeg";
    case ImageCodec::Png: return "png";
    case ImageCodec::Tiff: return "tiff";
    case ImageCodec::Other: break;
    }
    return nullptr;
}

// Only regular files are opened: opening a FIFO for reading blocks until someone writes, and a
// device may never end. QFileInfo follows symbolic links, so a link to a photo still reads.
bool isRegularFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Readers decide by the data, never by the extension or a caller's guess, and turn the picture
// as its EXIF orientation says.
void prepare(QImageReader &reader)
{
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
}

bool turnsQuarter(QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

// Qt's own limit (QImageReader::allocationLimit, 256 MB unless someone changed it) applied to the
// header's claim, counted at four bytes a pixel, before the decoder allocates anything: some
// decoders take memory before they get to Qt's check, and a header costs nothing to read.
qint64 allocationLimitBytes()
{
    return qint64(std::max(0, QImageReader::allocationLimit())) * 1024 * 1024;
}

bool withinAllocationLimit(QSize size)
{
    const qint64 limit = allocationLimitBytes();
    return limit == 0 || qint64(size.width()) * size.height() * 4 <= limit;
}

// The size the header gives, as stored. A BMP stored top-down has a negative height, which the
// format allows and Qt's decoder reads the right way up, but Qt's reader reports as it is.
QSize storedSize(QImageReader &reader, ImageCodec::PictureType type)
{
    QSize size = reader.size();
    if (type == ImageCodec::Bmp && size.width() > 0 && size.height() < 0)
        size.setHeight(-size.height());
    return size;
}

// The turn of a picture's EXIF orientation (or a TIFF's), as Qt's reader applies it: mirrored
// first, then a quarter turn clockwise.
QImage transformed(const QImage &image, QImageIOHandler::Transformations turn)
{
    QImage result = image;
    const bool mirror = turn.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = turn.testFlag(QImageIOHandler::TransformationFlip);
    if (mirror || flip)
        result = result.mirrored(mirror, flip);
    if (turnsQuarter(turn))
        result = result.transformed(QTransform().rotate(90));
    return result;
}

// Pictures decoded for drawing come in 32-bit colour whatever the file holds. Qt's smooth
// scaling keeps a one-bit picture one-bit and turns its two colours into black and white, so a
// red logo shrunk for a card came out as a black block; 32-bit pictures are also what QPainter
// draws fastest.
QImage trueColour(const QImage &image)
{
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32;
    return image.format() == format ? image : image.convertToFormat(format);
}

// giflib's output function: the GIF's user data is the device it writes to.
int writeToDevice(GifFileType *gif, const GifByteType *data, int length)
{
    auto *device = static_cast<QIODevice *>(gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(data), length));
}

// Qt reads GIF but cannot write it. The palette comes from Qt's error-diffusion conversion:
// giflib's own GifQuantizeBuffer posterises photographs. A picture that already has a palette
// (a GIF read earlier) keeps it, and its transparent entry with it.
// Error diffusion carries the error of anti-aliased text along its whole row, leaving light
// grey specks on white paper beside every caption. A pixel whose colour the palette holds
// exactly (white paper, black text) gets that colour; dithering stays where colours need mixing.
void keepExactColours(const QImage &source, QImage &indexed)
{
    // The palettes Qt makes for pictures of many colours are cubes of channel steps of 51.
    std::array<int, 216> cube;
    cube.fill(-1);
    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < table.size(); ++i) {
        const int r = qRed(table.at(i)), g = qGreen(table.at(i)), b = qBlue(table.at(i));
        if (r % 51 == 0 && g % 51 == 0 && b % 51 == 0)
            cube[size_t(r / 51 * 36 + g / 51 * 6 + b / 51)] = i;
    }
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(in[x]), g = qGreen(in[x]), b = qBlue(in[x]);
            if (r % 51 == 0 && g % 51 == 0 && b % 51 == 0) {
                const int index = cube[size_t(r / 51 * 36 + g / 51 * 6 + b / 51)];
                if (index >= 0)
                    out[x] = uchar(index);
            }
        }
    }
}

bool writeGif(QIODevice *device, const QImage &image)
{
    if (image.width() > 0xFFFF || image.height() > 0xFFFF)
        return false;

    QImage indexed;
    if (image.format() == QImage::Format_Indexed8) {
        indexed = image;
    } else {
        QImage opaque = image;
        if (image.hasAlphaChannel()) {
            // GIF has no partial transparency: lay the picture on white, as it would print.
            opaque = QImage(image.size(), QImage::Format_RGB32);
            opaque.fill(Qt::white);
            QPainter painter(&opaque);
            painter.drawImage(0, 0, image);
        }
        indexed = opaque.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
        if (!indexed.isNull())
            keepExactColours(opaque, indexed);
    }
    if (indexed.isNull())
        return false;

    // giflib wants a power-of-two palette of 2 to 256 entries.
    const QList<QRgb> table = indexed.colorTable();
    int mapSize = 2;
    while (mapSize < table.size() && mapSize < 256)
        mapSize *= 2;
    std::vector<GifColorType> colours(size_t(mapSize), GifColorType{0, 0, 0});
    int transparent = -1;
    for (int i = 0; i < table.size() && i < mapSize; ++i) {
        const QRgb rgb = table.at(i);
        colours[size_t(i)] = GifColorType{GifByteType(qRed(rgb)), GifByteType(qGreen(rgb)),
                                          GifByteType(qBlue(rgb))};
        if (transparent < 0 && qAlpha(rgb) == 0)
            transparent = i;
    }
    const std::unique_ptr<ColorMapObject, void (*)(ColorMapObject *)> map(
        GifMakeMapObject(mapSize, colours.data()), GifFreeMapObject);
    if (!map)
        return false;

    int error = 0;
    GifFileType *gif = EGifOpen(device, writeToDevice, &error);
    if (!gif)
        return false;
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map.get())
              != GIF_ERROR;
    if (ok && transparent >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_ERROR;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr)
                   != GIF_ERROR;
    // EGifPutLine masks the line in place, so it gets a copy, never the picture's own memory.
    std::vector<GifPixelType> line(size_t(indexed.width()));
    for (int y = 0; ok && y < indexed.height(); ++y) {
        const uchar *row = indexed.constScanLine(y);
        std::copy(row, row + indexed.width(), line.begin());
        ok = EGifPutLine(gif, line.data(), indexed.width()) != GIF_ERROR;
    }
    if (EGifCloseFile(gif, &error) == GIF_ERROR) // frees gif in every case
        ok = false;
    return ok;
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
    if (!isRegularFile(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&file);
    prepare(reader);
    const PictureType type = typeOfFormat(reader.format());
    QSize size = storedSize(reader, type);
    if (size.isValid()) {
        if (turnsQuarter(reader.transformation()))
            size.transpose();
    } else {
        // A decoder that tells no size before decoding: the picture itself tells it, within
        // Qt's allocation limit, already turned.
        QImage picture;
        if (!reader.canRead() || !reader.read(&picture) || picture.isNull())
            return std::nullopt;
        size = picture.size();
    }
    return PictureHeader{size, type};
}

namespace {

// Whether the file holds the whole picture: the last bytes of a PNG are its end chunk, of a GIF
// its trailer; a BMP is as long as its header says. Other formats are taken as whole.
bool endsWhole(QIODevice &device, ImageCodec::PictureType type)
{
    const qint64 size = device.size();
    switch (type) {
    case ImageCodec::Png:
        return size >= 12 && device.seek(size - 8) && device.read(4) == QByteArrayLiteral("IEND");
    case ImageCodec::Gif:
        return size >= 1 && device.seek(size - 1) && device.read(1) == QByteArrayLiteral("\x3B");
    case ImageCodec::Bmp: {
        if (!device.seek(2))
            return false;
        const QByteArray stated = device.read(4);
        if (stated.size() < 4)
            return false;
        const quint32 length = quint8(stated[0]) | quint8(stated[1]) << 8 | quint8(stated[2]) << 16
            | quint32(quint8(stated[3])) << 24;
        return length == 0 || qint64(length) <= size; // 0: a writer that left it out
    }
    default:
        return true;
    }
}

} // namespace

ImageCodec::FileVerdict ImageCodec::inspectFile(const QString &path, QSize size)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return FileVerdict::Missing;
    if (!info.isFile())
        return FileVerdict::NotAFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileVerdict::Unreadable;
    QImageReader reader(&file);
    prepare(reader);
    const PictureType type = typeOfFormat(reader.format());
    if (reader.format().isEmpty())
        return FileVerdict::NotAPicture;
    if (type == Jpeg) {
        QSize scaled = size;
        if (!scaled.isEmpty() && turnsQuarter(reader.transformation()))
            scaled.transpose();
        if (!file.seek(0))
            return FileVerdict::Unreadable;
        const qint64 limit = allocationLimitBytes();
        JpegDecoder::Limits limits;
        limits.outputBytes = limit;
        limits.workingBytes = 2 * limit; // as decodeJpeg
        switch (JpegDecoder::inspect(file, scaled, limits)) {
        case JpegDecoder::Verdict::Decodes: return FileVerdict::Decodes;
        case JpegDecoder::Verdict::TooLarge: return FileVerdict::TooLarge;
        case JpegDecoder::Verdict::Damaged: return FileVerdict::Damaged;
        }
    }
    const QSize stored = storedSize(reader, type);
    if (!stored.isValid() && !readHeader(path))
        return FileVerdict::Damaged;
    if (stored.isValid() && !withinAllocationLimit(stored))
        return FileVerdict::TooLarge;
    if (!endsWhole(file, type))
        return FileVerdict::Damaged;
    return FileVerdict::Decodes;
}

bool ImageCodec::decodeFile(const QString &path, PictureType)
{
    return decodeFileScaled(path, QSize());
}

bool ImageCodec::decodeFileScaled(const QString &path, QSize size, bool thumbnailWillDo)
{
    return decodeFile(path, size, thumbnailWillDo, true);
}

bool ImageCodec::decodeFileAtLeast(const QString &path, QSize size, bool thumbnailWillDo)
{
    return decodeFile(path, size, thumbnailWillDo, false);
}

bool ImageCodec::decodeFile(const QString &path, QSize size, bool thumbnailWillDo, bool exact)
{
    clear();
    if (!isRegularFile(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return decode(file, size, thumbnailWillDo, exact);
}

bool ImageCodec::decodeBytes(const QByteArray &bytes, PictureType)
{
    clear();
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    return decode(buffer, QSize());
}

bool ImageCodec::decode(QIODevice &device, QSize shownSize, bool thumbnailWillDo, bool exact)
{
    clear();
    QImageReader reader(&device);
    prepare(reader);
    const PictureType type = typeOfFormat(reader.format()); // known only before reading
    // A file cut off is refused before its decoder meets the end: libpng would say so on
    // standard error itself, and half a picture is no picture.
    const qint64 position = device.pos();
    if (type != Jpeg && (!endsWhole(device, type) || !device.seek(position)))
        return false;
    QImage image = type == Jpeg ? decodeJpeg(reader, device, shownSize, thumbnailWillDo, exact)
                                : decodeOther(reader, type, shownSize, exact);
    if (image.isNull())
        return false;
    m_image = image;
    m_type = type;
    return true;
}

QImage ImageCodec::decodeJpeg(QImageReader &reader, QIODevice &device, QSize shownSize,
                              bool thumbnailWillDo, bool exact)
{
    // Qt's reader reads the header and the EXIF turn; libjpeg-turbo decodes, with a limit on
    // scans and on memory that Qt's reader lacks.
    const QImageIOHandler::Transformations turn = reader.transformation();
    QSize scaled;
    if (!shownSize.isEmpty()) {
        // Decoded as stored, turned afterwards: a quarter-turned photo is asked for the
        // transposed size.
        scaled = turnsQuarter(turn) ? shownSize.transposed() : shownSize;
    }
    if (!device.seek(0))
        return QImage();
    if (thumbnailWillDo && scaled.isValid()) {
        const QImage thumbnail = exifThumbnail(device, reader.size(), scaled);
        if (!thumbnail.isNull())
            return transformed(exact ? thumbnail.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     : trueColour(thumbnail),
                               turn);
        if (!device.seek(0))
            return QImage();
    }
    const qint64 limit = allocationLimitBytes();
    JpegDecoder::Limits limits;
    limits.outputBytes = limit;
    // A progressive JPEG holds all its coefficients at full size, about as many bytes as its
    // pixels would take whole: twice Qt's limit lets every picture that Qt's reader would
    // decode whole be decoded at a reduced size too.
    limits.workingBytes = 2 * limit;
    QImage image = JpegDecoder::decode(device, scaled, limits);
    if (image.isNull())
        return image;
    if (exact && scaled.isValid() && image.size() != scaled)
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return transformed(image, turn);
}

QImage ImageCodec::decodeOther(QImageReader &reader, PictureType type, QSize shownSize, bool exact)
{
    // Every decoder but JPEG's holds the whole picture first, so its header's claim is checked
    // before it allocates anything.
    const QSize stored = storedSize(reader, type);
    if (stored.isValid() && !withinAllocationLimit(stored))
        return QImage();
    QImage image;
    if (!reader.read(&image) || image.isNull()) // turned by the reader itself
        return QImage();
    if (shownSize.isEmpty())
        return image;
    image = trueColour(image);
    if (exact && image.size() != shownSize)
        image = image.scaled(shownSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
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

bool ImageCodec::resample(int width, int height)
{
    if (m_image.isNull() || width <= 0 || height <= 0)
        return false;
    m_image = m_image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return !m_image.isNull();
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

namespace {

int dotsPerMeter(int dpi)
{
    return qRound(dpi / 0.0254); // 300 dpi is 11811
}

} // namespace

void ImageCodec::setXDpi(int dpi)
{
    if (!m_image.isNull() && dpi > 0)
        m_image.setDotsPerMeterX(dotsPerMeter(dpi));
}

void ImageCodec::setYDpi(int dpi)
{
    if (!m_image.isNull() && dpi > 0)
        m_image.setDotsPerMeterY(dotsPerMeter(dpi));
}

bool ImageCodec::encode(QIODevice *device, PictureType type) const
{
    if (m_image.isNull())
        return false;
    if (type == Gif)
        return writeGif(device, m_image);
    const char *format = formatName(type);
    if (!format)
        return false;
    QImageWriter writer(device, format);
    if (type == Png) {
        // Qt leaves zlib at its default level, over a second for a 2100 × 2970 page of photos;
        // level 1 writes the same page four times faster and about a tenth larger. Qt maps its
        // 0 to 100 onto zlib's 0 to 9 as c × 9 / 91, so 11 is level 1.
        writer.setCompression(11);
    }
    return writer.write(m_image);
}

bool ImageCodec::encodeTo(QIODevice &device, PictureType type) const
{
    return encode(&device, type);
}

void ImageCodec::rotateRightInto(const QImage &source, QImage &target)
{
    if (source.depth() != 32) {
        target = source.transformed(QTransform().rotate(90));
        return;
    }
    const int w = source.width();
    const int h = source.height();
    if (target.size() != QSize(h, w) || target.format() != source.format() || !target.isDetached())
        target = QImage(h, w, source.format());
    target.setDotsPerMeterX(source.dotsPerMeterY());
    target.setDotsPerMeterY(source.dotsPerMeterX());
    // Source row y becomes target column h - 1 - y. In tiles, so that both sides stay in the
    // cache: a row of one is a column of the other.
    constexpr int Tile = 64;
    const qsizetype sourceStride = source.bytesPerLine() / 4;
    const qsizetype targetStride = target.bytesPerLine() / 4;
    const auto *in = reinterpret_cast<const quint32 *>(source.constBits());
    auto *out = reinterpret_cast<quint32 *>(target.bits());
    for (int y0 = 0; y0 < h; y0 += Tile) {
        const int y1 = std::min(h, y0 + Tile);
        for (int x0 = 0; x0 < w; x0 += Tile) {
            const int x1 = std::min(w, x0 + Tile);
            for (int y = y0; y < y1; ++y) {
                const quint32 *row = in + y * sourceStride;
                quint32 *column = out + (h - 1 - y);
                for (int x = x0; x < x1; ++x)
                    column[x * targetStride] = row[x];
            }
        }
    }
}

QByteArray ImageCodec::encodeBytes(PictureType type) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !encode(&buffer, type))
        return QByteArray();
    buffer.close();
    return bytes;
}

bool ImageCodec::encodeFile(const QString &path, PictureType type) const
{
    if (m_image.isNull() || !formatName(type))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!encode(&file, type)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
