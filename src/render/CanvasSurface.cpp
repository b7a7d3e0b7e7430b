/*
 * Draws pages into an image through one painter that stays open for the canvas's whole life.
 * Callers work in layout units; the painter's scale turns them into pixels, while text is measured
 * without that scale, so line breaks and positions do not depend on the resolution. Each endPage
 * lends the image to the sink and then whitens it for the next page.
 */
#include "render/CanvasSurface.h"

#include "core/Precision.h"
#include "core/TextLines.h"
#include "render/CardPicture.h"
#include "render/PicturePainter.h"

#include <QFontMetrics>
#include <QPen>

#include <cmath>

namespace {

// The canvases draw text at 96 pixels per inch, whatever resolution the saved file claims.
constexpr int CanvasDotsPerMetre = 3780;

} // namespace

// Sizes round up so that a partial pixel still fits: 101 units at 1.5 give 152 pixels. At least
// one pixel each way keeps the image valid for the painter.
CanvasSurface::CanvasSurface(int width, int height, LayoutUnit unit, double pixelsPerUnit)
    : m_unit(unit)
    , m_pixelsPerUnit(pixelsPerUnit > 0 ? pixelsPerUnit : 1.0)
    , m_image(std::max(1, int(std::ceil(width * m_pixelsPerUnit))),
              std::max(1, int(std::ceil(height * m_pixelsPerUnit))), QImage::Format_RGB32)
{
    // Set before the painter begins and fonts are measured, since point sizes become pixels
    // through it.
    m_image.setDotsPerMeterX(CanvasDotsPerMetre);
    m_image.setDotsPerMeterY(CanvasDotsPerMetre);
    m_image.fill(Qt::white);
    m_painter.begin(&m_image);
    m_painter.scale(m_pixelsPerUnit, m_pixelsPerUnit);
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                             | QPainter::SmoothPixmapTransform);
    m_painter.setPen(Qt::black);
    setFont(FontSpec{});
}

CanvasSurface::~CanvasSurface()
{
    m_painter.end();
}

QFont CanvasSurface::canvasFont(const FontSpec &face, LayoutUnit unit)
{
    // A size of 12 becomes 31.7496 in tenths of a millimetre and 3.175 in millimetres, before
    // truncToInt.
    const double size = unit == LayoutUnit::TenthMillimetre ? face.size * 2.6458 : face.size * 25.4 / 96.0;
    return qtFont(face, truncToInt(size));
}

void CanvasSurface::setFont(const FontSpec &font)
{
    m_font = canvasFont(font, m_unit);
    m_painter.setFont(m_font);
}

int CanvasSurface::textWidth(const QString &text)
{
    return QFontMetrics(m_font, &m_image).horizontalAdvance(text);
}

int CanvasSurface::textHeight(const QString &)
{
    return QFontMetrics(m_font, &m_image).height();
}

void CanvasSurface::writeText(int x, int y, const QString &text)
{
    const QFontMetrics metrics(m_font, &m_image);
    int top = y;
    for (const QString &line : textLines(text)) {
        // y is the line's top, but drawText wants the baseline, hence the ascent. Empty lines draw
        // nothing yet still take their height plus 2.
        if (!line.isEmpty())
            m_painter.drawText(QPoint(x, top + metrics.ascent()), line);
        top += textHeight(line.isEmpty() ? QStringLiteral("W") : line) + 2;
    }
}

void CanvasSurface::drawPicture(const CardPicture &picture, const PictureFit &fit)
{
    if (picture.image.isNull() || fit.isEmpty())
        return;
    paintPicture(m_painter, picture.image, QRectF(fit.target), fit);
}

void CanvasSurface::drawLine(const QLineF &line, double width)
{
    m_painter.save();
    // A line a pixel wide falls on whole pixels, solid black, not on two half-grey ones.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
    m_painter.drawLine(line);
    m_painter.restore();
}

void CanvasSurface::endPage()
{
    if (m_sink)
        m_sink(m_image);
    // The sink saw the canvas itself, so it must have copied what it keeps.
    clear();
}

void CanvasSurface::clear()
{
    m_painter.save();
    // The rectangle is in pixels; under a scale of 0.5 it would whiten only a quarter of the page.
    m_painter.resetTransform();
    m_painter.fillRect(m_image.rect(), Qt::white);
    m_painter.restore();
}
