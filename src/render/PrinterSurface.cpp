/*
 * Draws text, pictures and lines on a paged device through one QPainter, turning units into device
 * dots. Every drawing method asks readyToDraw first, which starts the sheet that endPage left
 * pending. Measuring needs only the font and the device, so it does not depend on the painter
 * being active.
 */
#include "render/PrinterSurface.h"

#include "core/Precision.h"
#include "core/TextLines.h"
#include "render/CardPicture.h"
#include "render/PicturePainter.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPen>

PrinterSurface::PrinterSurface(QPagedPaintDevice &device, int marginLeft, int marginTop)
    : m_device(device)
    , m_dotsPerUnit(dotsPerUnitAt(device.logicalDpiX()))
    , m_marginLeft(marginLeft)
    , m_marginTop(marginTop)
{
    // When begin fails the painter stays inactive and m_sheets stays 0; every drawing method then
    // returns early.
    if (m_painter.begin(&device)) {
        m_sheets = 1; // the first sheet starts with the document
        m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                 | QPainter::SmoothPixmapTransform);
        m_painter.setPen(Qt::black);
    }
    setFont(FontSpec{});
}

PrinterSurface::~PrinterSurface()
{
    // Ends the document if finish() was not called; after finish() the painter is inactive and is
    // not ended twice.
    if (m_painter.isActive())
        m_painter.end();
}

bool PrinterSurface::finish()
{
    return m_painter.isActive() && m_painter.end();
}

void PrinterSurface::setFont(const FontSpec &font)
{
    // The font is measured against the device, so that a point is a point on paper.
    m_font = QFont(qtFont(font, font.size), &m_device);
    if (m_painter.isActive())
        m_painter.setFont(m_font);
}

int PrinterSurface::textWidth(const QString &text)
{
    // At 300 dpi a unit is 300 / 254 dots, so a text 600 dots wide measures 508 units.
    return truncToInt(QFontMetricsF(m_font, &m_device).horizontalAdvance(text) / m_dotsPerUnit);
}

int PrinterSurface::textHeight(const QString &)
{
    return truncToInt(QFontMetricsF(m_font, &m_device).height() / m_dotsPerUnit);
}

void PrinterSurface::writeText(int x, int y, const QString &text)
{
    // Asked before looking at the text, so even an empty text starts a pending sheet.
    if (!readyToDraw())
        return;
    const QFontMetricsF metrics(m_font, &m_device);
    double top = deviceY(y);
    for (const QString &line : textLines(text)) {
        if (!line.isEmpty()) {
            // drawText takes the baseline, so the ascent is added to make y the top of the line.
            const QPointF origin(deviceX(x), top + metrics.ascent());
            m_painter.drawText(origin, line);
            // Sheets without text get empty lists, so that index m_sheets - 1 fits: a first text
            // on sheet 3 adds three lists.
            while (m_text.size() < m_sheets)
                m_text.append(QList<DrawnLine>());
            m_text[m_sheets - 1].append({line, origin, metrics.horizontalAdvance(line)});
        }
        // The next line goes lower by this line's height in whole units, then two device dots.
        top += textHeight(line.isEmpty() ? QStringLiteral("W") : line) * m_dotsPerUnit + 2;
    }
}

void PrinterSurface::drawPicture(const CardPicture &picture, const PictureFit &fit)
{
    // readyToDraw comes last because it may add a sheet, which a picture with nothing to show must
    // not do.
    if (picture.image.isNull() || fit.isEmpty() || !readyToDraw())
        return;
    const QRect &t = fit.target;
    paintPicture(m_painter, picture.image,
                 QRectF(deviceX(t.x()), deviceY(t.y()), t.width() * m_dotsPerUnit,
                        t.height() * m_dotsPerUnit),
                 fit);
}

void PrinterSurface::drawLine(const QLineF &line, double width)
{
    if (!readyToDraw())
        return;
    // Saving and restoring keeps this pen from the text drawn later.
    m_painter.save();
    m_painter.setPen(QPen(Qt::black, width * m_dotsPerUnit, Qt::SolidLine, Qt::FlatCap));
    m_painter.drawLine(
        QLineF(deviceX(line.x1()), deviceY(line.y1()), deviceX(line.x2()), deviceY(line.y2())));
    m_painter.restore();
}

void PrinterSurface::endPage()
{
    if (m_stopped || !m_painter.isActive())
        return;
    // Nothing drawn since the last sheet ended: this page is a blank sheet of its own.
    if (m_sheetEnded && m_device.newPage())
        ++m_sheets;
    // After a drawn sheet only this flag is set; a second endPage in a row finds it set and adds
    // the blank sheet.
    m_sheetEnded = true;
}

bool PrinterSurface::readyToDraw()
{
    if (m_stopped || !m_painter.isActive())
        return false;
    if (m_sheetEnded) {
        // On failure m_sheetEnded stays set, so the next drawing call tries again and the sheet is
        // not counted.
        if (!m_device.newPage())
            return false;
        ++m_sheets;
        m_sheetEnded = false;
    }
    return true;
}
