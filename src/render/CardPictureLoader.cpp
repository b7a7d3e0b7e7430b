#include "render/CardPictureLoader.h"

#include "core/Precision.h"
#include "core/PrintSettings.h"
#include "pictures/DecodingMemory.h"
#include "pictures/ImageCodec.h"
#include "pictures/PictureFile.h"
#include "pictures/PictureInspector.h"
#include "render/CardDrawing.h"
#include "render/CardPicture.h"
#include "render/PreviewCache.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace CardPictureLoader {

QSize shrunkSize(QSize picture, qint64 fileSize, bool isBmp, int level, int cellWidth, int cellHeight)
{
    if (level <= 0 || level > 5)
        return picture;
    const float q = float(double(fileSize) / 51200.0 / level);
    if (double(q) - 1.1 < -Tolerance || isBmp)
        return picture;
    if (cellWidth <= 0 || cellHeight <= 0) // a cell of no size: nothing to cover
        return picture;

    const int w = picture.width();
    const int h = picture.height();
    float r = float(double(w) / cellWidth);
    if (double(r) - double(h) / cellHeight > Tolerance)
        r = float(double(h) / cellHeight);
    if (double(r) - (level / 4 + 2) > Tolerance) {
        const int k = level / 5 + 2;
        return QSize(std::max(1, truncToInt(k * double(w) / r)), std::max(1, truncToInt(k * double(h) / r)));
    }
    return picture;
}

std::optional<QSize> ruleSize(const QString &path, int level, int cellWidth, int cellHeight,
                              ImageCodec::PictureHeader *read)
{
    const PictureFile::Stamp file = PictureFile::stamp(path);
    if (file.size < 0)
        return std::nullopt;
    const auto header = ImageCodec::readHeader(path);
    if (!header || header->size.isEmpty())
        return std::nullopt;
    if (read)
        *read = *header;
    const bool isBmp = ImageCodec::pictureTypeOf(path) == ImageCodec::Bmp;
    return shrunkSize(header->size, file.size, isBmp, level, cellWidth, cellHeight);
}

} // namespace CardPictureLoader

QThreadPool &CardPictureSource::decodingThreads()
{
    static QThreadPool pool;
    return pool;
}

CardPictureSource::CardPictureSource(const QStringList &paths, const PrintSettings &settings,
                                     Geometry geometry, qint64 readAheadBytes)
    : m_paths(paths)
    , m_context{geometry, settings.photoArea, settings.fitMode}
    , m_lookahead(2 * std::max(1, decodingThreads().maxThreadCount()) + 2)
    , m_readAheadBytes(readAheadBytes)
{}

CardPictureSource::~CardPictureSource()
{
    *m_dropped = true;
    for (const Pending &pending : std::as_const(m_pending))
        wait(pending.future);
}

void CardPictureSource::wait(QFuture<Loaded> reading) const
{
    if (m_waiting && reading.isValid() && !reading.isFinished())
        m_waiting(QFuture<void>(reading));
    reading.waitForFinished();
}

bool CardPictureSource::repeatsLast(int card) const
{
    return card > 0 && m_last.card == card - 1 && m_last.future.isValid()
        && m_paths.at(card) == m_paths.at(card - 1);
}

void CardPictureSource::schedule(int card, const Plan &plan)
{
    Pending pending;
    if (repeatsLast(card)) {
        pending.future = m_last.future;
    } else {
        pending.bytes = plan.keptBytes();
        // The worker decodes once the process's decodes leave room for what this one takes; a
        // picture dropped meanwhile is not read.
        pending.future = QtConcurrent::run(
            &decodingThreads(), [path = m_paths.at(card), plan, dropped = m_dropped, decoder = m_decoder] {
                if (*dropped)
                    return Loaded{};
                const DecodingMemory::Admission admitted = DecodingMemory::shared().admit(plan.bytes());
                return *dropped ? Loaded{} : decoder(path, plan);
            });
    }
    m_last = {card, plan, pending.future};
    m_pending.insert(card, pending);
    m_bytesAhead += pending.bytes;
}

void CardPictureSource::scheduleAhead(int card)
{
    const int last = std::min(card + m_lookahead, int(m_paths.size()) - 1);
    while (m_scheduled <= last) {
        const bool repeats = repeatsLast(m_scheduled);
        if (!m_nextPlan)
            m_nextPlan = repeats ? m_last.plan : plan(m_paths.at(m_scheduled), m_context);
        const qint64 bytes = repeats ? 0 : m_nextPlan->keptBytes();
        if (!m_pending.isEmpty() && m_bytesAhead + bytes > m_readAheadBytes)
            return; // it is read when the cards before it have been drawn
        schedule(m_scheduled++, *m_nextPlan);
        m_nextPlan.reset();
    }
}

