/*
 * Keeps decoded pictures by path within a budget of bytes and serves previews by scaling them.
 * previewPicture asks find first; on a miss it decodes, usually larger than asked, and hands the
 * result to keep. An entry counts only while the file's time and size equal its stamp. The
 * entries, the byte total and the use clock share one mutex, which is released before any decoding
 * or scaling.
 */
#include "PreviewCache.h"

#include "ImageCodec.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <QMutexLocker>

PreviewCache::Stamp PreviewCache::stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return {info.lastModified(), info.size()};
}

QImage PreviewCache::find(const QString &path, QSize size)
{
    if (size.isEmpty())
        return {};
    const Stamp now = stampOf(path);
    QImage picture;
    {
        QMutexLocker lock(&m_mutex);
        auto entry = m_entries.find(path);
        if (entry == m_entries.end())
            return {};
        if (!(entry->stamp == now) || now.size < 0) { // changed on disk, or gone
            m_bytes -= bytesOf(entry->picture);
            m_entries.erase(entry);
            return {};
        }
        // Too small in either direction is a miss, but the entry stays until keep replaces it with
        // the larger decode.
        if (entry->picture.width() < size.width() || entry->picture.height() < size.height())
            return {};
        entry->lastUse = ++m_clock;
        // QImage shares its pixels, so this copy is cheap and outlives the entry if another thread
        // drops it.
        picture = entry->picture;
    }
    if (picture.size() == size)
        return picture;
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void PreviewCache::keep(const QString &path, const QImage &picture, const Stamp &stamp)
{
    // A picture over the whole budget would push out all the others and then itself.
    if (picture.isNull() || stamp.size < 0 || bytesOf(picture) > m_maxBytes)
        return;
    QMutexLocker lock(&m_mutex);
    auto entry = m_entries.find(path);
    if (entry != m_entries.end()) {
        if (entry->stamp == stamp && entry->picture.width() >= picture.width()
            && entry->picture.height() >= picture.height()) {
            entry->lastUse = ++m_clock;
            return; // a larger one is kept already
        }
        m_bytes -= bytesOf(entry->picture);
        m_entries.erase(entry);
    }
    m_entries.insert(path, Entry{picture, stamp, ++m_clock});
    m_bytes += bytesOf(picture);
    // The new entry has the highest lastUse and fits the budget alone, so older ones go until the
    // total fits.
    while (m_bytes > m_maxBytes)
        dropOldest();
}

// The caller must hold m_mutex: locking it again here would deadlock.
void PreviewCache::dropOldest()
{
    auto oldest = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->lastUse < oldest->lastUse)
            oldest = it;
    if (oldest == m_entries.end())
        return;
    m_bytes -= bytesOf(oldest->picture);
    m_entries.erase(oldest);
}

qint64 PreviewCache::bytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

int PreviewCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

QImage previewPicture(const QString &path, QSize size, PreviewCache *cache)
{
    if (size.isEmpty())
        return {};
    ImageCodec codec;
    if (!cache)
        return codec.decodeFileScaled(path, size, true) ? codec.image() : QImage();
    QImage kept = cache->find(path, size);
    if (!kept.isNull())
        return kept;
    // Taken before the decode: if the file changes meanwhile, the entry carries the old stamp and
    // the next find discards it.
    const PreviewCache::Stamp stamp = PreviewCache::stampOf(path);
    const auto header = ImageCodec::readHeader(path);
    if (!header || header->size.isEmpty())
        return {};
    // Twice the size asked for in both directions, in the picture's own proportions, never more
    // than the picture itself.
    const QSize own = header->size;
    // The larger ratio wins, so both sides are covered: 4000 × 3000 asked for at 300 × 100 gives
    // 0.15 and 0.067, hence 600 × 450.
    const double cover = std::min(1.0, std::max(2.0 * size.width() / own.width(),
                                                2.0 * size.height() / own.height()));
    // The outer max matters for small pictures: 100 × 80 asked for at 200 × 150 is requested at
    // 200 × 150, not at its own size.
    const QSize read(std::max(size.width(), std::min(own.width(), int(std::ceil(own.width() * cover)))),
                     std::max(size.height(), std::min(own.height(), int(std::ceil(own.height() * cover)))));
    if (!codec.decodeFileScaled(path, read, true))
        return {};
    cache->keep(path, codec.image(), stamp);
    return codec.image().size() == size
        ? codec.image()
        : codec.image().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
