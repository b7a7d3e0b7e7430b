#pragma once

#include "common/HeifFiles.h"
#include "common/ProblemPictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QSize>

#include <jpeglib.h>

#include <cstdio>
#include <cstring>
#include <functional>

// Picture files written byte by byte, for the pixel formats and header variants that Qt's own
// writers never produce: PNG of every bit depth and colour type, BMP of 1 to 24 bits stored
// either way up, CMYK JPEG, progressive JPEG with repeated scans.
namespace PictureFiles {

inline quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char c : data) {
        crc ^= uchar(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);
    out << quint32(data.size());
    const QByteArray body = QByteArray(type, 4) + data;
    out.writeRawData(body.constData(), int(body.size()));
    out << crc32(body);
    return chunk;
}

// The samples of one pixel: a palette index, a grey value, grey and alpha, or red, green, blue,
// each at the PNG's bit depth.
using Samples = std::function<QList<int>(int x, int y)>;

// colourType: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA.
inline QByteArray png(QSize size, int bitDepth, int colourType, const Samples &samples,
                      const QList<QRgb> &palette = {})
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << quint32(size.width()) << quint32(size.height()) << quint8(bitDepth) << quint8(colourType)
        << quint8(0) << quint8(0) << quint8(0);

    QByteArray raw;
    for (int y = 0; y < size.height(); ++y) {
        raw.append('\0'); // no filter
        int bits = 0, pending = 0;
        for (int x = 0; x < size.width(); ++x) {
            for (const int sample : samples(x, y)) {
                if (bitDepth == 16) {
                    raw.append(char(sample >> 8));
                    raw.append(char(sample & 0xFF));
                    continue;
                }
                pending = (pending << bitDepth) | sample;
                bits += bitDepth;
                if (bits == 8) {
                    raw.append(char(pending));
                    bits = pending = 0;
                }
            }
        }
        if (bits > 0)
            raw.append(char(pending << (8 - bits)));
    }

    QByteArray bytes = QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header);
    if (!palette.isEmpty()) {
        QByteArray entries;
        for (const QRgb colour : palette)
            entries += QByteArray(1, char(qRed(colour))) + char(qGreen(colour)) + char(qBlue(colour));
        bytes += pngChunk("PLTE", entries);
    }
    // qCompress gives a zlib stream after four bytes of length.
    return bytes + pngChunk("IDAT", qCompress(raw, 9).mid(4)) + pngChunk("IEND", {});
}

// A BMP of 1, 4 or 8 bits with a palette (`index` gives each pixel's entry), or of 24 bits
// (`colour` gives it). A top-down BMP says so with a negative height.
inline QByteArray bmp(QSize size, int bitsPerPixel, bool topDown, const QList<QRgb> &palette,
                      const std::function<int(int x, int y)> &index,
                      const std::function<QRgb(int x, int y)> &colour = {})
{
    const int stride = (size.width() * bitsPerPixel + 31) / 32 * 4;
    const int paletteBytes = int(palette.size()) * 4;
    const quint32 offset = 14 + 40 + quint32(paletteBytes);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(offset + quint32(stride * size.height())) << quint16(0) << quint16(0) << offset;
    out << quint32(40) << qint32(size.width()) << qint32(topDown ? -size.height() : size.height())
        << quint16(1) << quint16(bitsPerPixel) << quint32(0) << quint32(stride * size.height())
        << qint32(2835) << qint32(2835) << quint32(palette.size()) << quint32(0);
    for (const QRgb entry : palette)
        out << quint8(qBlue(entry)) << quint8(qGreen(entry)) << quint8(qRed(entry)) << quint8(0);
    for (int row = 0; row < size.height(); ++row) {
        const int y = topDown ? row : size.height() - 1 - row;
        QByteArray line(stride, '\0');
        for (int x = 0; x < size.width(); ++x) {
            if (bitsPerPixel == 24) {
                const QRgb c = colour(x, y);
                line[x * 3] = char(qBlue(c));
                line[x * 3 + 1] = char(qGreen(c));
                line[x * 3 + 2] = char(qRed(c));
                continue;
            }
            const int bit = x * bitsPerPixel;
            line[bit / 8] = char(uchar(line[bit / 8]) | (index(x, y) << (8 - bitsPerPixel - bit % 8)));
        }
        out.writeRawData(line.constData(), stride);
    }
    return bytes;
}

