/*
 * Opens a TIFF with libtiff through callbacks over a QIODevice, copies the first directory's
 * fields into a Directory, and chooses one of two paths from it. A picture of four inks is read
 * into a four-byte-a-pixel image, averaged down, converted to sRGB row by row and then turned;
 * averaging comes before conversion so that fewer pixels go through the profile. Anything else,
 * including a device libtiff can't open, goes to Qt's reader, and the directory's profile and
 * greyness are put on its result. The device stays the caller's throughout: closing the libtiff
 * handle doesn't close it.
 */
#include "pictures/TiffDecoder.h"

#include "pictures/ColourProfile.h"
#include "pictures/Exif.h"
#include "pictures/QtDecoder.h"

#include <QIODevice>

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Decoding::Outcome;

QIODevice *deviceOf(thandle_t handle)
{
    return static_cast<QIODevice *>(handle);
}

tsize_t readBytes(thandle_t handle, tdata_t data, tsize_t size)
{
    // QIODevice gives -1 on failure, which is also what libtiff expects, so the result passes
    // through unchanged.
    return tsize_t(deviceOf(handle)->read(static_cast<char *>(data), qint64(size)));
}

tsize_t writeBytes(thandle_t, tdata_t, tsize_t)
{
    return -1;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence)
{
    QIODevice *device = deviceOf(handle);
    // toff_t is unsigned, so a backward offset of -8 arrives as a huge number; the cast to qint64
    // makes it -8 again before the position or size is added.
    qint64 to = qint64(offset);
    if (whence == SEEK_CUR)
        to += device->pos();
    else if (whence == SEEK_END)
        to += device->size();
    return to >= 0 && device->seek(to) ? toff_t(to) : toff_t(-1);
}

int closeNothing(thandle_t)
{
    // TIFFClose ends up here; the device must stay open because Qt's reader may use it next.
    return 0;
}

toff_t sizeOf(thandle_t handle)
{
    return toff_t(deviceOf(handle)->size());
}

int mapNothing(thandle_t, tdata_t *, toff_t *)
{
    // Zero tells libtiff that there is no mapping, so it falls back on readBytes.
    return 0;
}

void unmapNothing(thandle_t, tdata_t, toff_t) {}

struct Close {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, Close>;

// Opens the device's first directory with libtiff; "m": no memory mapping, the device need be no
// file. No strip is read yet.
Tiff open(QIODevice &device)
{
    // Must come before the open, which can itself report errors.
    TiffDecoder::quiet();
    if (!device.seek(0))
        return nullptr;
    return Tiff(TIFFClientOpen("picture", "rm", &device, readBytes, writeBytes, seekTo, closeNothing, sizeOf,
                               mapNothing, unmapNothing));
}

// What the first directory says of its picture.
struct Directory {
    // Width and height before any turn; stays invalid, and so empty, when a side doesn't fit an
    // int.
    QSize stored;
    uint16_t photometric = 0;
    uint16_t samples = 1; // a pixel's, extra samples (transparency) included
    uint16_t extra = 0;
    uint16_t bits = 1;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t inkSet = INKSET_CMYK;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    QByteArray icc;
    int dotsPerMeterX = 0, dotsPerMeterY = 0;

    bool inks() const
    {
        // Extra samples are taken off before the count: four inks with one transparency sample
        // give 5 - 1 = 4 and pass. Other ink sets and depths are left to Qt's reader.
        return photometric == PHOTOMETRIC_SEPARATED && inkSet == INKSET_CMYK && samples >= 4
            && samples - extra == 4 && (bits == 8 || bits == 16);
    }
    bool grey() const
    {
        return (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)
            && samples - extra == 1;
    }
};

// 300 dots an inch give 300 / 0.0254 = 11811 a metre; 118 a centimetre give 11800. Without an
// absolute unit the result is 0.
int dotsPerMeter(float resolution, uint16_t unit)
{
    if (unit == RESUNIT_INCH)
        return qRound(resolution / 0.0254);
    if (unit == RESUNIT_CENTIMETER)
        return qRound(resolution * 100);
    return 0;
}

Directory directoryOf(TIFF *tiff)
{
    Directory d;
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (width <= 0x7FFFFFFFu && height <= 0x7FFFFFFFu)
        d.stored = QSize(int(width), int(height));
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &d.photometric);
    // The Defaulted calls fill in the TIFF standard's value when a tag is absent; the plain ones
    // leave the variable as it was initialised.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &d.samples);
    uint16_t *types = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &d.extra, &types);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &d.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &d.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &d.inkSet);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &d.orientation);
    uint32_t count = 0;
    // libtiff owns this memory until the handle is closed. The QByteArray made from it is a deep
    // copy, since read() uses the profile after closing.
    void *data = nullptr;
    // libtiff has read the tag within the file already, so its length is bounded by the file's.
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &count, &data) && data && count > 0)
        d.icc = QByteArray(static_cast<const char *>(data), qsizetype(count));
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Both resolutions must be present, or both densities stay 0.
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y)) {
        d.dotsPerMeterX = dotsPerMeter(x, unit);
        d.dotsPerMeterY = dotsPerMeter(y, unit);
    }
    return d;
}

