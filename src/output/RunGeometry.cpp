/*
 * Works out the page layout of a run and the scales its pictures are decoded at. The settings
 * choose an OutputTarget; RunGeometry::of() then leads image files to the canvas scales and the
 * other targets to document(), where a PDF file and a printer differ only in dots per inch. On
 * both ways the layout comes first, because the picture geometry is measured from it.
 */
#include "output/RunGeometry.h"

#include "core/PrintSettings.h"
#include "output/print/PrinterRun.h"
#include "render/CanvasSurface.h"
#include "render/PrinterSurface.h"

#include <algorithm>

// The image file choice is tested first, so it wins even while a printer name is still set.
OutputTarget OutputTarget::of(const PrintSettings &settings)
{
    if (settings.intoImageFiles())
        return imageFiles();
    if (settings.printerName == PdfFilePrinterName)
        return pdfFiles();
    return printerNamed(settings.printerName);
}

int documentDotsPerInch(const PrinterCatalog::Device &printer)
{
    return std::max(72, printer.dotsPerInch);
}

QPageSize paperOf(const PrintSettings &settings)
{
    // The settings hold tenths of a millimetre: 2100 by 2970 gives 210 by 297 mm, which is A4. A
    // side of zero or less makes the size empty, and A4 then stands in.
    const QSizeF millimetres(settings.paperWidth / 10.0, settings.paperHeight / 10.0);
    if (millimetres.isEmpty())
        return QPageSize(QPageSize::A4);
    return QPageSize(millimetres, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

RunGeometry RunGeometry::imageFiles(const PrintSettings &settings, int cards)
{
    RunGeometry run;
    run.layout = computeLayout(layoutInput(settings, RunKind::ImageFiles), RunKind::ImageFiles, cards);
    run.pictures = CardPictureSource::Geometry::of(run.layout, settings.optimisation,
                                                   CanvasSurface::picturePixelsPerUnitOf(
                                                       LayoutUnit::TenthMillimetre),
                                                   1.0);
    return run;
}

RunGeometry RunGeometry::document(const PrintSettings &settings, int dotsPerInch, int cards)
{
    RunGeometry run;
    run.layout = computeLayout(layoutInput(settings, RunKind::Printer), RunKind::Printer, cards);
    const double dots = PrinterSurface::dotsPerUnitAt(dotsPerInch);
    run.pictures = CardPictureSource::Geometry::of(run.layout, settings.optimisation, dots,
                                                   PrinterSurface::pictureDotsPerUnit(dots));
    return run;
}

RunGeometry RunGeometry::of(const OutputTarget &target, const PrintSettings &settings, int cards)
{
    switch (target.kind) {
    case OutputTarget::Kind::ImageFiles:
        return imageFiles(settings, cards);
    case OutputTarget::Kind::PdfFiles:
        break;
    case OutputTarget::Kind::Printer:
        // A printer that is not found leaves the switch and shares the return below with PDF
        // files.
        if (const auto printer = PrinterCatalog::device(target.printer, paperOf(settings)))
            return document(settings, documentDotsPerInch(*printer), cards);
        break;
    }
    return document(settings, PdfFileDotsPerInch, cards);
}
