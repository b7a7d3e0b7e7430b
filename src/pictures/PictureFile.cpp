/*
 * Turns a path into an open device or a stamp of size and time. Both functions try the file system
 * first and a workbook's pictures second, so a path to a regular file is never split.
 */
#include "pictures/PictureFile.h"

#include "readers/workbook/WorkbookPicture.h"

#include <QFile>
#include <QFileInfo>

namespace PictureFile {

Opened open(const QString &path)
{
    Opened opened;
    if (path.isEmpty())
        return opened;
    const QFileInfo info(path); // follows links, so a link to a photo still reads
    if (info.isFile()) {
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly))
            return opened;
        opened.size = file->size();
        opened.modified = info.lastModified();
        opened.device = std::move(file);
        return opened;
    }
    if (const auto location = WorkbookPicture::split(path)) {
        WorkbookPicture::Opened member = WorkbookPicture::open(*location);
        opened.size = member.size;
        opened.modified = member.modified;
        opened.device = std::move(member.device);
    }
    return opened;
}

Stamp stamp(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return {info.size(), info.lastModified()};
    // A folder or a device ends here with a size of -1, before the path is split.
    if (info.exists())
        return {};
    const auto location = WorkbookPicture::split(path);
    if (!location)
        return {};
    const qint64 size = WorkbookPicture::sizeOf(*location);
    // The time is the workbook's, so saving the workbook changes the stamp of each picture in it.
    return size < 0 ? Stamp{} : Stamp{size, QFileInfo(location->workbook).lastModified()};
}

} // namespace PictureFile
