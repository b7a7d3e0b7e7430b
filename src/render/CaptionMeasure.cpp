/*
 * Measures caption text on a throwaway canvas and feeds that height to the default card's layout.
 */
#include "render/CaptionMeasure.h"

#include "core/PrintSettings.h"
#include "render/CanvasSurface.h"

int captionLineHeight(const FontSpec &bodyFont)
{
    // Nothing is drawn here, so the smallest canvas will do.
    CanvasSurface measure(1, 1, LayoutUnit::TenthMillimetre);
    measure.setFont(bodyFont);
    return measure.textHeight(QStringLiteral("大"));
}

DefaultCard layOutDefaultCard(const PrintSettings &settings, const QString &firstCaption)
{
    return layOutDefaultCard(settings, firstCaption, captionLineHeight(settings.bodyFont));
}
