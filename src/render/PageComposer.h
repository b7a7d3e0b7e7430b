#pragma once

#include "render/HeaderFooter.h"

#include <functional>

class DrawingSurface;
class RunObserver;
struct CardPicture;
struct PageLayout;
struct PrintJob;
struct PrintSettings;

// Gives the picture of card k, or no picture when its file does not exist or cannot be read.
using PictureOf = std::function<CardPicture(int card)>;

// Runs the page loop: fills the job's cards row by row into pages, each with its header and footer,
// ending every page on the surface. Returns the number of pages drawn, a page left unfinished by
// the observer included (fewer than the layout's page count only when the observer ended the run).
int composePages(DrawingSurface &surface, const PageLayout &layout, const PrintJob &job,
                 const PrintSettings &settings, const PictureOf &pictureOf, RunObserver *observer,
                 const Clock &clock = systemClock());
