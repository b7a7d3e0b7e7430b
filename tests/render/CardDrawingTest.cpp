#include "render/CardDrawing.h"

#include "RecordingSurface.h"
#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "core/PrintSettings.h"
#include "layout/PageLayout.h"
#include "render/CanvasSurface.h"

#include <QPainter>
#include <QTest>

namespace {

// The worked example's card: a 400 × 600 cell whose photo area is 300 × 300 at (50, 37.5).
PrintSettings exampleCard(int fitMode = 0, int captionAlign = 0)
{
    PrintSettings s;
    s.photoArea = {0.125f, 0.0625f, 0.75f, 0.5f};
    s.textArea = {0.125f, 0.75f, 0.75f, 0.2f};
    s.fitMode = fitMode;
    s.captionAlign = captionAlign;
    return s;
}

const CellRect exampleCell{0, 0, 400, 600};

CardPicture solid(int width, int height, QColor colour = Qt::red)
{
    CardPicture picture;
    picture.image = QImage(width, height, QImage::Format_RGB32);
    picture.image.fill(colour);
    picture.size = picture.image.size();
    return picture;
}

} // namespace

class CardDrawingTest : public QObject {
    Q_OBJECT
private slots:
    void fitModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("drawn");
        // r = 1.3333334 in single precision: 300 / r is 224.99998, so the height is 224.
        QTest::newRow("0 wide picture") << 0 << QSize(1600, 1200) << QRect(50, 75, 300, 224);
        QTest::newRow("0 tall picture") << 0 << QSize(1200, 1600) << QRect(87, 37, 225, 300);
        QTest::newRow("1 fills the area") << 1 << QSize(1600, 1200) << QRect(50, 37, 300, 300);
        QTest::newRow("2 actual size, centred, spilling")
            << 2 << QSize(1600, 1200) << QRect(-600, -412, 1600, 1200);
        QTest::newRow("3 scaled at the corner") << 3 << QSize(1600, 1200) << QRect(50, 37, 300, 224);
        QTest::newRow("4 actual size at the corner") << 4 << QSize(1600, 1200) << QRect(50, 37, 1600, 1200);
        QTest::newRow("0 square fills square") << 0 << QSize(500, 500) << QRect(50, 37, 300, 300);
        QTest::newRow("1 square fills square") << 1 << QSize(500, 500) << QRect(50, 37, 300, 300);
        QTest::newRow("3 square fills square") << 3 << QSize(500, 500) << QRect(50, 37, 300, 300);
        QTest::newRow("unknown mode draws as 0") << 9 << QSize(1600, 1200) << QRect(50, 75, 300, 224);
        QTest::newRow("small picture is enlarged in 0") << 0 << QSize(40, 30) << QRect(50, 75, 300, 224);
    }
    void fitModes()
    {
        QFETCH(int, mode);
        QFETCH(QSize, picture);
        QFETCH(QRect, drawn);
        RecordingSurface surface;
        CardPicture p;
        p.size = picture;
        drawCard(surface, p, exampleCell, QString(), exampleCard(mode));
        QCOMPARE(surface.pictures, QList<QRect>{drawn});
        QVERIFY(surface.texts.isEmpty());
    }

    void cellOffsetAndDegenerateAreas()
    {
        RecordingSurface surface;
        CardPicture p;
        p.size = QSize(1600, 1200);
        drawCard(surface, p, CellRect{814.5f, 720, 400, 600}, QString(), exampleCard());
        QCOMPARE(surface.pictures.value(0), QRect(864, 795, 300, 224));

        // A photo area of no height, or a cell of no size, draws nothing and does not crash.
        PrintSettings flat = exampleCard();
        flat.photoArea.height = 0;
        surface.pictures.clear();
        drawCard(surface, p, exampleCell, QString(), flat);
        drawCard(surface, p, CellRect{0, 0, 0, 0}, QString(), exampleCard(2 /* actual size */));
        drawCard(surface, CardPicture{}, exampleCell, QString(), exampleCard());
        QCOMPARE(surface.pictures.size(), 1); // only the actual-size picture has a size
    }

    // Three lines in a text area 300 wide at (50, 450): every character is 10 wide, lines 20 high.
    void captionAlignment_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("written"); // "x,y,text"
        const QString three = QStringLiteral("张三\r\n一年级二班\r\n\r\n");
        QTest::newRow("centred, each line on its own width")
            << 0 << three << QStringList{"190,450,张三", "175,470,一年级二班", "200,490,"};
        QTest::newRow("left, one call 2 units in") << 1 << three << QStringList{"52,450," + three};
        QTest::newRow("right, ending 2 units inside")
            << 2 << three << QStringList{"328,450,张三", "298,470,一年级二班", "348,490,"};
        QTest::newRow("centred, a line feed breaks as CR LF does")
            << 0 << QStringLiteral("张三\n一年级二班\r\n\n")
            << QStringList{"190,450,张三", "175,470,一年级二班", "200,490,"};
        QTest::newRow("right, a line feed breaks as CR LF does")
            << 2 << QStringLiteral("张三\n一年级二班\r\r\n")
            << QStringList{"328,450,张三", "298,470,一年级二班", "348,490,"};
        QTest::newRow("too wide runs left of the area")
            << 0 << QString(40, QChar(u'字')) << QStringList{"0,450," + QString(40, QChar(u'字'))};
        QTest::newRow("empty caption draws nothing") << 0 << QString() << QStringList{};
    }
    void captionAlignment()
    {
        QFETCH(int, align);
        QFETCH(QString, caption);
        QFETCH(QStringList, written);
        RecordingSurface surface;
        drawCard(surface, CardPicture{}, exampleCell, caption, exampleCard(0, align));
        QStringList actual;
        for (const auto &t : surface.texts)
            actual << QStringLiteral("%1,%2,%3").arg(t.x).arg(t.y).arg(t.text);
        QCOMPARE(actual, written);
    }

    // On a real canvas, in every alignment, a caption broken by line feeds (a table cell with a
    // line break, "\n" in a job file) is the caption broken by CR LF, pixel for pixel.
    void lineFeedDrawnAsCrLf_data()
    {
        QTest::addColumn<int>("align");
        QTest::newRow("centred") << 0;
        QTest::newRow("left") << 1;
        QTest::newRow("right") << 2;
    }
    void lineFeedDrawnAsCrLf()
    {
        QFETCH(int, align);
        const auto drawn = [&](const QString &caption) {
            CanvasSurface canvas(400, 600, LayoutUnit::TenthMillimetre);
            drawCard(canvas, CardPicture{}, exampleCell, caption, exampleCard(0, align));
            return canvas.image();
        };
        const QImage crLf = drawn(QStringLiteral("王小明\r\n一年级二班"));
        QVERIFY(crLf != drawn(QStringLiteral("王小明")));
        QCOMPARE(drawn(QStringLiteral("王小明\n一年级二班")), crLf);
    }

    // The same card on a real 0.1 mm canvas: the picture's pixels land exactly in its rectangle.
    // Crop to fill (5) and turn to fit (6), drawn: a red picture whose left edge is a blue band
    // and whose top edge a green band (a tenth of each side), in a photo area that is the whole
    // cell. Crop to fill covers the area and cuts the overflow off both sides evenly, so a band
    // on a side that overflows disappears; turn to fit turns the picture a quarter clockwise when
    // one of the two is wider than high and the other higher than wide (the blue band then runs
    // along the top, the green along the right), and fits it as mode 0.
    void cropAndTurnPixels_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QList<QColor>>("colours");
        const QColor red(Qt::red), blue(Qt::blue), green(Qt::green), white(Qt::white);
        const QSize wide(400, 200), tall(200, 400), square(300, 300);
        using P = QList<QPoint>;
        using C = QList<QColor>;
        // 5: the corners of the area are always covered.
        QTest::newRow("5 wide in wide")
            << 5 << wide << wide << P{{5, 100}, {200, 5}, {399, 199}} << C{blue, green, red};
        QTest::newRow("5 wide in tall: sides cut")
            << 5 << wide << tall << P{{5, 200}, {100, 5}, {199, 399}} << C{red, green, red};
        QTest::newRow("5 wide in square: sides cut")
            << 5 << wide << square << P{{5, 150}, {150, 5}, {299, 299}} << C{red, green, red};
        QTest::newRow("5 tall in wide: top and bottom cut")
            << 5 << tall << wide << P{{200, 5}, {5, 100}, {399, 199}} << C{red, blue, red};
        QTest::newRow("5 tall in tall")
            << 5 << tall << tall << P{{5, 200}, {100, 5}, {199, 399}} << C{blue, green, red};
        QTest::newRow("5 tall in square: top and bottom cut")
            << 5 << tall << square << P{{150, 5}, {5, 150}, {299, 299}} << C{red, blue, red};
        QTest::newRow("5 square in wide: top and bottom cut")
            << 5 << square << wide << P{{200, 5}, {5, 100}, {399, 199}} << C{red, blue, red};
        QTest::newRow("5 square in tall: sides cut")
            << 5 << square << tall << P{{5, 200}, {100, 5}, {199, 399}} << C{red, green, red};
        QTest::newRow("5 square in square")
            << 5 << square << square << P{{5, 150}, {150, 5}, {299, 299}} << C{blue, green, red};
        // 6: turned only where one is wide and the other tall; a square never turns.
        QTest::newRow("6 wide in wide")
            << 6 << wide << wide << P{{5, 100}, {200, 5}, {395, 195}} << C{blue, green, red};
        QTest::newRow("6 wide in tall: turned")
            << 6 << wide << tall << P{{100, 5}, {195, 200}, {5, 200}} << C{blue, green, red};
        QTest::newRow("6 wide in square: as 0")
            << 6 << wide << square << P{{5, 150}, {150, 80}, {150, 30}} << C{blue, green, white};
        QTest::newRow("6 tall in wide: turned")
            << 6 << tall << wide << P{{200, 5}, {395, 100}, {5, 100}} << C{blue, green, red};
        QTest::newRow("6 tall in tall")
            << 6 << tall << tall << P{{5, 200}, {100, 5}, {195, 395}} << C{blue, green, red};
        QTest::newRow("6 tall in square: as 0")
            << 6 << tall << square << P{{80, 150}, {150, 5}, {30, 150}} << C{blue, green, white};
        QTest::newRow("6 square in wide: as 0")
            << 6 << square << wide << P{{105, 100}, {200, 5}, {50, 100}} << C{blue, green, white};
        QTest::newRow("6 square in tall: as 0")
            << 6 << square << tall << P{{5, 200}, {100, 105}, {100, 50}} << C{blue, green, white};
        QTest::newRow("6 square in square")
            << 6 << square << square << P{{5, 150}, {150, 5}, {295, 295}} << C{blue, green, red};
    }
    void cropAndTurnPixels()
    {
        QFETCH(int, mode);
        QFETCH(QSize, picture);
        QFETCH(QSize, area);
        QFETCH(QList<QPoint>, points);
        QFETCH(QList<QColor>, colours);
        CardPicture banded = solid(picture.width(), picture.height());
        QPainter bands(&banded.image);
        bands.fillRect(0, 0, picture.width() / 10, picture.height(), Qt::blue);
        bands.fillRect(0, 0, picture.width(), picture.height() / 10, Qt::green);
        bands.end();
        PrintSettings s;
        s.photoArea = {0, 0, 1, 1};
        s.textArea = {0, 1, 1, 0};
        s.fitMode = mode;
        CanvasSurface canvas(area.width(), area.height(), LayoutUnit::TenthMillimetre);
        drawCard(canvas, banded, CellRect{0, 0, float(area.width()), float(area.height())}, QString(), s);
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QColor found = canvas.image().pixelColor(points.at(i));
            QVERIFY2(TestFiles::near(found, colours.at(i)),
                     qPrintable(QStringLiteral("(%1, %2) is %3, not %4")
                                    .arg(points.at(i).x())
                                    .arg(points.at(i).y())
                                    .arg(found.name(), colours.at(i).name())));
        }
    }

    // The worked example of crop to fill: a 4000 × 3000 photo in a 372 × 473 area is scaled to
    // 473 high and 630 wide, and its middle 372 columns are drawn.
    void cropToFillWorkedExample()
    {
        PrintSettings s;
        s.photoArea = {0, 0, 1, 1};
        s.fitMode = 5;
        const PictureFit fit = pictureFit(QSizeF(4000, 3000), CellRect{0, 0, 372, 473}, s);
        QCOMPARE(fit.target, QRect(0, 0, 372, 473));
        QVERIFY(!fit.turned);
        QCOMPARE(fit.source.x() * 630, 129.0);
        QCOMPARE(fit.source.width() * 630, 372.0);
        QCOMPARE(fit.source.y(), 0.0);
        QCOMPARE(fit.source.height(), 1.0);
    }

    void drawnPixels()
    {
        CanvasSurface canvas(400, 600, LayoutUnit::TenthMillimetre);
        drawCard(canvas, solid(1600, 1200), exampleCell, QString(), exampleCard());
        const QImage &page = canvas.image();
        const auto isRed = [&](int x, int y) { return page.pixelColor(x, y) == QColor(Qt::red); };
        const auto isWhite = [&](int x, int y) { return page.pixelColor(x, y) == QColor(Qt::white); };
        QVERIFY(isRed(50, 75) && isRed(349, 75) && isRed(50, 298) && isRed(349, 298));
        QVERIFY(isWhite(49, 150) && isWhite(350, 150) && isWhite(200, 74) && isWhite(200, 299));
    }

    // With cut marks, a picture cropped to fill runs a millimetre past its card's edges into a
    // spacing of 2 mm or more, so that a cut a little off leaves no white edge: the sides of the
    // photo area that are the card's, across where the column spacing allows, down where the row
    // spacing does. Nothing changes for the other fits or without cut marks.
    void cropToFillBleeds_data()
    {
        QTest::addColumn<int>("fitMode");
        QTest::addColumn<bool>("cutMarks");
        QTest::addColumn<int>("rowSpacing");
        QTest::addColumn<int>("columnSpacing");
        QTest::addColumn<float>("photoHeight"); // of the cell, from its top
        QTest::addColumn<QMargins>("grown");
        QTest::newRow("2 mm apart") << 5 << true << 20 << 20 << 0.8f << QMargins(10, 10, 10, 0);
        QTest::newRow("a photo filling its card")
            << 5 << true << 20 << 20 << 1.0f << QMargins(10, 10, 10, 10);
        QTest::newRow("rows 2 mm apart only") << 5 << true << 20 << 19 << 0.8f << QMargins(0, 10, 0, 0);
        QTest::newRow("1.9 mm apart") << 5 << true << 19 << 19 << 0.8f << QMargins();
        QTest::newRow("no cut marks") << 5 << false << 20 << 20 << 0.8f << QMargins();
        QTest::newRow("stretched") << 1 << true << 20 << 20 << 0.8f << QMargins();
    }
    void cropToFillBleeds()
    {
        QFETCH(int, fitMode);
        QFETCH(bool, cutMarks);
        QFETCH(int, rowSpacing);
        QFETCH(int, columnSpacing);
        QFETCH(float, photoHeight);
        QFETCH(QMargins, grown);
        PrintSettings s = PrintSettings::windowDefaults();
        s.fitMode = fitMode;
        s.cutMarks = cutMarks ? 1 : 0;
        s.rowSpacing = rowSpacing;
        s.columnSpacing = columnSpacing;
        s.photoArea = {0, 0, 1, photoHeight};
        const PageLayout layout = computeLayout(layoutInput(s, RunKind::ImageFiles), RunKind::ImageFiles, 1);
        const CellRect cell = cellRect(layout, 1, 1);
        CellRect unbled = cell;
        unbled.bleedX = unbled.bleedY = 0;
        const QSizeF picture(1600, 1200);
        QCOMPARE(pictureFit(picture, cell, s).target,
                 pictureFit(picture, unbled, s).target.marginsAdded(grown));
    }
};

QUILLMERE_TEST(CardDrawingTest)
#include "CardDrawingTest.moc"
