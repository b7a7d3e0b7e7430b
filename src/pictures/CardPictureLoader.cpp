/*
 * Decides how many pixels a card's picture needs and decodes it at that size. A size rule based on
 * file size, level and cell gives the picture's nominal size. loadCardPicture decodes at that size
 * at once, while CardPictureSource decodes ahead on the global thread pool and hands pictures out
 * by card number. Its loads work from a path and a context alone and return their result with
 * flags, so the counts of missing and unreadable pictures change only in the thread that asks for
 * pictures.
 */
#include "CardPictureLoader.h"

#include "ImageCodec.h"
#include "compose/CardDrawing.h"
#include "core/Precision.h"
#include "core/PrintSettings.h"

#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace CardPictureLoader {

QSize shrunkSize(QSize picture, qint64 fileSize, bool isBmp, int level, int cellWidth,
                 int cellHeight)
{
    if (level <= 0 || level > 5)
        return picture;
    const float q = float(double(fileSize) / 51200.0 / level);
    // Only files of about 1.1 × 50 KB × level or more are shrunk: at level 2, from 112640 bytes.
    if (double(q) - 1.1 < -Tolerance || isBmp)
        return picture;
    if (cellWidth <= 0 || cellHeight <= 0) // a cell of no size: nothing to cover
        return picture;

    const int w = picture.width();
    const int h = picture.height();
    // The smaller of the two ratios counts, so that the shrunk picture still covers the cell both
    // ways.
    float r = float(double(w) / cellWidth);
    if (double(r) - double(h) / cellHeight > Tolerance)
        r = float(double(h) / cellHeight);
    // The limit is 2 cells for levels 1 to 3 and 3 for levels 4 and 5; the target k is 2 up to
    // level 4 and 3 at level 5. At level 2, 4000×3000 in a 400×400 cell gives r = 7.5 and so
    // 1066×800.
    if (double(r) - (level / 4 + 2) > Tolerance) {
        const int k = level / 5 + 2;
        return QSize(std::max(1, truncToInt(k * double(w) / r)),
                     std::max(1, truncToInt(k * double(h) / r)));
    }
    return picture;
}

std::optional<QSize> ruleSize(const QString &path, int level, int cellWidth, int cellHeight)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    const auto header = ImageCodec::readHeader(path);
    if (!header || header->size.isEmpty())
        return std::nullopt;
    const bool isBmp = ImageCodec::pictureTypeOf(path) == ImageCodec::Bmp;
    return shrunkSize(header->size, info.size(), isBmp, level, cellWidth, cellHeight);
}

} // namespace CardPictureLoader

CardPicture loadCardPicture(const QString &path, int level, int cellWidth, int cellHeight)
{
    CardPicture picture;
    const auto size = CardPictureLoader::ruleSize(path, level, cellWidth, cellHeight);
    if (!size)
        return picture;
    ImageCodec codec;
    if (!codec.decodeFileScaled(path, *size))
        return picture;
    picture.image = codec.image();
    picture.size = picture.image.size();
    return picture;
}

CardPictureSource::CardPictureSource(const QStringList &paths, const PrintSettings &settings,
                                     Geometry geometry)
    : m_paths(paths)
    , m_context{geometry, settings.photoArea, settings.fitMode}
    , m_lookahead(2 * std::max(1, QThreadPool::globalInstance()->maxThreadCount()) + 2)
{
}

CardPictureSource::~CardPictureSource()
{
    // No load is left running in the pool once the source is gone.
    for (QFuture<Loaded> &future : m_pending)
        future.waitForFinished();
}

void CardPictureSource::scheduleUpTo(int card)
{
    // m_scheduled only moves forward, so a card is queued once however often it falls within the
    // lookahead.
    const int last = std::min(card, int(m_paths.size()) - 1);
    for (; m_scheduled <= last; ++m_scheduled)
        m_pending.insert(m_scheduled, QtConcurrent::run(QThreadPool::globalInstance(), &CardPictureSource::load,
                                                        m_paths.at(m_scheduled), m_context));
}

CardPicture CardPictureSource::picture(int card)
{
    if (card < 0 || card >= m_paths.size())
        return {};
    scheduleUpTo(card + m_lookahead);
    QFuture<Loaded> future = m_pending.take(card);
    // Waits if the load is still running. A card asked for again has no future left and is loaded
    // here, in the caller's thread.
    const Loaded loaded = future.isValid() ? future.result() : load(m_paths.at(card), m_context);
    m_missing += loaded.missing ? 1 : 0;
    m_unreadable += loaded.unreadable ? 1 : 0;
    return loaded.picture;
}

CardPictureSource::Loaded CardPictureSource::load(const QString &path, const Context &context)
{
    Loaded loaded;
    const QFileInfo info(path);
    // A path that exists but is no file, such as a folder, passes here and counts as unreadable
    // below.
    if (path.isEmpty() || !info.exists()) {
        loaded.missing = true;
        return loaded;
    }
    const Geometry &g = context.geometry;
    const auto size = CardPictureLoader::ruleSize(path, g.level, truncToInt(g.cellWidth),
                                                  truncToInt(g.cellHeight));
    if (!size) {
        loaded.unreadable = true;
        return loaded;
    }

    // Where the card will draw it, in the surface's units, and so how many pixels it needs.
    PrintSettings fit;
    fit.photoArea = context.photoArea;
    fit.fitMode = context.fitMode;
    const QRect drawn = pictureRect(truncToInt(size->width() / g.picturePixelsPerUnit),
                                    truncToInt(size->height() / g.picturePixelsPerUnit),
                                    CellRect{0, 0, g.cellWidth, g.cellHeight}, fit);
    // The size stays the rule's even when fewer pixels are decoded, as it is the one the drawn
    // rectangle was worked out from.
    loaded.picture.size = *size;
    if (drawn.isEmpty())
        return loaded; // a picture, drawn nowhere
    // Never more than the rule's size: 1066×800 drawn 300×225 units at 2 device pixels a unit is
    // decoded at 600×450.
    const QSize pixels(std::min(size->width(), int(std::ceil(drawn.width() * g.devicePixelsPerUnit))),
                       std::min(size->height(), int(std::ceil(drawn.height() * g.devicePixelsPerUnit))));
    ImageCodec codec;
    if (!codec.decodeFileScaled(path, pixels)) {
        // Clears the size set above, so a failed picture comes back wholly empty.
        loaded.picture = {};
        loaded.unreadable = true;
        return loaded;
    }
    loaded.picture.image = codec.image();
    return loaded;
}
