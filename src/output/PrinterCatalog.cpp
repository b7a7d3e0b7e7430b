/*
 * Answers questions about the installed printers by asking Qt afresh on every call: their names,
 * the default one, the papers a printer offers, and one paper's size with its unprintable edges.
 * The paper's display name is the key between calls: paperForm() compares against the same text
 * that paperNames() hands out, so the two must change together.
 */
#include "PrinterCatalog.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace {

// Rounds to the nearest whole number, since a cast alone would cut off a product that lands a hair
// under it: 215.9 mm must give 215900, not 215899.
int micrometres(double millimetres)
{
    return int(std::lround(millimetres * 1000.0));
}

// Margins are kept in the layout's own unit; the minimum margins of a printer come in points.
double toMillimetres(double value, QPageLayout::Unit unit)
{
    switch (unit) {
    case QPageLayout::Millimeter: return value;
    case QPageLayout::Point: return value * 25.4 / 72.0;
    case QPageLayout::Inch: return value * 25.4;
    case QPageLayout::Pica: return value * 25.4 / 6.0;
    case QPageLayout::Didot: return value * 0.375972;
    case QPageLayout::Cicero: return value * 4.511664;
    }
    return value;
}

} // namespace

namespace PrinterCatalog {

QStringList printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

QStringList paperNames(const QString &printer)
{
    QStringList names;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull())
        return names;
    for (const QPageSize &size : info.supportedPageSizes())
        names << size.name();
    return names;
}

std::optional<PaperForm> paperForm(const QString &printer, const QString &paperName)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull())
        return std::nullopt;
    // The first paper with this name wins; a name the printer does not offer ends in nullopt, as
    // an unknown printer does.
    for (const QPageSize &size : info.supportedPageSizes()) {
        if (size.name() != paperName)
            continue;
        PaperForm form;
        const QSizeF mm = size.size(QPageSize::Millimeter);
        form.width = micrometres(mm.width());
        form.height = micrometres(mm.height());

        // The printable area as the printer reports it for this form, held in portrait.
        QPrinter device(info, QPrinter::HighResolution);
        device.setPageOrientation(QPageLayout::Portrait);
        // The minimum margins depend on the paper, so the layout is read only after the size is
        // set.
        device.setPageSize(size);
        const QPageLayout layout = device.pageLayout();
        const QMarginsF margins = layout.minimumMargins();
        // A margin of 18 points, for example, becomes 6.35 mm and is stored as 6350.
        form.marginLeft = micrometres(toMillimetres(margins.left(), layout.units()));
        form.marginTop = micrometres(toMillimetres(margins.top(), layout.units()));
        form.marginRight = micrometres(toMillimetres(margins.right(), layout.units()));
        form.marginBottom = micrometres(toMillimetres(margins.bottom(), layout.units()));
        return form;
    }
    return std::nullopt;
}

} // namespace PrinterCatalog
