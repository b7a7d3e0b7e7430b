#pragma once

#include "core/CardTemplate.h"
#include "render/HeaderFooter.h"
#include "render/RunObserver.h"

#include <QFuture>
#include <QImage>

class PreviewCache;
struct PrintJob;
struct PrintSettings;

struct PreviewPage {
    // The first page at one pixel per millimetre (times pixelsPerMillimetre), always in portrait
    // shape: a landscape page is composed wide and turned clockwise.
    QImage page;
    // The template the page was drawn with: a missing area is filled in, and the caller keeps it.
    CardTemplate cardTemplate;
    int cardsDrawn = 0;
    bool stopped = false; // the observer stopped it: the cards so far, without the footer
};

// What the one waiting for a preview hears: the run's progress, and the page as it grows.
class PreviewObserver : public RunObserver {
public:
    // Receives the canvas as drawn so far, after every card and before the run asks whether to go
    // on; it is as composed (a landscape page not yet turned).
    virtual void pageSoFar(const QImage &canvas) { (void)canvas; }
};

// Renders the first page of a job as it will print, for the settings window's preview: the same
// layout, page loop, card drawing, header and footer as the printer and the image files, on a
// millimetre canvas. The page, margins, grid and spacings are the settings' in whole millimetres;
// the header and footer count one page. Every cell of the page gets a card, empty ones beyond the
// job's. Pictures are loaded at optimisation level 1.
//
// An area of the template without width or height is filled in: the text area across the bottom
// of the cell, as high as the first caption's lines in the body font, and the photo area above it.
//
// With a cache, pictures read for an earlier preview serve again while their files are
// unchanged, and those read now are kept for the next one.
PreviewPage renderPreviewPage(const PrintSettings &settings, const PrintJob &job,
                              const CardTemplate &cardTemplate, PreviewObserver *observer,
                              double pixelsPerMillimetre = 1.0, PreviewCache *cache = nullptr,
                              const Clock &clock = systemClock());