// Puts `count` pixels of inks, `step` samples apart from `from`, into four bytes a pixel from ink
// `first` on: 8 bits, inverted (255 is no ink), as CmykRows takes them.
void placeInks(const uchar *from, int count, int step, int bits, int first, int inks, uchar *to)
{
    // Dividing by 257 maps 16 bits onto 8 with rounding: 65535 gives 255, stored as 0 (full ink),
    // and 32768 gives 128, stored as 127. libtiff hands over 16-bit samples in the machine's byte
    // order, so they can be read as uint16_t.
    for (int x = 0; x < count; ++x) {
        for (int c = 0; c < inks; ++c) {
            // Counted in samples, not bytes: with five samples a pixel, ink 3 of pixel 2 is at 2 *
            // 5 + 3 = 13.
            const qsizetype at = qsizetype(x) * step + c;
            const int value = bits == 8 ? from[at]
                                        : (reinterpret_cast<const uint16_t *>(from)[at] + 128) / 257;
            to[qsizetype(x) * 4 + first + c] = uchar(255 - value);
        }
    }
}

// Reads the inks of the whole picture into `inks` (four bytes a pixel, of the stored size), from
// strips or tiles, the samples of a pixel together or in planes of their own.
Outcome readInks(TIFF *tiff, const Directory &d, QImage &inks, const Decoding::Limits &limits)
{
    const int width = d.stored.width(), height = d.stored.height();
    const bool planes = d.planar == PLANARCONFIG_SEPARATE;
    const int step = planes ? 1 : d.samples;
    std::vector<uchar> buffer;
    // Separate planes take four passes, each filling one byte of every pixel; planes after the
    // fourth are extra samples and aren't read. Interleaved samples take one pass that places all
    // four inks.
    for (int plane = 0; plane < (planes ? 4 : 1); ++plane) {
        const int first = planes ? plane : 0, count = planes ? 1 : 4;
        if (TIFFIsTiled(tiff)) {
            uint32_t across = 0, down = 0;
            TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &across);
            TIFFGetField(tiff, TIFFTAG_TILELENGTH, &down);
            // A zero side would keep the loops below from advancing; the upper bound keeps the
            // casts to int and the loop sums in range.
            if (across == 0 || down == 0 || across > 65536 || down > 65536)
                return Outcome::Damaged;
            // The tile has its own check because its buffer depends on the tile's size: a tiny
            // picture may declare huge tiles.
            if (!Decoding::withinLimits(QSize(int(across), int(down)), limits))
                return Outcome::TooLarge;
            buffer.resize(size_t(TIFFTileSize(tiff)));
            const size_t row = size_t(across) * size_t(step) * (d.bits / 8);
            // placeInks does no bounds checks, so the buffer must hold every row it will walk.
            // Tiles of 256 × 256 with four 16-bit inks need 2048 bytes a row, 524288 in all.
            if (buffer.size() < row * down)
                return Outcome::Damaged;
            for (uint32_t y = 0; y < uint32_t(height); y += down) {
                for (uint32_t x = 0; x < uint32_t(width); x += across) {
                    if (TIFFReadTile(tiff, buffer.data(), x, y, 0, uint16_t(plane)) < 0)
                        return Outcome::Damaged;
                    // Tiles at the edges are stored full size with padding. At width 1000 the
                    // 256-wide tile starting at 768 gives only 232 columns.
                    const int columns = int(std::min<uint32_t>(across, uint32_t(width) - x));
                    for (uint32_t j = 0; j < down && y + j < uint32_t(height); ++j)
                        placeInks(buffer.data() + j * row, columns, step, d.bits, first, count,
                                  inks.scanLine(int(y + j)) + qsizetype(x) * 4);
                }
            }
        } else {
            buffer.resize(size_t(TIFFScanlineSize(tiff)));
            if (buffer.size() < size_t(width) * size_t(step) * (d.bits / 8))
                return Outcome::Damaged;
            // Rows are taken from top to bottom, as many compression schemes can't be read out of
            // order.
            for (int y = 0; y < height; ++y) {
                if (TIFFReadScanline(tiff, buffer.data(), uint32_t(y), uint16_t(plane)) < 0)
                    return Outcome::Damaged;
                placeInks(buffer.data(), width, step, d.bits, first, count, inks.scanLine(y));
            }
        }
    }
    return Outcome::Decoded;
}

