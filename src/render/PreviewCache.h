#pragma once

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>

// Keeps the pictures the on-screen previews have read (the full-page preview, its large version
// and the single-card preview), so that a preview made again after a change of margins, rows or
// fit does not read its photos again. Each file is kept once, at the largest size a preview asked
// of it (so a picture kept for a larger card serves a smaller one), and only as long as the file
// is the same: its modification time and size are checked at every look-up, so a photo replaced
// on disk is read afresh. The cache is bounded in bytes, the least recently used going first.
// Printers, PDF and image files never take a picture from here: they always read the file.
//
// It is safe to use from the decoding threads and the window's thread at once.
class PreviewCache {
public:
    static constexpr qint64 DefaultBytes = qint64(64) * 1024 * 1024;

    explicit PreviewCache(qint64 maxBytes = DefaultBytes)
        : m_maxBytes(maxBytes)
    {}

    // The file as it stands now, to be handed to keep() once the picture read from it is there.
    struct Stamp {
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &path);

    // Gives the file's picture scaled to exactly `size` (as shown), from one kept at least that
    // large in both directions while the file is unchanged; a null picture otherwise.
    QImage find(const QString &path, QSize size);
    // Keeps a picture read from the file when it was as `stamp` says, unless a larger one of the
    // same file is kept already. A picture larger than the whole cache is not kept.
    void keep(const QString &path, const QImage &picture, const Stamp &stamp);

    void clear();

    qint64 bytes() const;
    qint64 maxBytes() const { return m_maxBytes; }
    int count() const;

private:
    struct Entry {
        QImage picture;
        Stamp stamp;
        quint64 lastUse = 0;
    };
    static qint64 bytesOf(const QImage &picture) { return picture.sizeInBytes(); }
    void dropOldest();

    const qint64 m_maxBytes;
    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    qint64 m_bytes = 0;
    quint64 m_clock = 0;
};

// Gives a picture for an on-screen preview at exactly `size` (as shown, after the EXIF turn): from
// the cache when one kept there is large enough, else read from the file (a camera's thumbnail
// where it will do) at twice the size in its own proportions, so that a larger card or a change of
// fit is served as well, and kept. Without a cache, it is read from the file at `size`. Null when
// the file holds no picture that can be read.
QImage previewPicture(const QString &path, QSize size, PreviewCache *cache);
