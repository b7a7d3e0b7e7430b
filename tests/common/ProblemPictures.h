#pragma once

#include "HeifBoxes.h"
#include "HeifFiles.h"
#include "pictures/GifWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QString>
#include <QStringList>

// The pictures a list may name, each with the trap it holds, made in a folder: what checking the
// list before printing must say of each ("" when it prints whole). The check and a run must give
// every one of them the same verdict: a card with its picture exactly when the check finds
// nothing.
namespace ProblemPictures {

struct Row {
    QString path;
    QString reason;
};

inline QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Colours that do not compress: a picture whose data fills its file.
inline QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 state = 7;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, state >> 8 | 0xFF000000u);
        }
    return image;
}

inline QByteArray jpegBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return encoded(image, "JPEG", 90);
}

inline QByteArray gifBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    GifWriter::write(buffer, image);
    return bytes;
}

inline QByteArray progressiveJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

// A progressive JPEG whose last scan comes `repeats` more times before the end: libjpeg decodes
// every repetition in full, with no more than a warning.
inline QByteArray withLastScanRepeated(const QByteArray &jpeg, int repeats)
{
    const qsizetype lastScan = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype end = jpeg.lastIndexOf(QByteArray("\xFF\xD9", 2));
    Q_ASSERT(lastScan > 0 && end > lastScan);
    const QByteArray scan = jpeg.mid(lastScan, end - lastScan);
    QByteArray bytes = jpeg.left(end);
    bytes.reserve(bytes.size() + scan.size() * repeats + 2);
    for (int i = 0; i < repeats; ++i)
        bytes += scan;
    return bytes + jpeg.mid(end);
}

// A grey picture of one shade, progressive, its last scan repeated. Each scan costs a pass over
// all the picture's blocks, yet the file stays small.
inline QByteArray repeatedScanJpeg(QSize size, int repeats)
{
    QImage grey(size, QImage::Format_Grayscale8);
    grey.fill(QColor(128, 128, 128));
    return withLastScanRepeated(progressiveJpeg(grey), repeats);
}

// A JPEG with a marker that no JPEG knows (FF 02) amid its entropy-coded data: its header and
// its end are as they should be.
inline QByteArray withBogusMarker(QByteArray jpeg)
{
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype data = scan + 2 + (quint8(jpeg[scan + 2]) << 8 | quint8(jpeg[scan + 3]));
    qsizetype at = (data + jpeg.size()) / 2;
    while (quint8(jpeg[at - 1]) == 0xFF || quint8(jpeg[at]) == 0xFF || quint8(jpeg[at + 1]) == 0xFF)
        ++at;
    jpeg[at] = char(0xFF);
    jpeg[at + 1] = char(0x02);
    return jpeg;
}

// A PNG whose image data's checksum is wrong.
inline QByteArray withBadCrc(QByteArray png)
{
    const qsizetype idat = png.indexOf("IDAT");
    const quint32 length = quint32(quint8(png[idat - 4])) << 24 | quint32(quint8(png[idat - 3])) << 16
        | quint32(quint8(png[idat - 2])) << 8 | quint32(quint8(png[idat - 1]));
    png[idat + 4 + qsizetype(length)] = char(png[idat + 4 + qsizetype(length)] ^ 0x5A);
    return png;
}

inline void putLittleEndian(QByteArray &bytes, qsizetype at, quint32 value, int size = 4)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * i) & 0xFF);
}

// A BMP header claiming 16000 × 16000 pixels of 24 bits, 1 GB decoded, with no pixels after it.
inline QByteArray hugeBmpHeader()
{
    QByteArray bytes("BM");
    bytes.resize(54, '\0');
    putLittleEndian(bytes, 10, 54); // pixels start after the headers; file size left out (0)
    putLittleEndian(bytes, 14, 40);
    putLittleEndian(bytes, 18, 16000);
    putLittleEndian(bytes, 22, 16000);
    putLittleEndian(bytes, 26, 1, 2);
    putLittleEndian(bytes, 28, 24, 2);
    return bytes;
}

