#include "output/files/PageTurn.h"

#include <QTransform>

#include <algorithm>

void PageTurn::rotateRightInto(const QImage &source, QImage &target)
{
    if (source.depth() != 32) {
        target = source.transformed(QTransform().rotate(90));
        // Qt's turn keeps the resolutions where they were; a turned page has them the other way.
        target.setDotsPerMeterX(source.dotsPerMeterY());
        target.setDotsPerMeterY(source.dotsPerMeterX());
        return;
    }
    const int w = source.width();
    const int h = source.height();
    if (target.size() != QSize(h, w) || target.format() != source.format() || !target.isDetached())
        target = QImage(h, w, source.format());
    target.setDotsPerMeterX(source.dotsPerMeterY());
    target.setDotsPerMeterY(source.dotsPerMeterX());
    // Source row y becomes target column h - 1 - y. The turn goes in tiles, so that both sides
    // stay in the cache: a row of one is a column of the other.
    constexpr int Tile = 64;
    const qsizetype sourceStride = source.bytesPerLine() / 4;
    const qsizetype targetStride = target.bytesPerLine() / 4;
    const auto *in = reinterpret_cast<const quint32 *>(source.constBits());
    auto *out = reinterpret_cast<quint32 *>(target.bits());
    for (int y0 = 0; y0 < h; y0 += Tile) {
        const int y1 = std::min(h, y0 + Tile);
        for (int x0 = 0; x0 < w; x0 += Tile) {
            const int x1 = std::min(w, x0 + Tile);
            for (int y = y0; y < y1; ++y) {
                const quint32 *row = in + y * sourceStride;
                quint32 *column = out + (h - 1 - y);
                for (int x = x0; x < x1; ++x)
                    column[x * targetStride] = row[x];
            }
        }
    }
}
