/*
 * Turns a header or footer text with codes such as &P into the line for one page, and works out
 * where that line goes. prepareHeaderFooter expands the codes first and measures afterwards, so
 * centring and right alignment use the width of the final text. The surface is only measured here,
 * with the font it already has; drawing is left to the caller.
 */
#include "render/HeaderFooter.h"

#include "core/Precision.h"
#include "core/PrintSettings.h"
#include "layout/PageLayout.h"
#include "render/DrawingSurface.h"

Clock systemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}

QString expandHeaderFooter(const QString &text, int page, int pages, const Clock &clock)
{
    struct Placeholder {
        QLatin1StringView code;
        std::function<int()> value;
    };
    // Each code is replaced throughout the text before the next one is tried. The values are plain
    // numbers, so a replacement never forms a code for a later row. A text without date or time
    // codes never asks the clock.
    const Placeholder placeholders[] = {
        {QLatin1StringView("&P"), [&] { return page; }},
        {QLatin1StringView("&A"), [&] { return pages; }},
        {QLatin1StringView("&Y"), [&] { return clock().date().year(); }},
        {QLatin1StringView("&M"), [&] { return clock().date().month(); }},
        {QLatin1StringView("&D"), [&] { return clock().date().day(); }},
        {QLatin1StringView("&H"), [&] { return clock().time().hour(); }},
        {QLatin1StringView("&F"), [&] { return clock().time().minute(); }},
        {QLatin1StringView("&S"), [&] { return clock().time().second(); }},
    };
    QString result = text;
    for (const Placeholder &p : placeholders) {
        // Placeholders are replaced left to right, without scanning a replacement again; QString
        // works in whole characters, so a placeholder never matches inside a Chinese character.
        qsizetype from = 0;
        while ((from = result.indexOf(p.code, from, Qt::CaseInsensitive)) >= 0) {
            const QString number = QString::number(p.value());
            result.replace(from, p.code.size(), number);
            // With page 2, "Page &P" matches at 5, becomes "Page 2", and the search goes on from
            // 6.
            from += number.size();
        }
    }
    return result;
}

PlacedText prepareHeaderFooter(DrawingSurface &surface, HeaderFooterKind kind, const QString &text, int page,
                               int pages, const PageLayout &layout, const PrintSettings &settings,
                               const Clock &clock)
{
    PlacedText placed;
    placed.text = expandHeaderFooter(text, page, pages, clock);
    const int w = surface.textWidth(placed.text);
    const LineAlign align = kind == HeaderFooterKind::Header ? settings.headerAlignment()
                                                             : settings.footerAlignment();

    // Here x and y start at the paper's corner, so the margins are added; in the other branch they
    // start at the margins' corner. There a headerOffset of 50 with a marginTop of 100 gives y =
    // -50, above the origin.
    if (layout.countsFromPaperCorner()) {
        if (align == LineAlign::Left)
            placed.x = layout.marginLeft;
        else if (align == LineAlign::Right)
            placed.x = layout.paperWidth - layout.marginRight - w;
        else
            placed.x = truncToInt(layout.marginLeft
                                  + double(layout.paperWidth - layout.marginLeft - layout.marginRight - w)
                                      / 2);
        placed.y = kind == HeaderFooterKind::Header ? layout.headerOffset
                                                    : layout.paperHeight - layout.footerOffset;
    } else {
        if (align == LineAlign::Left)
            placed.x = 0;
        else if (align == LineAlign::Right)
            placed.x = layout.usableWidth - w;
        else
            placed.x = truncToInt(double(layout.usableWidth - w) / 2);
        placed.y = kind == HeaderFooterKind::Header
            ? truncToInt(double(layout.headerOffset - layout.marginTop))
            : layout.usableHeight - truncToInt(double(layout.footerOffset - layout.marginBottom));
    }
    return placed;
}