// An uncompressed TIFF of 8-bit grey, written by hand so that its directory comes before its
// one strip of pixels: a file cut in its pixels keeps a header that reads.
inline QByteArray tiffBytes(QSize size, quint32 stripOffset = 0)
{
    const quint32 pixels = quint32(size.width() * size.height());
    const int entries = 9;
    const quint32 dataAt = 8 + 2 + 12 * entries + 4;
    QByteArray bytes("II\x2A\0", 4);
    bytes.resize(int(dataAt), '\0');
    putLittleEndian(bytes, 4, 8);
    putLittleEndian(bytes, 8, entries, 2);
    const struct {
        quint16 tag, type;
        quint32 value;
    } entry[entries] = {
        {256, 3, quint32(size.width())},
        {257, 3, quint32(size.height())},
        {258, 3, 8},
        {259, 3, 1}, // no compression
        {262, 3, 1},
        {273, 4, stripOffset ? stripOffset : dataAt},
        {277, 3, 1},
        {278, 3, quint32(size.height())},
        {279, 4, pixels},
    };
    for (int i = 0; i < entries; ++i) {
        const qsizetype at = 10 + 12 * i;
        putLittleEndian(bytes, at, entry[i].tag, 2);
        putLittleEndian(bytes, at + 2, entry[i].type, 2);
        putLittleEndian(bytes, at + 4, 1);
        putLittleEndian(bytes, at + 8, entry[i].value, entry[i].type == 3 ? 2 : 4);
    }
    for (quint32 i = 0; i < pixels; ++i)
        bytes.append(char(i * 7 % 251));
    return bytes;
}

