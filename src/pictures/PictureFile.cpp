#include "PictureFile.h"

#include "sources/WorkbookPicture.h"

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
    if (const auto parts = WorkbookPicture::split(path)) {
        WorkbookPicture::Opened member = WorkbookPicture::open(*parts);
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
    if (info.exists())
        return {};
    const auto parts = WorkbookPicture::split(path);
    if (!parts)
        return {};
    const qint64 size = WorkbookPicture::sizeOf(*parts);
    return size < 0 ? Stamp{} : Stamp{size, QFileInfo(parts->workbook).lastModified()};
}

} // namespace PictureFile
