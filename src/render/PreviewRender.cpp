#include "render/PreviewRender.h"

#include "core/PrintJob.h"
#include "core/PrintSettings.h"
#include "core/TextLines.h"
#include "layout/PageLayout.h"
#include "render/CanvasSurface.h"
#include "render/CardPictureLoader.h"
#include "render/PageComposer.h"

#include <QTransform>

namespace {

constexpr int PreviewOptimisation = 1;
constexpr float MissingArea = 0.0001f;

bool missing(const CardRect &area)
{
    return area.width < MissingArea || area.height < MissingArea;
}

// Counts the lines of the first caption: an empty piece after the last break does not count. Only a
// job of two captions or more counts its first caption.
int firstCaptionLines(const PrintJob &job)
{
    if (job.captions.size() < 2)
        return 0;
    return int(textLines(job.captions.first()).size());
}

} // namespace

PreviewPage renderPreviewPage(const PrintSettings &settings, const PrintJob &given,
                              const CardTemplate &cardTemplate, PreviewObserver *observer,
                              double pixelsPerMillimetre, PreviewCache *cache, const Clock &clock)
{
    PreviewPage result;
    // The window's job of rows becomes its cards, each row as many times as it will print.
    const PrintJob job = cardsOfRows(given, settings.copiesEach);
    const LayoutInput input = layoutInput(settings, RunKind::Preview);
    const QSize grid = effectiveGrid(input.rows, input.columns);
    const int cellsPerPage = grid.width() * grid.height();

    // Only the first page is composed, every cell of it visited.
    PrintJob page;
    page.header = job.header;
    page.footer = job.footer;
    for (int k = 0; k < cellsPerPage; ++k) {
        page.paths << job.paths.value(k);
        page.captions << job.captions.value(k);
    }
    const PageLayout layout = computeLayout(input, RunKind::Preview, cellsPerPage);

    CardTemplate card = cardTemplate;
    if (missing(card.textArea)) {
        const double height = layout.cellHeight > 0
            ? settings.bodyFont.size / 96.0 * 25.4 * firstCaptionLines(job) / layout.cellHeight
            : 0.0;
        card.textArea = {0.0f, float(1.0 - float(height)), 1.0f, float(height)};
    }
    if (missing(card.photoArea))
        card.photoArea = {0.0f, 0.0f, 1.0f, card.textArea.top};
    result.cardTemplate = card;

    PrintSettings drawn = settings;
    drawn.photoArea = card.photoArea;
    drawn.textArea = card.textArea;

    CanvasSurface canvas(layout.paperWidth, layout.paperHeight, LayoutUnit::Millimetre, pixelsPerMillimetre);
    canvas.setFont(settings.bodyFont);
    canvas.setPageSink([&](const QImage &composed) { result.page = composed.copy(); });

    auto geometry = CardPictureSource::Geometry::of(canvas, layout, PreviewOptimisation);
    geometry.thumbnailsWillDo = true; // only looked at on the screen
    geometry.cache = cache;
    CardPictureSource pictures(page.paths, drawn, geometry);
    pictures.setWaiting(waitingOf(observer));

    // Counts the cards and passes the question of going on to the caller's observer.
    struct Counter : RunObserver {
        PreviewObserver *next = nullptr;
        const CanvasSurface *canvas = nullptr;
        int drawn = 0;
        int cardsOfTheJob = 0;
        bool stopped = false;
        void cardDrawn(int cards) override
        {
            drawn = cards;
            if (next)
                next->cardDrawn(cards);
        }
        bool continueAfterCard(int cards) override
        {
            // The cells beyond the job's cards draw nothing: the page so far is shown again
            // only where it changed, so a grid of many cells stays quick.
            if (next && cards <= cardsOfTheJob)
                next->pageSoFar(canvas->image());
            stopped = next && !next->continueAfterCard(cards);
            return !stopped;
        }
    } counter;
    counter.next = observer;
    counter.canvas = &canvas;
    counter.cardsOfTheJob = int(std::min<qsizetype>(job.paths.size(), cellsPerPage));

    if (observer)
        observer->runStarted(cellsPerPage);
    composePages(
        canvas, layout, page, drawn, [&](int k) { return pictures.picture(k); }, &counter, clock);
    result.cardsDrawn = counter.drawn;
    result.stopped = counter.stopped;
    if (result.stopped || result.page.isNull())
        result.page = canvas.image().copy();
    if (settings.landscape())
        result.page = result.page.transformed(QTransform().rotate(90));
    if (observer)
        observer->runEnded();
    return result;
}
