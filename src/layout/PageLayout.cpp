#include "layout/PageLayout.h"

#include "core/Placement.h"
#include "core/Precision.h"
#include "core/PrintSettings.h"
#include "core/SettingsTable.h"
#include "layout/ExactCard.h"
#include "layout/PictureFit.h"

#include <algorithm>
#include <utility>

QSize effectiveGrid(int rows, int columns)
{
    if (rows <= 0 || columns <= 0)
        return QSize(5, 5);
    return QSize(std::min(columns, SettingsTable::of(&PrintSettings::columns).maximum),
                 std::min(rows, SettingsTable::of(&PrintSettings::rows).maximum));
}

PageLayout computeLayout(const LayoutInput &in, RunKind kind, int cardCount)
{
    PageLayout layout;
    layout.kind = kind;
    layout.unit = kind == RunKind::Preview ? LayoutUnit::Millimetre : LayoutUnit::TenthMillimetre;

    // The settings are bounded where they enter; they are held to the settings table's ranges
    // here too, so that no length can overflow the sums and products below.
    const bool mm = layout.unit == LayoutUnit::Millimetre;
    const auto bounded = [mm](int value, int PrintSettings::*member) {
        const Setting &setting = SettingsTable::of(member);
        return mm ? std::clamp(value, setting.minimum / 10, setting.maximum / 10)
                  : std::clamp(value, setting.minimum, setting.maximum);
    };
    layout.paperWidth = bounded(in.paperWidth, &PrintSettings::paperWidth);
    layout.paperHeight = bounded(in.paperHeight, &PrintSettings::paperHeight);
    if (layout.paperWidth <= 0 || layout.paperHeight <= 0) {
        layout.paperWidth = mm ? 210 : 2100;
        layout.paperHeight = mm ? 297 : 2970;
    }
    layout.marginTop = bounded(in.marginTop, &PrintSettings::marginTop);
    layout.marginBottom = bounded(in.marginBottom, &PrintSettings::marginBottom);
    layout.marginLeft = bounded(in.marginLeft, &PrintSettings::marginLeft);
    layout.marginRight = bounded(in.marginRight, &PrintSettings::marginRight);
    layout.headerOffset = bounded(in.headerOffset, &PrintSettings::headerOffset);
    layout.footerOffset = bounded(in.footerOffset, &PrintSettings::footerOffset);

    const QSize grid = effectiveGrid(in.rows, in.columns);
    layout.rows = grid.height();
    layout.columns = grid.width();
    layout.rowSpacing = bounded(in.rowSpacing, &PrintSettings::rowSpacing);
    layout.columnSpacing = bounded(in.columnSpacing, &PrintSettings::columnSpacing);

    layout.usableWidth = layout.paperWidth - layout.marginLeft - layout.marginRight;
    layout.usableHeight = layout.paperHeight - layout.marginTop - layout.marginBottom;

    const bool exact = in.cardWidth > 0 && in.cardHeight > 0;
    double cellWidth = exact
        ? in.cardWidth
        : (double(layout.usableWidth) - double(layout.columns - 1) * layout.columnSpacing) / layout.columns;
    double cellHeight = exact
        ? in.cardHeight
        : (double(layout.usableHeight) - double(layout.rows - 1) * layout.rowSpacing) / layout.rows;
    // Spacings or margins that leave no room give cells of no size, drawn as nothing, rather
    // than negative cells that would turn the grid inside out.
    cellWidth = std::max(0.0, cellWidth);
    cellHeight = std::max(0.0, cellHeight);
    if (kind == RunKind::Printer) {
        cellWidth = truncToInt(cellWidth);
        cellHeight = truncToInt(cellHeight);
    }
    layout.cellWidth = float(cellWidth);
    layout.cellHeight = float(cellHeight);

    if (layout.countsFromPaperCorner()) {
        layout.originX = layout.marginLeft;
        layout.originY = layout.marginTop;
    }
    if (exact) {
        layout.originX += in.blockLeft;
        layout.originY += in.blockTop;
    }
    layout.bleedX = float(in.bleedX);
    layout.bleedY = float(in.bleedY);
    layout.cutMarks = in.cutMarks;
    layout.cellsPerPage = layout.rows * layout.columns;
    const int cards = std::max(0, cardCount);
    layout.pageCount = cards / layout.cellsPerPage + (cards % layout.cellsPerPage != 0 ? 1 : 0);
    return layout;
}