// Gives the inks averaged over blocks of `factor` × `factor` pixels (fewer at the right and bottom
// edges), each ink alone: a photo drawn on a card needs a fraction of its pixels, and converting
// inks through their profile costs more than averaging them.
QImage reducedInks(const QImage &inks, int factor)
{
    if (factor <= 1)
        return inks;
    // Rounded up so that the remainder gets a block: 1000 pixels by 3 give 334 blocks, the last
    // one pixel wide.
    const int across = (inks.width() + factor - 1) / factor, down = (inks.height() + factor - 1) / factor;
    QImage result(across, down, QImage::Format_RGB32);
    if (result.isNull())
        return result;
    std::vector<quint32> sums(size_t(across) * 4);
    for (int j = 0; j < down; ++j) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int top = j * factor, bottom = std::min(inks.height(), top + factor);
        for (int y = top; y < bottom; ++y) {
            const uchar *row = inks.constScanLine(y);
            for (int x = 0; x < inks.width(); ++x)
                for (int c = 0; c < 4; ++c)
                    sums[size_t(x / factor) * 4 + size_t(c)] += row[qsizetype(x) * 4 + c];
        }
        uchar *out = result.scanLine(j);
        for (int i = 0; i < across; ++i) {
            // Counts the pixels really in the block, so that partial blocks at the edges aren't
            // darkened or lightened by missing ones.
            const quint32 n = quint32(std::min(inks.width(), (i + 1) * factor) - i * factor)
                * quint32(bottom - top);
            // Adding n / 2 rounds to the nearest: a sum of 1004 over 9 pixels gives 112, where
            // plain division gives 111.
            for (int c = 0; c < 4; ++c)
                out[qsizetype(i) * 4 + c] = uchar((sums[size_t(i) * 4 + size_t(c)] + n / 2) / n);
        }
    }
    return result;
}

// Decodes a picture of inks and converts it to sRGB through its profile, after it is averaged down
// to no less than the size asked for; for a verdict, only the inks are read.
Decoding::Reading readCmyk(TIFF *tiff, const Directory &d, const Decoding::Request &request)
{
    Decoding::Reading reading;
    if (d.stored.isEmpty())
        return reading;
    // Checked before the image is allocated, as the size comes from the file.
    if (!Decoding::withinLimits(d.stored, request.limits)) {
        reading.outcome = Outcome::TooLarge;
        return reading;
    }
    QImage image(d.stored, QImage::Format_RGB32); // four inks a pixel until converted
    if (image.isNull()) {
        reading.outcome = Outcome::TooLarge;
        return reading;
    }
    reading.outcome = readInks(tiff, d, image, request.limits);
    if (reading.outcome != Outcome::Decoded || request.verdictOnly)
        return reading;
    const Exif::Turn turn = Exif::turnOfOrientation(d.orientation);
    if (!request.shownSize.isEmpty()) {
        // The size asked for is that of the turned picture, while the inks still lie as stored, so
        // a quarter turn swaps its sides.
        const QSize atLeast = Exif::turnsQuarter(turn) ? request.shownSize.transposed() : request.shownSize;
        // The smaller ratio wins, so neither side falls below the request: 6000 × 4000 for 600 ×
        // 500 gives min(10, 8) = 8, hence 750 × 500. A picture smaller than the request keeps
        // factor 1.
        image = reducedInks(image,
                            std::max(1,
                                     std::min(image.width() / atLeast.width(),
                                              image.height() / atLeast.height())));
        if (image.isNull()) {
            reading.outcome = Outcome::TooLarge;
            return reading;
        }
    }
    const ColourProfile::CmykRows rows(d.icc);
    std::vector<uchar> inks(size_t(image.width()) * 4);
    for (int y = 0; y < image.height(); ++y) {
        // The converted row overwrites the inks in the same scan line, so they are copied out
        // first.
        std::memcpy(inks.data(), image.constScanLine(y), inks.size());
        rows.convert(inks.data(), image.scanLine(y), image.width());
    }
    image.setDotsPerMeterX(d.dotsPerMeterX);
    image.setDotsPerMeterY(d.dotsPerMeterY);
    reading.image = Decoding::finished(Exif::turned(image, turn), request);
    return reading;
}

} // namespace

void TiffDecoder::quiet()
{
    // A static local is initialised once, even with several threads, so later calls leave the
    // handlers alone.
    static const bool once = [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        return true;
    }();
    Q_UNUSED(once);
}

Decoding::Reading TiffDecoder::read(QIODevice &device, const Decoding::Request &request)
{
    // Declared outside the block because its profile and greyness are needed after the handle is
    // closed, which happens before Qt's reader gets the device.
    Directory directory;
    if (const Tiff tiff = open(device)) {
        directory = directoryOf(tiff.get());
        if (directory.inks())
            return readCmyk(tiff.get(), directory, request);
    }
    Decoding::Reading reading = QtDecoder::read(device, request);
    // Replaces whatever profile the reading held, even when the directory has none.
    reading.colour.icc = directory.icc;
    reading.colour.grey = directory.grey();
    return reading;
}
