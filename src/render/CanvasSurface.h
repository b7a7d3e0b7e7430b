#pragma once

#include "layout/PageLayout.h"
#include "render/DrawingSurface.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <functional>

// An off-screen page: a white QImage of one pixel per unit (0.1 mm for image files, 1 mm for the
// preview). endPage hands the finished page to the run and clears the canvas.
//
// A canvas may hold more pixels per unit than one (the large preview on a screen): everything is
// laid out and measured in units exactly as on the one-pixel canvas, only drawn finer.
class CanvasSurface : public DrawingSurface {
public:
    using PageSink = std::function<void(const QImage &page)>;

    CanvasSurface(int width, int height, LayoutUnit unit, double pixelsPerUnit = 1.0);
    ~CanvasSurface() override;

    void setPageSink(PageSink sink) { m_sink = std::move(sink); }

    void setFont(const FontSpec &font) override;
    int textWidth(const QString &text) override;
    int textHeight(const QString &text) override;
    void writeText(int x, int y, const QString &text) override;
    double picturePixelsPerUnit() const override { return picturePixelsPerUnitOf(m_unit); }
    // Gives the picture pixels a unit takes: one on the 0.1 mm canvas; on the millimetre canvas
    // 11.8, about 300 dots per inch.
    static double picturePixelsPerUnitOf(LayoutUnit unit)
    {
        return unit == LayoutUnit::TenthMillimetre ? 1.0 : 11.8;
    }
    double devicePixelsPerUnit() const override { return m_pixelsPerUnit; }
    void drawPicture(const CardPicture &picture, const PictureFit &fit) override;
    void drawLine(const QLineF &line, double width) override;
    void endPage() override;

    const QImage &image() const { return m_image; }
    void clear();

    // Gives the font a canvas uses for a font of the settings: its size replaced by a value that,
    // rendered as points at 96 pixels per inch, keeps about the printed size.
    static QFont canvasFont(const FontSpec &font, LayoutUnit unit);

private:
    LayoutUnit m_unit;
    double m_pixelsPerUnit;
    QImage m_image;
    QPainter m_painter;
    QFont m_font;
    PageSink m_sink;
};
