#pragma once

#include "core/CardTemplate.h"
#include "layout/PageLayout.h"
#include "pictures/ImageCodec.h"
#include "render/CardPicture.h"
#include "render/DrawingSurface.h"

#include <QFuture>
#include <QHash>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class PreviewCache;
struct PrintSettings;
class QThreadPool;

// These apply the size optimisation to a card's picture: a large file (at least 1.1 × level ×
// 50 KiB, not BMP) whose picture covers its cell more than 2 times (3 at levels 4 and 5) is
// shrunk to 2 times the cover size (3 at level 5), keeping its proportions.
namespace CardPictureLoader {

// Reads the picture's size as the rules count it from the file's header alone: its own size, or
// the shrunk size. None when the path holds no picture that can be read. The header read goes to
// `header` when asked for.
std::optional<QSize> ruleSize(const QString &path, int level, int cellWidth, int cellHeight,
                              ImageCodec::PictureHeader *header = nullptr);

// Gives the shrunk size of a w × h picture for a cell, or the picture's own size when the rules
// leave it alone. It is exposed for the rules' own sake: sizes only, no files.
QSize shrunkSize(QSize picture, qint64 fileSize, bool isBmp, int level, int cellWidth, int cellHeight);

} // namespace CardPictureLoader

// Decodes the pictures of a run's cards ahead on worker threads, no larger than they will be
// drawn: the rules decide each picture's size, the card's fit decides the rectangle it fills,
// and the picture is decoded straight to that rectangle's pixels. Results and order are those of
// loading each card just before it is drawn.
//
// Two bounds, whatever the number of cores. The pictures held ahead are bounded by the bytes
// they keep (at fit modes that draw pictures at their own size a 12-megapixel photo keeps 48 MB;
// drawn on a card, a few hundred KB), and by a count of cards. The decodes in flight are bounded
// by what they take while they run, with every other decode of the process (DecodingMemory): a
// 12-megapixel HEIC photo takes 120 MB while libheif decodes it whole, however small it is drawn,
// and keeps only its card's pixels afterwards.
// Each card's header is read before it is handed to a worker, so what it takes and keeps is known;
// a card that would go over the read-ahead's bytes waits until the cards before it are drawn, but
// one card is always read ahead, however large.
class CardPictureSource {
public:
    // Gives the threads pictures are decoded on: a pool of their own. Qt's painting spreads some of
    // its work over Qt's global pool and waits for it; decodes queued there would hold the
    // window's painting up for as long as they take.
    static QThreadPool &decodingThreads();

    static constexpr qint64 DefaultReadAheadBytes = qint64(256) * 1024 * 1024;

    struct Geometry {
        int level = 0;       // optimisation level
        float cellWidth = 0; // the cell in the surface's unit
        float cellHeight = 0;
        double picturePixelsPerUnit = 1; // picture pixels counted as one unit of the surface
        double devicePixelsPerUnit = 1;  // device pixels that one unit fills
        bool thumbnailsWillDo = false;   // for the screen: a camera's EXIF thumbnail may serve
        PreviewCache *cache = nullptr;   // for the screen: pictures read before may serve
        float bleedX = 0;                // how far a picture cropped to fill runs past its cell
        float bleedY = 0;
        double unitsPerInch = 254; // of the surface's unit, for the resolution on paper

        bool operator==(const Geometry &) const = default;

        // Gives a run's geometry: the cells of its layout, the picture rules of its surface.
        static Geometry of(const DrawingSurface &surface, const PageLayout &layout, int level)
        {
            return of(layout, level, surface.picturePixelsPerUnit(), surface.devicePixelsPerUnit());
        }
        static Geometry of(const PageLayout &layout, int level, double picturePixelsPerUnit,
                           double devicePixelsPerUnit)
        {
            return {level,
                    layout.cellWidth,
                    layout.cellHeight,
                    picturePixelsPerUnit,
                    devicePixelsPerUnit,
                    false,
                    nullptr,
                    layout.bleedX,
                    layout.bleedY,
                    25.4 * layout.unitsPerMillimetre()};
        }
    };

    // What a worker needs to load one card, copied so that no worker reaches into the source.
    struct Context {
        Geometry geometry;
        CardRect photoArea;
        int fitMode = 0;
    };

    // What the header and the rules say about one card, before any pixel is decoded. An empty
    // path is neither missing nor unreadable: the card has no picture on purpose.
    struct Plan {
        bool missing = false;     // the path names nothing
        bool unreadable = false;  // something, but no picture that can be read
        QSize size;               // the picture's size for the rules
        QSize pixels;             // the size to decode to; empty when it is drawn nowhere
        qint64 decodingBytes = 0; // what decoding it to that size takes
        // The picture's pixels per inch on paper where it is drawn, the fewer of across and down
        // (a part cropped away does not count); 0 when it is drawn nowhere.
        double dotsPerInch = 0;
        bool thumbnailWillDo = false;
        PreviewCache *cache = nullptr;
        qint64 bytes() const { return pixels.isEmpty() ? 0 : decodingBytes; }
        // Gives what the decoded picture keeps: its pixels, in 32-bit colour.
        qint64 keptBytes() const { return qint64(pixels.width()) * pixels.height() * 4; }
    };

