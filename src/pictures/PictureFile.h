#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <memory>

// Where the bytes of a picture path come from, for every reader of pictures alike (the check before
// printing, the runs, the previews, the viewer): a regular file, or a picture inside a workbook
// (readers/workbook/WorkbookPicture). Nothing else is opened: a FIFO would block, a device might
// never end.
namespace PictureFile {

struct Opened {
    std::unique_ptr<QIODevice> device; // open for reading; null when there is nothing to read
    qint64 size = -1;
    QDateTime modified;
};
Opened open(const QString &path);

// Size and time of change without reading anything; a size of -1 when the path gives no picture
// file.
struct Stamp {
    qint64 size = -1;
    QDateTime modified;
};
Stamp stamp(const QString &path);

} // namespace PictureFile