// The JPEG with an ICC profile of these bytes in an APP2 marker right after its start, as
// cameras and editors embed one (a profile of one marker).
inline QByteArray withProfile(const QByteArray &jpeg, const QByteArray &icc)
{
    const QByteArray body = QByteArray("ICC_PROFILE\0\x01\x01", 14) + icc;
    const int length = int(body.size()) + 2;
    QByteArray segment("\xFF\xE2", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return jpeg.left(2) + segment + body + jpeg.mid(2);
}

// A HEIF file whose picture claims 60000 × 60000 pixels (its ispe box), 14 GB decoded.
inline QByteArray withHugeIspe(QByteArray heif)
{
    const qsizetype ispe = heif.indexOf("ispe");
    Q_ASSERT(ispe > 0);
    for (const qsizetype at : {ispe + 8, ispe + 12}) { // after the box's version and flags
        heif[at] = 0;
        heif[at + 1] = 0;
        heif[at + 2] = char(0xEA);
        heif[at + 3] = char(0x60);
    }
    return heif;
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QList<Row> make(const QString &folder)
{
    QDir().mkpath(folder);
    const auto at = [&](const char *name) { return QDir(folder).filePath(QString::fromUtf8(name)); };
    const QString damaged = QStringLiteral("图片已损坏或不完整");
    const QString tooLarge = QStringLiteral("图片太大，读不进来");
    const QByteArray photo = jpegBytes({400, 300});
    const QByteArray png = encoded(noise({320, 240}), "png");
    const QByteArray gif = gifBytes(noise({320, 240}));
    const QByteArray bmp = encoded(noise({320, 240}), "bmp");
    QImage palette(64, 48, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(200, 30, 30), qRgb(30, 30, 200)});
    palette.fill(1);
    QByteArray bmpWithPalette = encoded(palette, "bmp");
    const QByteArray tiff = tiffBytes({320, 240});

    QList<Row> rows;
    const auto add = [&](const char *name, const QByteArray &bytes, const QString &reason) {
        write(at(name), bytes);
        rows.append({at(name), reason});
    };
    rows.append({at("不存在.jpg"), QStringLiteral("找不到这个文件")});
    QDir().mkpath(at("一个文件夹.jpg"));
    rows.append({at("一个文件夹.jpg"), QStringLiteral("不是文件（是文件夹或设备）")});
    add("空文件.jpg", QByteArray(), QStringLiteral("不是图片"));
    add("文本.jpg", "这不是图片，是一段文字。\n", QStringLiteral("不是图片"));
    add("半张.jpg", photo.left(photo.size() / 2), damaged);
    add("太大.bmp", hugeBmpHeader(), tooLarge);
    add("好的.jpg", photo, QString());
    // A phone's motion photo: a video after the picture's end.
    add("动态照片.jpg", photo + QByteArray(100000, '\x5A'), QString());
    add("好的.png", png, QString());
    add("半张.png", png.chopped(40), damaged);
    // A row without a path: a card of its caption alone, on purpose.
    rows.append({QString(), QString()});
    // What follows a picture's end is not damage.
    add("结尾后还有数据.png", png + QByteArray("这是图片以外的数据"), QString());
    add("结尾后有填充.gif", gif + QByteArray(512, '\0'), QString());
    QByteArray statedTooLong = bmp;
    putLittleEndian(statedTooLong, 2, quint32(bmp.size() + 4096));
    add("文件长度写错.bmp", statedTooLong, QString());
    add("好的.tif", tiff, QString());
    // Cut short inside the picture's data.
    add("半张.gif", gif.left(gif.size() * 2 / 3), damaged);
    add("半张.bmp", bmp.left(bmp.size() * 2 / 3), damaged);
    add("半张.tif", tiff.left(tiff.size() * 2 / 3), damaged);
    // Headers that promise what decoding cannot keep.
    QByteArray hugeScreen = gif;
    putLittleEndian(hugeScreen, 6, 0xFFFF, 2);
    putLittleEndian(hugeScreen, 8, 0xFFFF, 2);
    add("画布65535.gif", hugeScreen, tooLarge);
    putLittleEndian(bmpWithPalette, 46, 0x0FFFFFFF); // colours in the palette
    add("调色板太大.bmp", bmpWithPalette, damaged);
    add("条带在文件外.tif", tiffBytes({64, 48}, 0x10000000), damaged);
    add("扫描两千遍.jpg", repeatedScanJpeg({1000, 1000}, 2000), tooLarge);
    add("数据中有假标记.jpg", withBogusMarker(encoded(noise({160, 120}), "JPEG", 90)), damaged);
    add("校验和错.png", withBadCrc(png), damaged);
    // What phones and chat programs send: HEIC (also under a JPEG's name), AVIF, WebP.
    const QByteArray heic = HeifFiles::encode(noise({320, 240}));
    HeifFiles::Options av1;
    av1.avif = true;
    const QByteArray avif = HeifFiles::encode(noise({320, 240}), av1);
    const QByteArray webp = encoded(noise({320, 240}), "webp");
    add("手机照片.heic", heic, QString());
    add("手机照片改名.jpg", heic, QString());
    add("好的.avif", avif, QString());
    add("好的.webp", webp, QString());
    add("半张.heic", heic.left(heic.size() * 2 / 3), damaged);
    add("半张.avif", avif.left(avif.size() * 2 / 3), damaged);
    add("半张.webp", webp.left(webp.size() * 2 / 3), damaged);
    add("宽高六万.heic", withHugeIspe(heic), tooLarge);
    // An iPhone photo of iOS 18, whose gain map and metadata name two pictures each.
    HeifFiles::Options phone;
    phone.orientation = 6;
    phone.exifOrientation = 6;
    add("苹果手机.heic",
        HeifBoxes::namingTwoItems(
            HeifFiles::encode(noise({320, 240}).convertToFormat(QImage::Format_ARGB32), phone)),
        QString());
    // A kind of HEIF that this machine's libheif does not decode: no damage to look for.
    HeifBoxes::File uncompressed(heic);
    uncompressed.setItemType(uncompressed.primary(), "unci");
    add("未压缩.heif", uncompressed.bytes(), QStringLiteral("这种 HEIC/HEIF 文件本机的解码库读不了"));
    // A profile no program can use is no reason to hold a print up: it prints as without one.
    add("配置文件损坏.jpg", withProfile(photo, QByteArray("acsp, but not a profile").repeated(20)),
        QString());
    return rows;
}

// The rows as table text (序号, path, category, caption), as the list files and the clipboard
// hold them.
inline QString tableText(const QList<Row> &rows)
{
    QStringList lines{QStringLiteral("序号\t图片\t类别\t说明")};
    for (qsizetype i = 0; i < rows.size(); ++i)
        lines << QStringLiteral("%1\t%2\t甲\t第%1张").arg(i + 1).arg(rows.at(i).path);
    return lines.join(QLatin1Char('\n'));
}

} // namespace ProblemPictures
