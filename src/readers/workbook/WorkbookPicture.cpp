/*
 * Turns a path that runs through a workbook into the workbook and a picture inside it, then tells
 * whether that picture exists, gives its size or opens it. A caller passes the Location from split
 * to holds, sizeOf or open. Those three choose the container by the file's first eight bytes, not
 * its suffix: a compound file goes to XlsPictures, anything else is tried as a zip archive. No
 * state is kept here between calls.
 */
#include "readers/workbook/WorkbookPicture.h"

#include "readers/workbook/WorkbookLimits.h"
#include "readers/workbook/XlsPictures.h"
#include "readers/workbook/ZipMember.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace WorkbookPicture {

QString path(const QString &workbook, const QString &member)
{
    return workbook + QLatin1Char('/') + member;
}

bool isPlainMemberName(const QString &member)
{
    if (member.isEmpty() || member.contains(QLatin1Char('\\')))
        return false;
    // The split keeps empty parts, so "/a", "a/" and "a//b" are all refused.
    for (const QString &part : member.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

// For "/a/b.xlsx/xl/i.png" it tests "/a", a folder, then "/a/b.xlsx", a regular file, and gives
// the member "xl/i.png". The search starts at index 1, so a leading slash never yields an empty
// part.
std::optional<Location> split(const QString &path)
{
    // Each leading part is tried in turn, shortest first: the first that is a regular file is the
    // workbook. A path that is itself a regular file, or leads through folders only, names none.
    for (qsizetype slash = path.indexOf(QLatin1Char('/'), 1); slash > 0;
         slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
        struct stat status {};
        if (::stat(QFile::encodeName(path.left(slash)).constData(), &status) != 0)
            return std::nullopt;
        if (S_ISREG(status.st_mode)) {
            // Slashes side by side are one, inside the workbook as on the way to it.
            const QString member =
                path.mid(slash + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
            // The member is empty when only slashes follow the workbook, and that is refused here
            // too.
            if (!isPlainMemberName(member))
                return std::nullopt;
            return Location{path.left(slash), member};
        }
        if (!S_ISDIR(status.st_mode))
            return std::nullopt;
    }
    return std::nullopt;
}

bool holds(const Location &location)
{
    if (XlsPictures::isCompoundFile(location.workbook))
        return XlsPictures::sizeOf(location.workbook, location.member) >= 0;
    QString fault;
    const std::shared_ptr<ZipArchive> archive = ZipArchive::open(location.workbook, &fault);
    return archive && archive->entry(location.member).has_value();
}

qint64 sizeOf(const Location &location)
{
    if (XlsPictures::isCompoundFile(location.workbook))
        return XlsPictures::sizeOf(location.workbook, location.member);
    QString fault;
    const std::shared_ptr<ZipArchive> archive = ZipArchive::open(location.workbook, &fault);
    const auto entry = archive ? archive->entry(location.member) : std::nullopt;
    return entry ? entry->size : -1;
}

Opened open(const Location &location)
{
    Opened opened;
    if (XlsPictures::isCompoundFile(location.workbook)) {
        opened.size = XlsPictures::sizeOf(location.workbook, location.member);
        opened.missing = opened.size < 0;
        opened.modified = QFileInfo(location.workbook).lastModified();
        // A picture over PictureBytes gets a null device while missing stays false and size is
        // set, so callers must check the device itself.
        if (!opened.missing)
            opened.device = XlsPictures::open(location.workbook, location.member);
        return opened;
    }
    QString fault;
    std::shared_ptr<ZipArchive> archive = ZipArchive::open(location.workbook, &fault);
    if (!archive) {
        opened.missing = true;
        return opened;
    }
    const std::optional<ZipArchive::Entry> entry = archive->entry(location.member);
    if (!entry) {
        opened.missing = true;
        return opened;
    }
    opened.size = entry->size;
    opened.modified = QFileInfo(location.workbook).lastModified();
    // The archive is given up here, so anything needed from it must be read before.
    opened.device = ZipMember::open(std::move(archive), location.member, WorkbookLimits::PictureBytes,
                                    &fault);
    return opened;
}

} // namespace WorkbookPicture