// A JPEG written by libjpeg from rows of samples: `row` fills the samples of line y
// (`components` a pixel, as `inColour` has them); `icc`, when given, is embedded in APP2 markers
// as libjpeg splits it, whatever those bytes are. `stored` JCS_UNKNOWN keeps libjpeg's choice
// (YCbCr for RGB).
inline QByteArray jpegFromRows(QSize size, int components, J_COLOR_SPACE inColour, J_COLOR_SPACE stored,
                               int quality, bool fullChroma, const QByteArray &icc,
                               const std::function<void(int y, QByteArray &row)> &row)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = JDIMENSION(size.width());
    cinfo.image_height = JDIMENSION(size.height());
    cinfo.input_components = components;
    cinfo.in_color_space = inColour;
    jpeg_set_defaults(&cinfo);
    if (stored != JCS_UNKNOWN)
        jpeg_set_colorspace(&cinfo, stored);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (fullChroma)
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    if (!icc.isEmpty())
        jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET *>(icc.constData()),
                               unsigned(icc.size()));
    QByteArray samples(size.width() * components, '\0');
    while (cinfo.next_scanline < cinfo.image_height) {
        row(int(cinfo.next_scanline), samples);
        JSAMPROW line = reinterpret_cast<JSAMPROW>(samples.data());
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(length));
    free(buffer);
    return bytes;
}

// A four-ink JPEG as Adobe's programs write it: inverted inks (255 is none) and an Adobe marker;
// `ycck` has libjpeg store it as YCCK. `inks` gives cyan, magenta, yellow and black, 0 to 255.
// `icc`, when given, is embedded in APP2 markers as a CMYK profile.
inline QByteArray cmykJpeg(QSize size, bool ycck, const std::function<QList<int>(int x, int y)> &inks,
                           const QByteArray &icc = QByteArray())
{
    return jpegFromRows(size, 4, JCS_CMYK, ycck ? JCS_YCCK : JCS_CMYK, 95, false, icc,
                        [&](int y, QByteArray &row) {
                            for (int x = 0; x < size.width(); ++x) {
                                const QList<int> ink = inks(x, y);
                                for (int c = 0; c < 4; ++c)
                                    row[x * 4 + c] = char(255 - ink.at(c));
                            }
                        });
}

// An RGB JPEG (a grey one for a Grayscale8 picture) at quality 98 without chroma subsampling, so
// that flat patches keep their colour, with `icc` embedded as its profile.
inline QByteArray jpegWithProfile(const QImage &picture, const QByteArray &icc)
{
    const bool grey = picture.format() == QImage::Format_Grayscale8;
    const QImage pixels = grey ? picture : picture.convertToFormat(QImage::Format_RGB888);
    const J_COLOR_SPACE colour = grey ? JCS_GRAYSCALE : JCS_RGB;
    const int components = grey ? 1 : 3;
    return jpegFromRows(pixels.size(), components, colour, JCS_UNKNOWN, 98, true, icc,
                        [&](int y, QByteArray &row) {
                            std::memcpy(row.data(), pixels.constScanLine(y), size_t(row.size()));
                        });
}

// The JPEG with an EXIF block that names an orientation, as cameras write it: an APP1 segment
// after SOI and any JFIF segment.
inline QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    const QByteArray exif = QByteArray("Exif\0\0", 6) + HeifFiles::exifWithOrientation(orientation);
    const int length = int(exif.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += exif;
    int at = 2; // after SOI, and after the JFIF APP0 segment when there is one
    if (uchar(jpeg.at(2)) == 0xFF && uchar(jpeg.at(3)) == 0xE0)
        at = 4 + (uchar(jpeg.at(4)) << 8 | uchar(jpeg.at(5)));
    return jpeg.left(at) + segment + jpeg.mid(at);
}

// Shared with the trap table of the check before printing.
using ProblemPictures::progressiveJpeg;
using ProblemPictures::repeatedScanJpeg;
using ProblemPictures::withLastScanRepeated;

} // namespace PictureFiles
