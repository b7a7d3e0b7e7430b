#pragma once

#include "render/CardPictureLoader.h"
#include "render/HeaderFooter.h"
#include "render/RunObserver.h"

#include <QSet>
#include <QString>
#include <QTime>

struct PrintJob;
struct PrintSettings;

// The printer list's own item that makes a PDF file instead of printing.
inline const QString PdfFilePrinterName = QStringLiteral("PDF 文件");

struct PrintOutcome {
    QString documentName;
    QString file;              // the PDF written (PDF output only)
    int printerJob = 0;        // the job number CUPS gave the document
    QString error;             // in Chinese, naming the printer or the file; empty when all went well
    QString notice;            // printed, but later than the user may expect (a paused printer)
    bool cancelled = false;    // the user cancelled the document: nothing was sent
    bool folderFailed = false; // the folder could not take the file: no use sending it more
    bool serviceDown = false;  // the print service could not be reached: no use sending it more
    int pages = 0;             // pages composed
    int sheets = 0;            // sheets in the document
    int missingPictures = 0;
    QSet<QString> missingPaths; // the paths of those cards, each once
    int unreadablePictures = 0;
    QSet<QString> unreadablePaths; // the paths of those cards, each once

    bool ok() const { return error.isEmpty(); }
};

// Gives the name of a printed document: the time as h*10000 + m*100 + s, "_宽高：", the paper width
// "×" height in tenths of a millimetre as the settings hold them, "，方向：", the orientation,
// "-" and a random number from 1000 to 9999.
QString documentName(const PrintSettings &settings, const QTime &time, int random);

// Prints one job on the settings' printer as one document named by documentName: paper of the
// settings' size and orientation, the copies passed to the printer (below 1 prints one), every
// page drawn once. The document goes to CUPS as a whole when it is complete; a cancelled or
// unfinished document (the observer ended the run) is not sent. The system's default printer is
// never changed.
PrintOutcome printJob(const PrintJob &job, const PrintSettings &settings, PrintRunObserver *observer,
                      const Clock &clock = systemClock(), const JobPictures &pictures = {});

// Writes the same pages as a PDF file in the folder, named by the image-file rule with ".pdf": one
// document per job, pages at the paper size, text as text, each picture at the resolution it is
// drawn at. Written whole or not at all.
PrintOutcome exportPdf(const QString &folder, const PrintJob &job, const PrintSettings &settings,
                       PrintRunObserver *observer, const Clock &clock = systemClock(),
                       const JobPictures &pictures = {});