CellRect cellRect(const PageLayout &layout, int row, int column)
{
    CellRect cell;
    cell.left = float(layout.originX + column * (double(layout.cellWidth) + layout.columnSpacing));
    cell.top = float(layout.originY + row * (double(layout.cellHeight) + layout.rowSpacing));
    cell.width = layout.cellWidth;
    cell.height = layout.cellHeight;
    cell.bleedX = layout.bleedX;
    cell.bleedY = layout.bleedY;
    return cell;
}

namespace {

// Gives the settings' paper, margins, grid and spacings, in the run's unit.
LayoutInput gridInput(const PrintSettings &s, RunKind kind)
{
    LayoutInput in;
    in.paperWidth = s.paperWidth;
    in.paperHeight = s.paperHeight;
    if (s.landscape())
        std::swap(in.paperWidth, in.paperHeight);
    in.marginTop = s.marginTop;
    in.marginBottom = s.marginBottom;
    in.marginLeft = s.marginLeft;
    in.marginRight = s.marginRight;
    in.headerOffset = s.headerOffset;
    in.footerOffset = s.footerOffset;
    in.rows = s.rows;
    in.columns = s.columns;
    in.rowSpacing = s.rowSpacing;
    in.columnSpacing = s.columnSpacing;
    if (kind == RunKind::Preview) {
        for (int *length :
             {&in.paperWidth, &in.paperHeight, &in.marginTop, &in.marginBottom, &in.marginLeft,
              &in.marginRight, &in.headerOffset, &in.footerOffset, &in.rowSpacing, &in.columnSpacing})
            *length /= 10;
    }
    return in;
}

// A picture cropped to fill runs a millimetre past its card where the cut marks show the
// cut and the spacing leaves room for it: at least 2 mm, a millimetre for each of two neighbours.
constexpr int BleedTenths = 10;
constexpr int SpacingForBleed = 2 * BleedTenths;

} // namespace

LayoutInput layoutInput(const PrintSettings &s, RunKind kind)
{
    LayoutInput in = gridInput(s, kind);
    const double scale = kind == RunKind::Preview ? 10.0 : 1.0;
    in.cutMarks = s.withCutMarks();
    if (in.cutMarks && s.fit() == FitMode::CropToFill) {
        in.bleedX = s.columnSpacing >= SpacingForBleed ? BleedTenths / scale : 0.0;
        in.bleedY = s.rowSpacing >= SpacingForBleed ? BleedTenths / scale : 0.0;
    }
    const std::optional<ExactCard> card = exactCard(s);
    if (!card)
        return in;
    // A size that not even one card fits is refused where it is chosen; a run that gets it
    // anyway draws one card from the margin corner.
    const ExactGrid grid = exactGrid(s);
    in.rows = std::max(1, grid.rows);
    in.columns = std::max(1, grid.columns);
    in.cardWidth = card->width / scale;
    in.cardHeight = card->height() / scale;
    // The offset counts from the margins as the run has them: the preview's are whole millimetres.
    in.blockLeft = (s.marginLeft + grid.left) / scale - in.marginLeft;
    in.blockTop = (s.marginTop + grid.top) / scale - in.marginTop;
    return in;
}

QSize pageGrid(const PrintSettings &settings)
{
    const LayoutInput in = layoutInput(settings, RunKind::ImageFiles);
    return effectiveGrid(in.rows, in.columns);
}
