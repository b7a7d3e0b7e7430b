#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The pictures a list may name, each with the trap it holds, made in a folder: what checking the
// list before printing must say of each ("" when it prints whole).
namespace ProblemPictures {

struct Row {
    QString path;
    QString reason;
};

inline QByteArray jpegBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// A BMP header claiming 16000 × 16000 pixels of 24 bits, 1 GB decoded, with no pixels after it.
inline QByteArray hugeBmpHeader()
{
    QByteArray bytes("BM");
    const auto le32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char(v >> (8 * i) & 0xFF));
    };
    const auto le16 = [&](quint16 v) {
        bytes.append(char(v & 0xFF));
        bytes.append(char(v >> 8));
    };
    le32(0);  // file size left out, as some writers do
    le32(0);  // reserved
    le32(54); // pixels start after the headers
    le32(40);
    le32(16000);
    le32(16000);
    le16(1);
    le16(24);
    for (int i = 0; i < 6; ++i)
        le32(0);
    return bytes;
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QList<Row> make(const QString &folder)
{
    const auto at = [&](const char *name) { return QDir(folder).filePath(QString::fromUtf8(name)); };
    const QByteArray photo = jpegBytes({400, 300});
    QList<Row> rows;
    rows.append({at("不存在.jpg"), QStringLiteral("找不到这个文件")});
    QDir().mkpath(at("一个文件夹.jpg"));
    rows.append({at("一个文件夹.jpg"), QStringLiteral("不是文件（是文件夹或设备）")});
    write(at("空文件.jpg"), QByteArray());
    rows.append({at("空文件.jpg"), QStringLiteral("不是图片")});
    write(at("文本.jpg"), "这不是图片，是一段文字。\n");
    rows.append({at("文本.jpg"), QStringLiteral("不是图片")});
    write(at("半张.jpg"), photo.left(photo.size() / 2));
    rows.append({at("半张.jpg"), QStringLiteral("图片已损坏或不完整")});
    write(at("太大.bmp"), hugeBmpHeader());
    rows.append({at("太大.bmp"), QStringLiteral("图片太大，读不进来")});
    write(at("好的.jpg"), photo);
    rows.append({at("好的.jpg"), QString()});
    // A phone's motion photo: a video after the picture's end.
    write(at("动态照片.jpg"), photo + QByteArray(100000, '\x5A'));
    rows.append({at("动态照片.jpg"), QString()});
    QImage png(200, 100, QImage::Format_RGB32);
    png.fill(Qt::red);
    png.save(at("好的.png"));
    rows.append({at("好的.png"), QString()});
    QFile whole(at("好的.png"));
    whole.open(QIODevice::ReadOnly);
    write(at("半张.png"), whole.readAll().chopped(20));
    rows.append({at("半张.png"), QStringLiteral("图片已损坏或不完整")});
    rows.append({QString(), QStringLiteral("没有写图片的位置")});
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
