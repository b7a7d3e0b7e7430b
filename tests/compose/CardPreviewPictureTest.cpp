/*
 * Checks the rule that turns a fit mode, a picture's size and an area's size into three answers:
 * the size to decode to, the part of that to keep, and where it is placed. No image is loaded;
 * cardPreviewPicture is called with sizes alone. The first pair of slots compares all three
 * answers for pictures larger and smaller than the area, and the second pair looks just for an
 * empty decode size, which stands for nothing to show.
 */
#include "common/TestRegistry.h"

#include "compose/CardPreviewPicture.h"

#include <QTest>

// Test columns carry their values by meta-type, so the enum has to be declared as one before
// addColumn and QFETCH can use it. The macro belongs at global scope.
Q_DECLARE_METATYPE(PicturePlacement)

// The single-card preview's picture rule, on the worked card of the window's defaults: a photo
// area of 145 × 182 pixels.
class CardPreviewPictureTest : public QObject {
    Q_OBJECT
private slots:
    void byFitMode_data()
    {
        QTest::addColumn<int>("fitMode");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("decodeTo");
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<PicturePlacement>("placement");
        using P = PicturePlacement;
        const QSize area(145, 182);
        // The width decides: 145 ÷ 400 × 300 = 108.75, cut to 108. Compare the 60 × 40 row below,
        // which is not enlarged: mode 0 here shrinks but does not grow, unlike mode 3.
        QTest::newRow("0 larger: shrunk to the width") << 0 << QSize(400, 300) << QSize(145, 108) << QRect(0, 0, 145, 108) << P::Centred;
        // The height decides: 300 ÷ 600 × 182 = 91.
        QTest::newRow("0 taller: shrunk to the height") << 0 << QSize(300, 600) << QSize(91, 182) << QRect(0, 0, 91, 182) << P::Centred;
        QTest::newRow("0 wider only") << 0 << QSize(290, 100) << QSize(145, 50) << QRect(0, 0, 145, 50) << P::Centred;
        QTest::newRow("0 smaller: its own size") << 0 << QSize(60, 40) << QSize(60, 40) << QRect(0, 0, 60, 40) << P::Centred;
        QTest::newRow("0 the area's size") << 0 << area << area << QRect(QPoint(0, 0), area) << P::Centred;
        QTest::newRow("1 stretched") << 1 << QSize(400, 300) << area << QRect(QPoint(0, 0), area) << P::Stretched;
        QTest::newRow("1 smaller, stretched too") << 1 << QSize(20, 10) << area << QRect(QPoint(0, 0), area) << P::Stretched;
        // The picture is decoded at its full size and then cut, so decodeTo and kept differ here;
        // in modes 0, 1 and 3 they agree. Kept is the smaller of picture and area in each
        // direction.
        QTest::newRow("2 larger: the corner's part") << 2 << QSize(400, 300) << QSize(400, 300) << QRect(0, 0, 145, 182) << P::TopLeft;
        QTest::newRow("2 smaller: all of it") << 2 << QSize(60, 40) << QSize(60, 40) << QRect(0, 0, 60, 40) << P::TopLeft;
        QTest::newRow("2 wider only") << 2 << QSize(400, 100) << QSize(400, 100) << QRect(0, 0, 145, 100) << P::TopLeft;
        QTest::newRow("4 as 2") << 4 << QSize(400, 300) << QSize(400, 300) << QRect(0, 0, 145, 182) << P::TopLeft;
        // 400 ÷ 300 is wider than 145 ÷ 182: the area's width, 145 ÷ 1.3333 = 108.75 cut to 108.
        QTest::newRow("3 wide") << 3 << QSize(400, 300) << QSize(145, 108) << QRect(0, 0, 145, 108) << P::TopLeft;
        // 0.25 × 182 = 45.5 cut to 45.
        QTest::newRow("3 tall") << 3 << QSize(100, 400) << QSize(45, 182) << QRect(0, 0, 45, 182) << P::TopLeft;
        // 30 ÷ 20 = 1.5 is wider than the area, so the width becomes 145 and the height 145 ÷ 1.5
        // = 96.67, cut to 96.
        QTest::newRow("3 smaller: grown to the area") << 3 << QSize(30, 20) << QSize(145, 96) << QRect(0, 0, 145, 96) << P::TopLeft;
        QTest::newRow("another mode as 0") << 7 << QSize(60, 40) << QSize(60, 40) << QRect(0, 0, 60, 40) << P::Centred;
    }
    void byFitMode()
    {
        QFETCH(int, fitMode);
        QFETCH(QSize, picture);
        QFETCH(QSize, decodeTo);
        QFETCH(QRect, kept);
        QFETCH(PicturePlacement, placement);
        const CardPreviewPicture rule = cardPreviewPicture(fitMode, picture, QSize(145, 182));
        QCOMPARE(rule.decodeTo, decodeTo);
        QCOMPARE(rule.kept, kept);
        QCOMPARE(rule.placement, placement);
    }

    // Nothing to show: no picture, an area of no size, or a picture too thin to keep a pixel.
    void nothingShown_data()
    {
        QTest::addColumn<int>("fitMode");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("area");
        for (int mode : {0, 1, 2, 3}) {
            // A default QSize is -1 × -1, which counts as empty just as a zero side does.
            QTest::addRow("%d no picture", mode) << mode << QSize() << QSize(145, 182);
            QTest::addRow("%d no area", mode) << mode << QSize(400, 300) << QSize(0, 182);
        }
        // The width would be 1 ÷ 1000 × 182 = 0.182, which is cut to 0 and leaves an empty size.
        // Mode 0 below comes to the same, because a height of 1000 has to shrink to 182.
        QTest::newRow("3 a hair-thin picture") << 3 << QSize(1, 1000) << QSize(145, 182);
        QTest::newRow("0 a hair-thin picture") << 0 << QSize(1, 1000) << QSize(145, 182);
    }
    void nothingShown()
    {
        QFETCH(int, fitMode);
        QFETCH(QSize, picture);
        QFETCH(QSize, area);
        // Only the decode size is checked, so a caller has to test it before using the kept part
        // or the placement.
        QVERIFY(cardPreviewPicture(fitMode, picture, area).decodeTo.isEmpty());
    }
};

QUILLMERE_TEST(CardPreviewPictureTest)
#include "CardPreviewPictureTest.moc"
