#include "pictures/GifWriter.h"

#include <QIODevice>
#include <QImage>
#include <QPainter>

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

// Serves as giflib's output function: the GIF's user data is the device it writes to.
int writeToDevice(GifFileType *gif, const GifByteType *data, int length)
{
    auto *device = static_cast<QIODevice *>(gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(data), length));
}

// Error diffusion carries the error of anti-aliased text along its whole row, leaving light
// grey specks on white paper beside every caption. A pixel whose colour the palette holds
// exactly (white paper, black text) gets that colour; dithering stays where colours need mixing.
void keepExactColours(const QImage &source, QImage &indexed)
{
    // The palettes Qt makes for pictures of many colours are cubes of channel steps of 51.
    std::array<int, 216> cube;
    cube.fill(-1);
    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < table.size(); ++i) {
        const int r = qRed(table.at(i)), g = qGreen(table.at(i)), b = qBlue(table.at(i));
        if (r % 51 == 0 && g % 51 == 0 && b % 51 == 0)
            cube[size_t(r / 51 * 36 + g / 51 * 6 + b / 51)] = i;
    }
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const int r = qRed(in[x]), g = qGreen(in[x]), b = qBlue(in[x]);
            if (r % 51 == 0 && g % 51 == 0 && b % 51 == 0) {
                const int index = cube[size_t(r / 51 * 36 + g / 51 * 6 + b / 51)];
                if (index >= 0)
                    out[x] = uchar(index);
            }
        }
    }
}

} // namespace

bool GifWriter::write(QIODevice &device, const QImage &image)
{
    if (image.width() > 0xFFFF || image.height() > 0xFFFF)
        return false;

    // A picture that already has a palette (a GIF read earlier) keeps it, and its transparent
    // entry with it.
    QImage indexed;
    if (image.format() == QImage::Format_Indexed8) {
        indexed = image;
    } else {
        QImage opaque = image;
        if (image.hasAlphaChannel()) {
            // GIF has no partial transparency: lay the picture on white, as it would print.
            opaque = QImage(image.size(), QImage::Format_RGB32);
            opaque.fill(Qt::white);
            QPainter painter(&opaque);
            painter.drawImage(0, 0, image);
        }
        indexed = opaque.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
        if (!indexed.isNull())
            keepExactColours(opaque, indexed);
    }
    if (indexed.isNull())
        return false;

    // giflib wants a power-of-two palette of 2 to 256 entries.
    const QList<QRgb> table = indexed.colorTable();
    int mapSize = 2;
    while (mapSize < table.size() && mapSize < 256)
        mapSize *= 2;
    std::vector<GifColorType> colours(size_t(mapSize), GifColorType{0, 0, 0});
    int transparent = -1;
    for (int i = 0; i < table.size() && i < mapSize; ++i) {
        const QRgb rgb = table.at(i);
        colours[size_t(i)] = GifColorType{GifByteType(qRed(rgb)), GifByteType(qGreen(rgb)),
                                          GifByteType(qBlue(rgb))};
        if (transparent < 0 && qAlpha(rgb) == 0)
            transparent = i;
    }
    const std::unique_ptr<ColorMapObject, void (*)(ColorMapObject *)> map(GifMakeMapObject(mapSize,
                                                                                           colours.data()),
                                                                          GifFreeMapObject);
    if (!map)
        return false;

    int error = 0;
    GifFileType *gif = EGifOpen(&device, writeToDevice, &error);
    if (!gif)
        return false;
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map.get()) != GIF_ERROR;
    if (ok && transparent >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_ERROR;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) != GIF_ERROR;
    // EGifPutLine masks the line in place, so it gets a copy, never the picture's own memory.
    std::vector<GifPixelType> line(size_t(indexed.width()));
    for (int y = 0; ok && y < indexed.height(); ++y) {
        const uchar *row = indexed.constScanLine(y);
        std::copy(row, row + indexed.width(), line.begin());
        ok = EGifPutLine(gif, line.data(), indexed.width()) != GIF_ERROR;
    }
    if (EGifCloseFile(gif, &error) == GIF_ERROR) // frees gif in every case
        ok = false;
    return ok;
}
