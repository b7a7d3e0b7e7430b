#pragma once

#include "render/DrawingSurface.h"

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QStringList>

#include <algorithm>

class QPagedPaintDevice;

// A line of text as it was drawn on a sheet: what the document's text layer must read back, and
// where, in device dots (y downward): the left end of its baseline and its advance.
struct DrawnLine {
    QString text;
    QPointF origin;
    double width = 0;
};

// A printed page: a paged device (the document a printer receives, or a PDF file) drawn in
// tenths of a millimetre. (0, 0) is the corner of the device's printable area with the margins
// added; fonts keep their physical size; a picture pixel counts as one device dot.
//
// A sheet that has been ended is followed by the next one only when something is drawn, so the
// last endPage leaves no empty sheet behind; an endPage with nothing drawn since the previous one
// still puts out a blank sheet.
class PrinterSurface : public DrawingSurface {
public:
    // The device's page layout is set; painting starts here. marginLeft and marginTop are in
    // tenths of a millimetre.
    PrinterSurface(QPagedPaintDevice &device, int marginLeft, int marginTop);
    ~PrinterSurface() override;

    // False when the device could not be opened for painting: nothing will come out.
    bool isActive() const { return m_painter.isActive(); }

    // From now on nothing is drawn and no sheet is added: the document was cancelled. Measuring
    // still works, so a run can go through its remaining cards.
    void stopOutput() { m_stopped = true; }
    bool outputStopped() const { return m_stopped; }

    // Ends the document. False when it was never opened or could not be completed.
    bool finish();

    int sheets() const { return m_sheets; } // sheets put out so far

    // The lines of text drawn on each sheet, in the order they were drawn.
    const QList<QList<DrawnLine>> &textPerSheet() const { return m_text; }

    void setFont(const FontSpec &font) override;
    int textWidth(const QString &text) override;
    int textHeight(const QString &text) override;
    void writeText(int x, int y, const QString &text) override;
    double picturePixelsPerUnit() const override { return m_dotsPerUnit; }
    double devicePixelsPerUnit() const override { return pictureDotsPerUnit(m_dotsPerUnit); }
    // Gives the dots of a device of that resolution in a tenth of a millimetre.
    static double dotsPerUnitAt(int dotsPerInch) { return dotsPerInch / 254.0; }
    // Pictures are sent at no more than 300 dots per inch: a photo gains nothing visible beyond
    // that, and a 1200 dpi printer would otherwise get sixteen times the data.
    static double pictureDotsPerUnit(double dotsPerUnit) { return std::min(dotsPerUnit, 300 / 254.0); }
    void drawPicture(const CardPicture &picture, const PictureFit &fit) override;
    void drawLine(const QLineF &line, double width) override;
    void endPage() override;

private:
    bool readyToDraw(); // starts the next sheet when the previous one was ended
    double deviceX(double x) const { return (x + m_marginLeft) * m_dotsPerUnit; }
    double deviceY(double y) const { return (y + m_marginTop) * m_dotsPerUnit; }

    QPagedPaintDevice &m_device;
    double m_dotsPerUnit;
    int m_marginLeft;
    int m_marginTop;
    QPainter m_painter;
    QFont m_font;
    bool m_sheetEnded = false;
    bool m_stopped = false;
    int m_sheets = 0;
    QList<QList<DrawnLine>> m_text;
};
