/*
 * Walks through the job's cards and draws them page by page: header, grid of cards, cut marks,
 * footer, end of page. One card index runs on across the pages, so a page begins where the one
 * before stopped.
 */
#include "render/PageComposer.h"

#include "core/PrintJob.h"
#include "core/PrintSettings.h"
#include "layout/CutMarks.h"
#include "layout/PageLayout.h"
#include "render/CardDrawing.h"
#include "render/CardPicture.h"
#include "render/DrawingSurface.h"
#include "render/RunObserver.h"

namespace {

void writeHeaderFooter(DrawingSurface &surface, HeaderFooterKind kind, const QString &text, int page,
                       const PageLayout &layout, const PrintSettings &settings, const Clock &clock)
{
    // An empty text leaves the font untouched, so without a header the first page's cards start
    // with the font the caller set.
    if (text.isEmpty())
        return;
    // Set before prepareHeaderFooter, which measures with the current font.
    surface.setFont(kind == HeaderFooterKind::Header ? settings.headerFont : settings.footerFont);
    const PlacedText placed = prepareHeaderFooter(surface, kind, text, page, layout.pageCount, layout,
                                                  settings, clock);
    surface.writeText(placed.x, placed.y, placed.text);
    surface.setFont(settings.bodyFont);
}

} // namespace

int composePages(DrawingSurface &surface, const PageLayout &layout, const PrintJob &job,
                 const PrintSettings &settings, const PictureOf &pictureOf, RunObserver *observer,
                 const Clock &clock)
{
    const int cards = int(job.paths.size());
    int k = 0;
    int page = 0;
    // Ten cards on a grid of 4 by 2 give k = 0 to 7 on page 1 and 8 to 9 on page 2. Without cards
    // there is no page, not even a header.
    while (k < cards) {
        ++page;
        writeHeaderFooter(surface, HeaderFooterKind::Header, job.header, page, layout, settings, clock);
        const int first = k;
        for (int row = 0; row < layout.rows && k < cards; ++row) {
            for (int column = 0; column < layout.columns && k < cards; ++column) {
                const CellRect cell = cellRect(layout, row, column);
                const QString caption = k < job.captions.size() ? job.captions.at(k) : QString();
                drawCard(surface, pictureOf(k), cell, caption, settings);
                ++k;
                // k is already raised, so the observer hears 1 after the first card. Stopping here
                // skips this page's cut marks, footer and endPage.
                if (observer) {
                    observer->cardDrawn(k);
                    if (!observer->continueAfterCard(k))
                        return page;
                }
            }
        }
        if (layout.cutMarks)
            for (const QLineF &mark : cutMarks(layout, k - first))
                surface.drawLine(mark, CutMarkWidth * layout.unitsPerMillimetre());
        writeHeaderFooter(surface, HeaderFooterKind::Footer, job.footer, page, layout, settings, clock);
        surface.endPage();
        if (observer && !observer->pageFinished(page))
            break;
    }
    return page;
}
