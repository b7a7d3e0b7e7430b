#include "pictures/PictureInspector.h"

#include "pictures/ImageCodec.h"
#include "pictures/PictureFile.h"
#include "readers/workbook/WorkbookPicture.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>

PictureInspector::Place PictureInspector::locate(const QString &path)
{
    if (path.isEmpty())
        return Place::Missing;
    // stat follows links, as opening does; its error tells a folder that may not be entered
    // (EACCES) from nothing being there, which QFileInfo does not.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == EACCES)
            return Place::NoAccess;
        // A regular file on the way: a picture inside a workbook, or nothing.
        const auto location = errno == ENOTDIR ? WorkbookPicture::split(path) : std::nullopt;
        return location && WorkbookPicture::holds(*location) ? Place::File : Place::Missing;
    }
    return S_ISREG(status.st_mode) ? Place::File : Place::NotAFile;
}

PictureInspector::Verdict PictureInspector::inspect(const QString &path, QSize size)
{
    switch (locate(path)) {
    case Place::Missing:
        return Verdict::Missing;
    case Place::NotAFile:
        return Verdict::NotAFile;
    case Place::NoAccess:
        return Verdict::NoAccess;
    case Place::File:
        break;
    }
    const PictureFile::Opened file = PictureFile::open(path);
    if (!file.device)
        return Verdict::Unreadable;
    switch (ImageCodec::verify(*file.device, size)) {
    case ImageCodec::Outcome::Decoded:
        return Verdict::Decodes;
    case ImageCodec::Outcome::NotAPicture:
        return Verdict::NotAPicture;
    case ImageCodec::Outcome::Damaged:
        return Verdict::Damaged;
    case ImageCodec::Outcome::TooLarge:
        return Verdict::TooLarge;
    case ImageCodec::Outcome::Unsupported:
        return Verdict::Unsupported;
    }
    return Verdict::Damaged;
}
