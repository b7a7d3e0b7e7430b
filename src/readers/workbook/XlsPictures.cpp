#include "readers/workbook/XlsPictures.h"

#include "readers/workbook/WorkbookLimits.h"
#include "readers/workbook/XlsStream.h"
#include "readers/workbook/XlsWorkbook.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <optional>

namespace {

// Where the store of one workbook is, kept for the file as it was when it was read.
struct Store {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    std::shared_ptr<const XlsWorkbook> book;
};

QMutex storeMutex;
Store kept; // the last workbook asked about: a run reads the pictures of one roster

std::shared_ptr<const XlsWorkbook> storeOf(const QString &workbook)
{
    const QFileInfo info(workbook);
    QMutexLocker lock(&storeMutex);
    if (kept.book && kept.path == workbook && kept.size == info.size()
        && kept.modified == info.lastModified())
        return kept.book;
    QString fault;
    std::optional<QByteArray> stream = XlsStream::read(workbook, &fault);
    if (!stream)
        return nullptr;
    std::optional<XlsWorkbook> book = XlsWorkbook::readPictures(std::move(*stream));
    if (!book)
        return nullptr;
    book->stream.clear(); // the store's bytes are kept in the drawing group
    kept = {workbook, info.size(), info.lastModified(),
            std::make_shared<const XlsWorkbook>(std::move(*book))};
    return kept.book;
}

// Gives the picture a member names, with its bytes' place in the drawing group.
std::optional<XlsDrawing::Picture> pictureOf(const XlsWorkbook &book, const QString &member)
{
    static const QRegularExpression name(QStringLiteral("^pictures/([1-9][0-9]{0,8})\\.([a-z]+)$"));
    const QRegularExpressionMatch match = name.match(member);
    if (!match.hasMatch())
        return std::nullopt;
    const int number = match.captured(1).toInt();
    const XlsDrawing::Picture picture = book.pictures.value(number - 1);
    if (picture.suffix.isEmpty() || picture.suffix != match.captured(2))
        return std::nullopt;
    if (picture.size <= 0 || picture.offset < 0 || picture.offset + picture.size > book.drawingGroup.size())
        return std::nullopt;
    return picture;
}

// A bitmap's file header: "BM", the file's size, where its pixels start (after the bitmap's own
// header and its colour table).
QByteArray bitmapHeader(QByteArrayView dib)
{
    const auto little = [&dib](qsizetype at, int size) {
        quint32 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | (at + i < dib.size() ? uchar(dib.at(at + i)) : 0);
        return value;
    };
    const quint32 headerSize = little(0, 4);
    const quint32 bits = little(14, 2);
    const quint32 compression = little(16, 4);
    quint32 colours = headerSize >= 40 ? little(32, 4) : 0;
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    quint32 table = std::min<quint32>(colours, 256) * (headerSize >= 40 ? 4 : 3);
    if (headerSize == 40 && compression == 3) // the three masks of bit fields
        table += 12;
    const quint32 fileSize = quint32(14 + dib.size());
    const quint32 pixels = std::min<quint32>(14 + headerSize + table, fileSize);
    QByteArray header("BM");
    for (quint32 value : {fileSize, 0u, pixels})
        for (int i = 0; i < 4; ++i)
            header.append(char((value >> (8 * i)) & 0xFF));
    return header;
}

} // namespace

namespace XlsPictures {

QString member(int number, const XlsDrawing::Picture &picture)
{
    return QStringLiteral("pictures/%1.%2").arg(number).arg(picture.suffix);
}

bool isCompoundFile(const QString &workbook)
{
    QFile file(workbook);
    return file.open(QIODevice::ReadOnly)
        && file.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

qint64 sizeOf(const QString &workbook, const QString &member)
{
    const std::shared_ptr<const XlsWorkbook> book = storeOf(workbook);
    const auto picture = book ? pictureOf(*book, member) : std::nullopt;
    if (!picture)
        return -1;
    return picture->size + (picture->dib ? 14 : 0);
}

std::unique_ptr<QIODevice> open(const QString &workbook, const QString &member)
{
    const std::shared_ptr<const XlsWorkbook> book = storeOf(workbook);
    const auto picture = book ? pictureOf(*book, member) : std::nullopt;
    if (!picture || picture->size > WorkbookLimits::PictureBytes)
        return nullptr;
    const QByteArrayView bytes = QByteArrayView(book->drawingGroup).sliced(picture->offset, picture->size);
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(picture->dib ? bitmapHeader(bytes) + bytes.toByteArray() : bytes.toByteArray());
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

} // namespace XlsPictures
