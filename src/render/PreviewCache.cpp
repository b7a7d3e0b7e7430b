#include "render/PreviewCache.h"

#include "pictures/ImageCodec.h"
#include "pictures/PictureFile.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

PreviewCache::Stamp PreviewCache::stampOf(const QString &path)
{
    const PictureFile::Stamp file = PictureFile::stamp(path);
    if (file.size < 0)
        return {};
    return {file.modified, file.size};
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
        if (entry->picture.width() < size.width() || entry->picture.height() < size.height())
            return {};
        entry->lastUse = ++m_clock;
        picture = entry->picture;
    }
    if (picture.size() == size)
        return picture;
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void PreviewCache::keep(const QString &path, const QImage &picture, const Stamp &stamp)
{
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
    while (m_bytes > m_maxBytes)
        dropOldest();
}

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

void PreviewCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_bytes = 0;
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
    const PreviewCache::Stamp stamp = PreviewCache::stampOf(path);
    const auto header = ImageCodec::readHeader(path);
    if (!header || header->size.isEmpty())
        return {};
    // The picture is read at least twice the size asked for in both directions, in its own
    // proportions: a camera's thumbnail when it is that large, else the photo as its decoder
    // reduces it (a JPEG by eighths, so an eighth of it at least, for the same cost). A change of
    // margins, rows, fit or orientation is then served without reading the file again.
    const QSize whole = header->size;
    const auto covering = [&](double factor) {
        const double cover = std::min(1.0,
                                      std::max({factor * size.width() / whole.width(),
                                                factor * size.height() / whole.height()}));
        return QSize(std::max(1, int(std::ceil(whole.width() * cover))),
                     std::max(1, int(std::ceil(whole.height() * cover))));
    };
    if (!codec.decodeFileAtLeast(path, covering(2.0), true))
        return {};
    QImage picture = codec.image();
    // Formats read whole are kept no larger than an eighth of the picture or twice the size.
    const QSize largest = covering(2.0).expandedTo(QSize(whole.width() / 8, whole.height() / 8));
    if (picture.width() > largest.width() && picture.height() > largest.height())
        picture = picture.scaled(largest, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    cache->keep(path, picture, stamp);
    return picture.size() == size ? picture
                                  : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
