#include "output/print/PrinterCatalog.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <cmath>

namespace {

int micrometres(double millimetres)
{
    return int(std::lround(millimetres * 1000.0));
}

// Converts a length to millimetres: margins are kept in the layout's own unit, and the minimum
// margins of a printer come in points.
double toMillimetres(double value, QPageLayout::Unit unit)
{
    switch (unit) {
    case QPageLayout::Millimeter:
        return value;
    case QPageLayout::Point:
        return value * 25.4 / 72.0;
    case QPageLayout::Inch:
        return value * 25.4;
    case QPageLayout::Pica:
        return value * 25.4 / 6.0;
    case QPageLayout::Didot:
        return value * 0.375972;
    case QPageLayout::Cicero:
        return value * 4.511664;
    }
    return value;
}

// What a machine without printers offers for PDF files.
constexpr QPageSize::PageSizeId commonPaper[] = {QPageSize::A3,     QPageSize::A4,   QPageSize::A5,
                                                 QPageSize::A6,     QPageSize::B4,   QPageSize::B5,
                                                 QPageSize::Letter, QPageSize::Legal};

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
    if (printer.isEmpty()) {
        for (const QPageSize::PageSizeId id : commonPaper)
            names << QPageSize(id).name();
        return names;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull())
        return names;
    for (const QPageSize &size : info.supportedPageSizes())
        names << size.name();
    return names;
}

std::optional<PaperForm> paperForm(const QString &printer, const QString &paperName)
{
    QList<QPageSize> sizes;
    if (printer.isEmpty()) {
        for (const QPageSize::PageSizeId id : commonPaper)
            sizes << QPageSize(id);
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        if (info.isNull())
            return std::nullopt;
        sizes = info.supportedPageSizes();
    }
    for (const QPageSize &size : std::as_const(sizes)) {
        if (size.name() != paperName)
            continue;
        PaperForm form;
        const QSizeF mm = size.size(QPageSize::Millimeter);
        form.width = micrometres(mm.width());
        form.height = micrometres(mm.height());
        if (printer.isEmpty())
            return form;
        const QMarginsF margins = device(printer, size).value_or(Device{}).printable;
        form.marginLeft = micrometres(margins.left());
        form.marginTop = micrometres(margins.top());
        form.marginRight = micrometres(margins.right());
        form.marginBottom = micrometres(margins.bottom());
        return form;
    }
    return std::nullopt;
}

bool exists(const QString &printer)
{
    // The list, not a lookup by name: the print service hands out its queue for any instance
    // name after a "/", also one never made ("PDF/draf") or none at all ("PDF/").
    return !printer.isEmpty() && printerNames().contains(printer);
}

bool serviceReachable()
{
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 10000,
                                nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

QString serviceDownMessage(const QString &printer)
{
    return QStringLiteral("无法连接打印服务（打印服务已停止，或连接不上），没有打印到“%1”。").arg(printer);
}

std::optional<Device> device(const QString &printer, const QPageSize &paper)
{
    if (!exists(printer))
        return std::nullopt;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull())
        return std::nullopt;
    // The printable area is taken as the printer reports it for this paper, held in portrait.
    QPrinter device(info, QPrinter::HighResolution);
    device.setPageOrientation(QPageLayout::Portrait);
    device.setPageSize(paper);
    const QPageLayout layout = device.pageLayout();
    const QMarginsF m = layout.minimumMargins();
    const QPageLayout::Unit unit = layout.units();
    return Device{device.resolution(),
                  QMarginsF(toMillimetres(m.left(), unit), toMillimetres(m.top(), unit),
                            toMillimetres(m.right(), unit), toMillimetres(m.bottom(), unit))};
}

} // namespace PrinterCatalog
