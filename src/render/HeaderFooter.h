#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class DrawingSurface;
struct PageLayout;
struct PrintSettings;

enum class HeaderFooterKind {
    Header,
    Footer
};

// The local date and time, asked afresh for every placeholder; tests hand in a fixed one.
using Clock = std::function<QDateTime()>;
Clock systemClock();

// Expands a header or footer text for one page: &P page, &A pages, &Y year, &M month, &D day,
// &H hour, &F minute, &S second, in that order, letter case ignored, numbers without leading zeros.
QString expandHeaderFooter(const QString &text, int page, int pages, const Clock &clock);

struct PlacedText {
    QString text;
    int x = 0;
    int y = 0;
};

// Gives the expanded line and where its top-left corner goes: aligned between the margins, the
// header headerOffset below the paper's top edge, the footer footerOffset above its bottom edge.
// The surface's current font must be the header's or the footer's.
PlacedText prepareHeaderFooter(DrawingSurface &surface, HeaderFooterKind kind, const QString &text, int page,
                               int pages, const PageLayout &layout, const PrintSettings &settings,
                               const Clock &clock);
