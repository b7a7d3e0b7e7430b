#include "render/CanvasSurface.h"

#include "common/TestRegistry.h"
#include "render/CardPicture.h"

#include <QGuiApplication>
#include <QTest>

namespace {

// Rows of the image that hold any dark pixel, as runs [first, last].
QList<QPair<int, int>> inkBands(const QImage &image)
{
    QList<QPair<int, int>> bands;
    int start = -1;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            bands.append({start, y - 1});
            start = -1;
        }
    }
    return bands;
}

} // namespace

class CanvasSurfaceTest : public QObject {
    Q_OBJECT
private slots:
    void fontSizes_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("canvasSize");
        QTest::newRow("9 pt on the 0.1 mm canvas") << int(LayoutUnit::TenthMillimetre) << 9 << 23;
        QTest::newRow("12 pt on the 0.1 mm canvas") << int(LayoutUnit::TenthMillimetre) << 12 << 31;
        QTest::newRow("9 pt on the 1 mm canvas") << int(LayoutUnit::Millimetre) << 9 << 2;
        QTest::newRow("tiny font still draws") << int(LayoutUnit::Millimetre) << 2 << 1;
    }
    void fontSizes()
    {
        QFETCH(int, unit);
        QFETCH(int, points);
        QFETCH(int, canvasSize);
        FontSpec face;
        face.size = points;
        face.bold = 1;
        const QFont font = CanvasSurface::canvasFont(face, LayoutUnit(unit));
        QCOMPARE(font.pointSize(), canvasSize);
        QVERIFY(font.bold());
        QCOMPARE(font.family(), QStringLiteral("宋体"));
    }

    // A page is drawn in the fonts of the settings alone: the desktop program's window font
    // (a monospaced face with the typewriter hint) must not reach the captions, or text that
    // falls back to another font (Arabic, say) prints in another face than the batch command's.
    void pagesDoNotTakeTheWindowFont()
    {
        const auto page = [] {
            CanvasSurface canvas(400, 80, LayoutUnit::TenthMillimetre);
            FontSpec face;
            face.size = 12;
            canvas.setFont(face);
            canvas.writeText(5, 5, QStringLiteral("علي حسن 王小明"));
            return canvas.image().copy();
        };
        const QImage plain = page();
        const QFont before = QGuiApplication::font();
        QFont window(QStringLiteral("Noto Sans Mono CJK SC"));
        window.setPixelSize(12);
        window.setStyleHint(QFont::TypeWriter);
        QGuiApplication::setFont(window);
        const QImage underTheWindowFont = page();
        QGuiApplication::setFont(before);
        QCOMPARE(underTheWindowFont, plain);
    }

    // Lines break at CR LF, LF and lone CR; each next line starts its height plus 2 lower, an
    // empty line counts, and a break at the very end adds nothing.
    void writeTextLines()
    {
        CanvasSurface canvas(400, 600, LayoutUnit::TenthMillimetre);
        const int step = canvas.textHeight(QStringLiteral("W")) + 2;
        canvas.writeText(10, 5, QStringLiteral("一\r\n一\n\n一\r一\r\n"));
        const auto bands = inkBands(canvas.image());
        QCOMPARE(bands.size(), 4);
        QCOMPARE(bands.at(1).first - bands.at(0).first, step);
        QCOMPARE(bands.at(2).first - bands.at(1).first, 2 * step); // the empty line in between
        QCOMPARE(bands.at(3).first - bands.at(2).first, step);
    }

    void pictureSizeRules_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSizeF>("units");
        QTest::newRow("0.1 mm: one unit per pixel")
            << int(LayoutUnit::TenthMillimetre) << QSize(1600, 1200) << QSizeF(1600, 1200);
        QTest::newRow("1 mm: 11.8 pixels per unit")
            << int(LayoutUnit::Millimetre) << QSize(1600, 1200) << QSizeF(1600 / 11.8, 1200 / 11.8);
        QTest::newRow("1 mm: small picture, not cut to nothing")
            << int(LayoutUnit::Millimetre) << QSize(11, 24) << QSizeF(11 / 11.8, 24 / 11.8);
    }
    void pictureSizeRules()
    {
        QFETCH(int, unit);
        QFETCH(QSize, pixels);
        QFETCH(QSizeF, units);
        CanvasSurface canvas(10, 10, LayoutUnit(unit));
        CardPicture picture;
        picture.size = pixels;
        QCOMPARE(canvas.pictureSize(picture), units);
    }

    void endPageHandsOverAndClears()
    {
        CanvasSurface canvas(50, 40, LayoutUnit::TenthMillimetre);
        CardPicture picture;
        picture.image = QImage(2, 2, QImage::Format_RGB32);
        picture.image.fill(Qt::blue);
        picture.size = QSize(2, 2);
        canvas.drawPicture(picture, PictureFit{QRect(10, 10, 20, 10), {}, false});
        QImage handed;
        canvas.setPageSink([&](const QImage &page) { handed = page.copy(); });
        canvas.endPage();
        QCOMPARE(handed.size(), QSize(50, 40));
        QCOMPARE(handed.pixelColor(15, 15), QColor(Qt::blue));
        QCOMPARE(canvas.image().pixelColor(15, 15), QColor(Qt::white));
    }
};

QUILLMERE_TEST(CanvasSurfaceTest)
#include "CanvasSurfaceTest.moc"