    struct Loaded {
        CardPicture picture;
        bool missing = false;
        bool unreadable = false;
    };

    CardPictureSource(const QStringList &paths, const PrintSettings &settings, Geometry geometry,
                      qint64 readAheadBytes = DefaultReadAheadBytes);
    // A run that ends before its last card (cancelled, hidden, the program ending) drops the
    // pictures read ahead that no worker has begun, and waits only for those being read, as a
    // card waits (the window answering meanwhile).
    ~CardPictureSource();

    CardPicture picture(int card); // cards are asked for in order

    // How the one asking for a card waits for a picture still being read on a worker: a window
    // goes on answering meanwhile. Without it, the thread waits.
    using Waiting = std::function<void(const QFuture<void> &reading)>;
    void setWaiting(Waiting waiting) { m_waiting = std::move(waiting); }

    int missingCount() const { return m_missing; }
    int unreadableCount() const { return m_unreadable; }
    // The paths of the cards counted unreadable, each once.
    const QSet<QString> &unreadablePaths() const { return m_unreadablePaths; }
    // The paths of the cards counted missing, each once.
    const QSet<QString> &missingPaths() const { return m_missingPaths; }

    // The decoded bytes of the cards handed to workers beyond the last card asked for.
    qint64 bytesAhead() const { return m_bytesAhead; }
    int cardsAhead() const { return int(m_pending.size()); }

    static Plan plan(const QString &path, const Context &context);
    static Loaded decode(const QString &path, const Plan &plan);
    // Loads one card as a worker does.
    static Loaded load(const QString &path, const Context &context);

    // What the workers call to decode a card, once admitted: decode() unless a test watches them.
    // It is set before the first card is asked for.
    using Decoder = std::function<Loaded(const QString &path, const Plan &plan)>;
    void setDecoder(Decoder decoder) { m_decoder = std::move(decoder); }

    const Context &context() const { return m_context; }
    const QStringList &paths() const { return m_paths; }

private:
    struct Pending {
        QFuture<Loaded> future;
        qint64 bytes = 0;
    };
    void schedule(int card, const Plan &plan);
    void scheduleAhead(int card);
    // Tells whether the card shows the picture of the card handed out just before it (a row printed
    // several times): that one decode serves both, counted once.
    bool repeatsLast(int card) const;
    void wait(QFuture<Loaded> reading) const;

    QStringList m_paths;
    Context m_context;
    QHash<int, Pending> m_pending;
    std::optional<Plan> m_nextPlan; // the plan of card m_scheduled, read but not yet handed out
    struct HandedOut {
        int card = -1;
        Plan plan;
        QFuture<Loaded> future;
    };
    HandedOut m_last; // the card handed to a worker last
    int m_scheduled = 0;
    int m_lookahead;
    qint64 m_readAheadBytes;
    qint64 m_bytesAhead = 0;
    int m_missing = 0;
    int m_unreadable = 0;
    QSet<QString> m_unreadablePaths;
    QSet<QString> m_missingPaths;
    Waiting m_waiting;
    Decoder m_decoder = &CardPictureSource::decode;
    // Set when the source goes: a picture whose worker begins after that is not read.
    std::shared_ptr<std::atomic<bool>> m_dropped = std::make_shared<std::atomic<bool>>(false);
};

// Where one job's run takes its cards' pictures: from a source that reads ahead over the cards of
// a whole run of jobs, one after the other (so that the next job's pictures are read while a job's
// file is written or its document sent), card c of the job being the source's card first + c; or,
// with no source given, from one of its own.
struct JobPictures {
    CardPictureSource *source = nullptr;
    int first = 0;
};

// One job's cards as its run draws them, and what it counts of them.
class JobCards {
public:
    // The given source serves when it holds the job's paths at `first` and decodes them for the
    // job's geometry; otherwise the job reads its own.
    JobCards(const JobPictures &given, const QStringList &paths, const PrintSettings &settings,
             const CardPictureSource::Geometry &geometry);

    CardPicture picture(int card) { return m_source->picture(m_first + card); }
    void setWaiting(CardPictureSource::Waiting waiting) { m_source->setWaiting(std::move(waiting)); }
    int missingCount() const { return m_source->missingCount() - m_missingBefore; }
    int unreadableCount() const { return m_source->unreadableCount() - m_unreadableBefore; }
    const QSet<QString> &unreadablePaths() const { return m_source->unreadablePaths(); }
    const QSet<QString> &missingPaths() const { return m_source->missingPaths(); }

private:
    std::optional<CardPictureSource> m_own;
    CardPictureSource *m_source = nullptr;
    int m_first = 0;
    int m_missingBefore = 0;
    int m_unreadableBefore = 0;
};
