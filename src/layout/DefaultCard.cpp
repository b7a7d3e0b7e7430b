/*
 * Lays out the default card in one of two directions: an exact photo size builds the cell up from
 * the photo and its caption strip, while otherwise the cell comes from the page grid and the strip
 * is fitted inside it.
 */
#include "layout/DefaultCard.h"

#include "core/Precision.h"
#include "core/PrintSettings.h"
#include "core/TextLines.h"
#include "layout/ExactCard.h"
#include "layout/PageLayout.h"

QSize cardCellSize(const PrintSettings &settings)
{
    // The card count of 1 only sets the page count, so the cell is the same for a run of any
    // length.
    const PageLayout layout = computeLayout(layoutInput(settings, RunKind::ImageFiles), RunKind::ImageFiles,
                                            1);
    return QSize(truncToInt(layout.cellWidth), truncToInt(layout.cellHeight));
}

int captionLineCount(const QString &caption)
{
    return caption.isEmpty() ? 0 : int(splitAtLineBreaks(caption).size());
}

DefaultCard layOutDefaultCard(const PrintSettings &settings, const QString &firstCaption, int lineHeight)
{
    DefaultCard result;
    if (settings.exactPhotoSize()) {
        // The photo keeps its size, the caption strip goes below it; a card without a caption has
        // no strip.
        const int lines = captionLineCount(firstCaption);
        result.captionHeight = lines > 0 ? captionHeight(lineHeight, lines) : 0;
        // The strip is added to the photo's height, so a longer first caption makes the card
        // higher and never shrinks the photo.
        result.cell = QSize(settings.photoWidth, settings.photoHeight + result.captionHeight);
        result.card = exactCardTemplate(settings.photoHeight, result.captionHeight);
        return result;
    }
    result.cell = cardCellSize(settings);
    result.captionHeight = captionHeight(lineHeight, captionLineCount(firstCaption));
    result.card = defaultCardTemplate(result.cell.width(), result.cell.height(), result.captionHeight);
    return result;
}
