#include "layout/CardPreviewPicture.h"

#include "common/TestRegistry.h"

#include <QTest>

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
        QTest::addColumn<bool>("turned");
        using P = PicturePlacement;
        const QSize area(145, 182);
        QTest::newRow("0 larger: shrunk to the width")
            << 0 << QSize(400, 300) << QSize(145, 108) << QRect(0, 0, 145, 108) << P::Centred << false;
        QTest::newRow("0 taller: shrunk to the height")
            << 0 << QSize(300, 600) << QSize(91, 182) << QRect(0, 0, 91, 182) << P::Centred << false;
        QTest::newRow("0 wider only")
            << 0 << QSize(290, 100) << QSize(145, 50) << QRect(0, 0, 145, 50) << P::Centred << false;
        QTest::newRow("0 smaller: its own size")
            << 0 << QSize(60, 40) << QSize(60, 40) << QRect(0, 0, 60, 40) << P::Centred << false;
        QTest::newRow("0 the area's size")
            << 0 << area << area << QRect(QPoint(0, 0), area) << P::Centred << false;
        QTest::newRow("1 stretched") << 1 << QSize(400, 300) << area << QRect(QPoint(0, 0), area)
                                     << P::Stretched << false;
        QTest::newRow("1 smaller, stretched too")
            << 1 << QSize(20, 10) << area << QRect(QPoint(0, 0), area) << P::Stretched << false;
        QTest::newRow("2 larger: the corner's part")
            << 2 << QSize(400, 300) << QSize(400, 300) << QRect(0, 0, 145, 182) << P::TopLeft << false;
        QTest::newRow("2 smaller: all of it")
            << 2 << QSize(60, 40) << QSize(60, 40) << QRect(0, 0, 60, 40) << P::TopLeft << false;
        QTest::newRow("2 wider only")
            << 2 << QSize(400, 100) << QSize(400, 100) << QRect(0, 0, 145, 100) << P::TopLeft << false;
        QTest::newRow("4 as 2") << 4 << QSize(400, 300) << QSize(400, 300) << QRect(0, 0, 145, 182)
                                << P::TopLeft << false;
        // 400 ÷ 300 is wider than 145 ÷ 182: the area's width, 145 ÷ 1.3333 = 108.75 cut to 108.
        QTest::newRow("3 wide") << 3 << QSize(400, 300) << QSize(145, 108) << QRect(0, 0, 145, 108)
                                << P::TopLeft << false;
        // 0.25 × 182 = 45.5 cut to 45.
        QTest::newRow("3 tall") << 3 << QSize(100, 400) << QSize(45, 182) << QRect(0, 0, 45, 182)
                                << P::TopLeft << false;
        QTest::newRow("3 smaller: grown to the area")
            << 3 << QSize(30, 20) << QSize(145, 96) << QRect(0, 0, 145, 96) << P::TopLeft << false;
        // 5: 400 × 300 covers 145 × 182 at 182 ÷ 300: 242 wide, its middle 145 columns kept.
        QTest::newRow("5 wide: the middle columns")
            << 5 << QSize(400, 300) << QSize(242, 182) << QRect(48, 0, 145, 182) << P::Stretched << false;
        // 100 × 400 covers at 145 ÷ 100: 580 high, its middle 182 rows kept.
        // 100 × 400 covers at 145 ÷ 100 (580 high, its middle 182 rows shown): rows 137.2 to 262.8
        // of its own 400, not grown first.
        QTest::newRow("5 tall: the middle rows")
            << 5 << QSize(100, 400) << QSize(100, 400) << QRect(0, 137, 100, 126) << P::Stretched << false;
        // Smaller than the area: its own pixels, stretched; the 146th column of its cover is cut.
        QTest::newRow("5 smaller: its own pixels, stretched to cover")
            << 5 << QSize(29, 36) << QSize(29, 36) << QRect(0, 0, 29, 36) << P::Stretched << false;
        // One pixel high: never decoded wider than it is (182 high it would be 728,000 wide).
        QTest::newRow("5 a line") << 5 << QSize(4000, 1) << QSize(4000, 1) << QRect(1999, 0, 2, 1)
                                  << P::Stretched << false;
        // 6: a wide picture in the tall area is turned: 300 × 400 shrunk to 136 × 182 (its height
        // cut), decoded as 182 × 136 and turned.
        QTest::newRow("6 wide: turned")
            << 6 << QSize(400, 300) << QSize(182, 136) << QRect(0, 0, 136, 182) << P::Centred << true;
        QTest::newRow("6 tall: as 0")
            << 6 << QSize(300, 600) << QSize(91, 182) << QRect(0, 0, 91, 182) << P::Centred << false;
        QTest::newRow("6 square: never turned")
            << 6 << QSize(300, 300) << QSize(145, 145) << QRect(0, 0, 145, 145) << P::Centred << false;
        QTest::newRow("another mode as 0")
            << 7 << QSize(60, 40) << QSize(60, 40) << QRect(0, 0, 60, 40) << P::Centred << false;
    }
    void byFitMode()
    {
        QFETCH(int, fitMode);
        QFETCH(QSize, picture);
        QFETCH(QSize, decodeTo);
        QFETCH(QRect, kept);
        QFETCH(PicturePlacement, placement);
        QFETCH(bool, turned);
        const CardPreviewPicture rule = cardPreviewPicture(fitModeOf(fitMode), picture, QSize(145, 182));
        QCOMPARE(rule.turned, turned);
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
        for (int mode : {0, 1, 2, 3, 5, 6}) {
            QTest::addRow("%d no picture", mode) << mode << QSize() << QSize(145, 182);
            QTest::addRow("%d no area", mode) << mode << QSize(400, 300) << QSize(0, 182);
        }
        QTest::newRow("3 a hair-thin picture") << 3 << QSize(1, 1000) << QSize(145, 182);
        QTest::newRow("0 a hair-thin picture") << 0 << QSize(1, 1000) << QSize(145, 182);
    }
    void nothingShown()
    {
        QFETCH(int, fitMode);
        QFETCH(QSize, picture);
        QFETCH(QSize, area);
        QVERIFY(cardPreviewPicture(fitModeOf(fitMode), picture, area).decodeTo.isEmpty());
    }
};

QUILLMERE_TEST(CardPreviewPictureTest)
#include "CardPreviewPictureTest.moc"
