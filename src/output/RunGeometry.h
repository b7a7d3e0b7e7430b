#pragma once

#include "layout/PageLayout.h"
#include "output/print/PrinterCatalog.h"
#include "render/CardPictureLoader.h"

#include <QPageSize>
#include <QString>

struct PrintSettings;

// Where a run puts its pages, as far as the pictures on them care: each output decodes them at
// its own resolution. The check before printing is told it too.
struct OutputTarget {
    enum class Kind {
        ImageFiles,
        PdfFiles,
        Printer
    };
    Kind kind = Kind::ImageFiles;
    QString printer; // Printer: its name, an instance ("PDF/draft") too

    static OutputTarget imageFiles() { return {Kind::ImageFiles, QString()}; }
    static OutputTarget pdfFiles() { return {Kind::PdfFiles, QString()}; }
    static OutputTarget printerNamed(const QString &name) { return {Kind::Printer, name}; }
    // Gives the output the settings choose: image files when "打印成图片" is ticked, PDF files for the
    // printer list's "PDF 文件", otherwise the printer they name.
    static OutputTarget of(const PrintSettings &settings);
};

// PDF files are drawn at one dot per 0.1 mm, so that pictures keep the sizes they have in the
// image files.
inline constexpr int PdfFileDotsPerInch = 254;

// Gives the resolution a printer's document is drawn at: the printer's own, 72 at least.
int documentDotsPerInch(const PrinterCatalog::Device &printer);

// Gives the paper a printed document is laid out on: a size within a fraction of a millimetre of a
// standard one gets its name (A4, Letter), which is what the printer is told to feed.
QPageSize paperOf(const PrintSettings &settings);

// The page layout of a run and the geometry it decodes its pictures at: the cells of the layout,
// the picture pixels and device pixels of a unit on its surface. The runs and the check before
// printing take it from here, so that the check decodes every picture at the size its run will.
struct RunGeometry {
    PageLayout layout;
    CardPictureSource::Geometry pictures;

    // Gives the geometry of image files: the 0.1 mm canvas, one pixel per unit.
    static RunGeometry imageFiles(const PrintSettings &settings, int cards);
    // Gives the geometry of a printed document, a printer's or a PDF file's, drawn at that
    // resolution.
    static RunGeometry document(const PrintSettings &settings, int dotsPerInch, int cards);
    // Gives the geometry of a target's run. A printer that is not there (or none named) is measured
    // as a PDF file: its run will not start, and the pictures are then at least read as a document
    // reads them.
    static RunGeometry of(const OutputTarget &target, const PrintSettings &settings, int cards = 0);
};
