#include "pictures/TiffProfile.h"

#include <QIODevice>

#include <tiffio.h>

namespace {

QIODevice *deviceOf(thandle_t handle)
{
    return static_cast<QIODevice *>(handle);
}

tsize_t readBytes(thandle_t handle, tdata_t data, tsize_t size)
{
    return tsize_t(deviceOf(handle)->read(static_cast<char *>(data), qint64(size)));
}

tsize_t writeBytes(thandle_t, tdata_t, tsize_t)
{
    return -1;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence)
{
    QIODevice *device = deviceOf(handle);
    qint64 to = qint64(offset);
    if (whence == SEEK_CUR)
        to += device->pos();
    else if (whence == SEEK_END)
        to += device->size();
    return to >= 0 && device->seek(to) ? toff_t(to) : toff_t(-1);
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t sizeOf(thandle_t handle)
{
    return toff_t(deviceOf(handle)->size());
}

int mapNothing(thandle_t, tdata_t *, toff_t *)
{
    return 0;
}

void unmapNothing(thandle_t, tdata_t, toff_t) {}

} // namespace

QByteArray TiffProfile::read(QIODevice &device)
{
    if (!device.seek(0))
        return QByteArray();
    // "m": no memory mapping, the device need be no file. The first directory is read, no strip.
    TIFF *tiff = TIFFClientOpen("picture", "rm", &device, readBytes, writeBytes, seekTo, closeNothing, sizeOf,
                                mapNothing, unmapNothing);
    if (!tiff)
        return QByteArray();
    QByteArray profile;
    uint32_t count = 0;
    void *data = nullptr;
    // libtiff has read the tag within the file already, so its length is bounded by the file's.
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &count, &data) && data && count > 0)
        profile = QByteArray(static_cast<const char *>(data), qsizetype(count));
    TIFFClose(tiff);
    return profile;
}
