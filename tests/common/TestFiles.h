#pragma once

#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>

// Fixtures on disk, made in code under a temporary folder.
namespace TestFiles {

// Makes each path under root: one ending with "/" is a folder, any other an empty file; the
// folders on the way are made too.
inline bool make(const QString &root, const QStringList &paths)
{
    for (const QString &path : paths) {
        const QString full = root + QLatin1Char('/') + path;
        if (path.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(full))
                return false;
            continue;
        }
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

// A picture of one colour, in the format its name says.
inline bool writePicture(const QString &path, QSize size, QColor colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path);
}

// Colours compared loosely, as lossy formats (JPEG, GIF) give them back.
inline bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The JPEG with an EXIF block that holds a thumbnail, as cameras write it: IFD0 empty, IFD1 naming
// the thumbnail's JPEG bytes, which follow it.
inline QByteArray withExifThumbnail(const QByteArray &jpeg, const QByteArray &thumbnail)
{
    const auto be16 = [](int v) {
        QByteArray bytes(2, '\0');
        bytes[0] = char(v >> 8 & 0xFF);
        bytes[1] = char(v & 0xFF);
        return bytes;
    };
    const auto be32 = [&](qint64 v) { return be16(int(v >> 16)) + be16(int(v & 0xFFFF)); };
    const auto entry = [&](int tag, int type, qint64 value) {
        return be16(tag) + be16(type) + be32(1) + (type == 3 ? be16(int(value)) + be16(0) : be32(value));
    };
    QByteArray tiff("MM\0\x2A", 4);
    tiff += be32(8);                      // IFD0 at 8
    tiff += be16(0) + be32(14);           // IFD0: no entries; IFD1 at 14
    const int data = 14 + 2 + 3 * 12 + 4; // the thumbnail right after IFD1
    tiff += be16(3) + entry(0x0103, 3, 6) // compression: JPEG
        + entry(0x0201, 4, data) + entry(0x0202, 4, thumbnail.size()) + be32(0);
    tiff += thumbnail;
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + be16(int(exif.size()) + 2) + exif;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The pages of a folder, each as the hash of its pixels, sorted: two runs drew the same pages
// when these are equal, whatever their files are called.
inline QStringList pageHashes(const QString &folder)
{
    QStringList hashes;
    for (const QString &file : QDir(folder).entryList(QDir::Files)) {
        const QImage page = QImage(QDir(folder).filePath(file)).convertToFormat(QImage::Format_RGB32);
        hashes << QString::fromLatin1(
            QCryptographicHash::hash(QByteArrayView(page.constBits(), page.sizeInBytes()),
                                     QCryptographicHash::Sha256)
                .toHex());
    }
    hashes.sort();
    return hashes;
}

} // namespace TestFiles
