#pragma once

#include <QByteArray>

class QIODevice;

// Reads the ICC profile of a TIFF's first picture (its tag 34675) with libtiff from the device's
// start; empty when it has none. Qt's TIFF reader keeps a profile only when Qt's colour spaces can
// read it, which is not so for every profile a file may carry.
namespace TiffProfile {
QByteArray read(QIODevice &device);
}
