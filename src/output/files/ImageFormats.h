#pragma once

#include "pictures/ImageCodec.h"

#include <QString>
#include <QStringList>

#include <span>

// One format that pages are written in as image files.
struct ImageFormat {
    int number;                   // as the settings hold it (PrintSettings::imageFormat)
    ImageCodec::PictureType type; // the codec's writer
    // The file extension without its dot, and the format's name where job files and the batch
    // command's --format write it.
    const char *name;
    // Another name --format takes for it (the other extension people use), or null; job files
    // take the name alone.
    const char *alias;
    const char16_t *label; // its choice in the settings window

    QString extension() const { return QLatin1Char('.') + QLatin1String(name); }
    QString labelText() const { return QString::fromUtf16(label); }
};

// The image formats, 1 BMP, 2 JPEG, 3 GIF, 4 TIFF, 5 PNG: every place that turns the settings'
// number into a codec, a file name, a word of a job file or of the batch command, or a choice of
// the settings window reads it here. The numbers span the setting's range in the settings table.
namespace ImageFormats {

// Gives them in the order of their numbers.
std::span<const ImageFormat> all();
// Gives the format of a number; any other number (0, in a record never confirmed) is JPEG, as the
// settings window shows and keeps it.
const ImageFormat &of(int number);
// Finds the format of a name ("jpg"), also of an alias ("jpeg") where `aliases` says so; letter
// case counts. Null for none.
const ImageFormat *named(const QString &name, bool aliases = false);
// Gives the names in the order of the numbers: "bmp" … "png".
QStringList names();
// Gives the settings window's choices in the order of the numbers: "bmp格式" … "png格式".
QStringList labels();

} // namespace ImageFormats