CardPicture CardPictureSource::picture(int card)
{
    if (card < 0 || card >= m_paths.size())
        return {};
    if (card >= m_scheduled) {
        // The card is not handed to a worker yet: it is the first card, one the budget held back,
        // or one asked for out of order (the cards skipped are never read).
        const Plan planned = m_nextPlan && card == m_scheduled ? *m_nextPlan
            : repeatsLast(card)                                ? m_last.plan
                                                               : plan(m_paths.at(card), m_context);
        m_nextPlan.reset();
        m_scheduled = card;
        schedule(m_scheduled++, planned);
    }
    // Cards before this one are never asked for now (a cancelled document's, a job's that ended
    // early): what was read ahead for them no longer counts.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it.key() < card) {
            m_bytesAhead -= it->bytes;
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    Pending pending = m_pending.take(card);
    m_bytesAhead -= pending.bytes;
    scheduleAhead(card); // the workers go on while this card is drawn
    wait(pending.future);
    const Loaded loaded = pending.future.isValid() ? pending.future.result()
                                                   : load(m_paths.at(card), m_context);
    if (loaded.missing) {
        ++m_missing;
        m_missingPaths.insert(m_paths.at(card));
    }
    if (loaded.unreadable) {
        ++m_unreadable;
        m_unreadablePaths.insert(m_paths.at(card));
    }
    return loaded.picture;
}

CardPictureSource::Plan CardPictureSource::plan(const QString &path, const Context &context)
{
    Plan plan;
    if (path.trimmed().isEmpty())
        return plan; // an empty cell: a card of its caption alone, on purpose (name cards)
    switch (PictureInspector::locate(path)) {
    case PictureInspector::Place::Missing:
        plan.missing = true;
        return plan;
    case PictureInspector::Place::NoAccess:
        plan.unreadable = true; // something may be there, but it cannot be read
        return plan;
    case PictureInspector::Place::File:
    case PictureInspector::Place::NotAFile:
        break;
    }
    const Geometry &g = context.geometry;
    ImageCodec::PictureHeader header{};
    const auto size = CardPictureLoader::ruleSize(path, g.level, truncToInt(g.cellWidth),
                                                  truncToInt(g.cellHeight), &header);
    if (!size) {
        plan.unreadable = true;
        return plan;
    }
    plan.size = *size;
    plan.thumbnailWillDo = context.geometry.thumbnailsWillDo;
    plan.cache = context.geometry.cache;

    // The card's fit tells where it will draw the picture, in the surface's units, and so how many
    // pixels it needs.
    PrintSettings fit;
    fit.photoArea = context.photoArea;
    fit.fitMode = context.fitMode;
    const PictureFit drawn = pictureFit(QSizeF(*size) / g.picturePixelsPerUnit,
                                        CellRect{0, 0, g.cellWidth, g.cellHeight, g.bleedX, g.bleedY}, fit);
    if (drawn.isEmpty())
        return plan;
    // The resolution on paper is the picture's own pixels over the inches they are drawn across,
    // the part shown only.
    QSizeF shown = drawn.source.isEmpty()
        ? QSizeF(*size)
        : QSizeF(size->width() * drawn.source.width(), size->height() * drawn.source.height());
    if (drawn.turned)
        shown.transpose();
    plan.dotsPerInch = std::min(shown.width() / drawn.target.width(), shown.height() / drawn.target.height())
        * g.unitsPerInch;
    // The picture needs the device pixels it fills, in its own orientation; a picture cropped to
    // fill needs as many for the part it shows.
    double across = drawn.target.width() * g.devicePixelsPerUnit;
    double down = drawn.target.height() * g.devicePixelsPerUnit;
    if (drawn.turned)
        std::swap(across, down);
    if (!drawn.source.isEmpty()) {
        across /= drawn.source.width();
        down /= drawn.source.height();
    }
    // The sizes are clamped to the picture's own pixels before they become whole numbers: the part
    // a sliver of a picture shows may ask for more than an int holds.
    plan.pixels = QSize(int(std::min(double(size->width()), std::ceil(across))),
                        int(std::min(double(size->height()), std::ceil(down))));
    plan.decodingBytes = ImageCodec::decodingBytes(header, plan.pixels);
    return plan;
}

CardPictureSource::Loaded CardPictureSource::decode(const QString &path, const Plan &plan)
{
    Loaded loaded;
    loaded.missing = plan.missing;
    loaded.unreadable = plan.unreadable;
    if (plan.missing || plan.unreadable)
        return loaded;
    loaded.picture.size = plan.size;
    if (plan.pixels.isEmpty())
        return loaded; // a picture, drawn nowhere
    if (plan.cache) {
        loaded.picture.image = previewPicture(path, plan.pixels, plan.cache);
    } else {
        ImageCodec codec;
        if (codec.decodeFileScaled(path, plan.pixels, plan.thumbnailWillDo))
            loaded.picture.image = codec.image();
    }
    if (loaded.picture.image.isNull()) {
        loaded.picture = {};
        loaded.unreadable = true;
    }
    return loaded;
}

CardPictureSource::Loaded CardPictureSource::load(const QString &path, const Context &context)
{
    return decode(path, plan(path, context));
}

JobCards::JobCards(const JobPictures &given, const QStringList &paths, const PrintSettings &settings,
                   const CardPictureSource::Geometry &geometry)
{
    const auto serves = [&] {
        if (!given.source || given.first < 0 || given.source->context().geometry != geometry
            || !(given.source->context().photoArea == settings.photoArea)
            || given.source->context().fitMode != settings.fitMode
            || given.first + paths.size() > given.source->paths().size())
            return false;
        for (qsizetype i = 0; i < paths.size(); ++i)
            if (given.source->paths().at(given.first + i) != paths.at(i))
                return false;
        return true;
    };
    if (serves()) {
        m_source = given.source;
        m_first = given.first;
    } else {
        m_own.emplace(paths, settings, geometry);
        m_source = &*m_own;
    }
    m_missingBefore = m_source->missingCount();
    m_unreadableBefore = m_source->unreadableCount();
}
