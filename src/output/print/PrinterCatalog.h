#pragma once

#include <QMarginsF>
#include <QString>
#include <QStringList>

#include <optional>

class QPageSize;

// The printers of the system and their paper, as the print service lists them. This only asks:
// the system's default printer is never changed here.
namespace PrinterCatalog {

// Lists every installed printer, in the order the system lists them; none without a print service.
QStringList printerNames();

// Tells whether the printer, or the printer instance ("PDF/draft"), is one of those.
bool exists(const QString &printer);

// Tells whether the print service answers at all: a printer missing from the list of a service
// that has stopped, or cannot be reached, is not missing from the system.
bool serviceReachable();

// Gives what a run says when the print service could not be reached, naming the printer.
QString serviceDownMessage(const QString &printer);

// Gives the system's default printer, or "" when there is none.
QString defaultPrinterName();

// Lists the paper forms a printer knows, in the system's order; none for an unknown printer. With
// no printer named (""), it lists the common paper sizes, so that PDF files can be made on a
// machine without printers.
QStringList paperNames(const QString &printer);

// A paper form held in portrait, in thousandths of a millimetre: its size and the margins of the
// area the printer can print on.
struct PaperForm {
    int width = 0;
    int height = 0;
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;

    bool operator==(const PaperForm &) const = default;
};

// Gives the paper form of that name; none when the printer is unknown or does not know the form.
// With no printer named, a common size whose printable area is the whole sheet.
std::optional<PaperForm> paperForm(const QString &printer, const QString &paperName);

// How a printer prints on a paper held in portrait: its resolution and the margins of the area it
// can print on, in millimetres. device() gives none for an unknown printer.
struct Device {
    int dotsPerInch = 0;
    QMarginsF printable;
};
std::optional<Device> device(const QString &printer, const QPageSize &paper);

} // namespace PrinterCatalog
