/*
 * Runs drawCard over one worked card and checks where the picture and the caption lines land, in
 * whole canvas units. The table-driven tests draw onto a RecordingSurface, whose lists of picture
 * rectangles and texts are compared with values worked out by hand; the last test draws onto a
 * real CanvasSurface and reads pixels back. A slot ending in _data fills the rows that Qt Test
 * feeds one by one to the slot of the same name. The surface is made inside the test slot, so
 * nothing recorded carries over from row to row.
 */
#include "RecordingSurface.h"
#include "common/TestRegistry.h"

#include "compose/CanvasSurface.h"
#include "compose/CardDrawing.h"
#include "core/PrintSettings.h"

#include <QTest>

namespace {

// The worked example's card: a 400 × 600 cell whose photo area is 300 × 300 at (50, 37.5).
PrintSettings exampleCard(int fitMode = 0, int captionAlign = 0)
{
    PrintSettings s;
    // The areas are fractions of the cell: 0.125 × 400 = 50 and 0.0625 × 600 = 37.5 give the
    // corner, 0.75 × 400 and 0.5 × 600 the two sides of 300. The half unit in y shows how
    // positions are cut to whole units.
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
    // The size is a field of its own beside the image, so filling the image is not enough.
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
        // The ratio is 0.75, so the width is 0.75 × 300 = 225 and x is 50 + (300 − 225) / 2 =
        // 87.5, cut to 87.
        QTest::newRow("0 tall picture") << 0 << QSize(1200, 1600) << QRect(87, 37, 225, 300);
        QTest::newRow("1 fills the area") << 1 << QSize(1600, 1200) << QRect(50, 37, 300, 300);
        // x is 50 + (300 − 1600) / 2 = -600 and y is 37.5 + (300 − 1200) / 2 = -412.5. The
        // expected -412 is a cut towards zero; rounding down would give -413.
        QTest::newRow("2 actual size, centred, spilling") << 2 << QSize(1600, 1200) << QRect(-600, -412, 1600, 1200);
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
        // The image stays null, so the rectangle has to come from the size alone.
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
        // 814.5 + 50 = 864.5 is cut to 864, and 720 + 75 = 795. value(0) yields a null rectangle
        // when nothing was drawn, so the comparison fails instead of reading past the list.
        QCOMPARE(surface.pictures.value(0), QRect(864, 795, 300, 224));

        // A photo area of no height, or a cell of no size, draws nothing and does not crash.
        PrintSettings flat = exampleCard();
        flat.photoArea.height = 0;
        // Cleared so that the count below covers just the three calls that follow.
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
        // The middle of the area is 50 + 300 / 2 = 200, so two characters start at 200 − 10 = 190
        // and five at 200 − 25 = 175. The caption's two closing line breaks leave one empty line
        // that is still written, and nothing after the last break.
        QTest::newRow("centred, each line on its own width")
            << 0 << three << QStringList{"190,450,张三", "175,470,一年级二班", "200,490,"};
        QTest::newRow("left, one call 2 units in") << 1 << three << QStringList{"52,450," + three};
        // The right end is 50 + 300 − 2 = 348, less 20 or 50 for the line's own width; the empty
        // line starts at 348 itself.
        QTest::newRow("right, ending 2 units inside")
            << 2 << three << QStringList{"328,450,张三", "298,470,一年级二班", "348,490,"};
        // Forty characters are 400 wide, so x is 200 − 200 = 0, which is 50 left of the area: the
        // start is not held at the area's edge.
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

    // The same card on a real 0.1 mm canvas: the picture's pixels land exactly in its rectangle.
    void drawnPixels()
    {
        CanvasSurface canvas(400, 600, LayoutUnit::TenthMillimetre);
        drawCard(canvas, solid(1600, 1200), exampleCell, QString(), exampleCard());
        const QImage &page = canvas.image();
        const auto isRed = [&](int x, int y) { return page.pixelColor(x, y) == QColor(Qt::red); };
        const auto isWhite = [&](int x, int y) { return page.pixelColor(x, y) == QColor(Qt::white); };
        // The rectangle (50, 75, 300, 224) covers x from 50 to 349 and y from 75 to 298. These are
        // its corner pixels, and the next line takes the first pixel outside on each of the four
        // sides.
        QVERIFY(isRed(50, 75) && isRed(349, 75) && isRed(50, 298) && isRed(349, 298));
        QVERIFY(isWhite(49, 150) && isWhite(350, 150) && isWhite(200, 74) && isWhite(200, 299));
    }
};

QUILLMERE_TEST(CardDrawingTest)
#include "CardDrawingTest.moc"
