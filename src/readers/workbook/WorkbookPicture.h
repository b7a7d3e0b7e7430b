#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>

// A picture inside a workbook (.xlsx, .ods) is named by a path: the workbook's own path, then the
// picture's place inside its zip container, as if the workbook were a folder:
//
//     照片/名单.xlsx/xl/media/image3.jpeg
//
// A .xls workbook, a compound file, keeps its pictures in its drawing group's store, and its
// members are named by their entry in it (XlsPictures): 照片/名单.xls/pictures/3.jpeg.
//
// No file can be at such a path (a regular file is on its way), so it never names anything else,
// and it follows every rule a path follows: a job file keeps it relative to its folder, and it
// moves with the workbook. The picture is read from inside the workbook each time, unpacked as it
// is read; nothing is written beside the workbook.
namespace WorkbookPicture {

// Gives the path of a member of a workbook, from the member's name as the container holds it.
QString path(const QString &workbook, const QString &member);

// Tells whether a member's name can stand in such a path unchanged: no empty, "." or ".." components, no
// back-slashes, nothing before its first "/".
bool isPlainMemberName(const QString &member);

struct Location {
    QString workbook;
    QString member;
};
// Splits a path into the workbook and the member it names: the first regular file on its way (the
// path itself not being one) and the rest, slashes side by side in it read as one, as the file
// system reads them. None for a path the file system resolves, or that meets no regular file on
// its way.
std::optional<Location> split(const QString &path);

struct Opened {
    std::unique_ptr<QIODevice> device; // open for reading; null when it cannot be read
    qint64 size = -1;
    QDateTime modified;   // the workbook's
    bool missing = false; // the workbook holds no such member (or is not a workbook)
};
// Tells whether the workbook holds the member, without reading it.
bool holds(const Location &location);
// Gives the member's unpacked size, -1 when it is not there, without reading it.
qint64 sizeOf(const Location &location);

// Opens the member for reading, no larger than a picture may be.
Opened open(const Location &location);

} // namespace WorkbookPicture
