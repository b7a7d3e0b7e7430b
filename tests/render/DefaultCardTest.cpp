#include "layout/DefaultCard.h"

#include "common/TestRegistry.h"
#include "core/PrintSettings.h"
#include "render/CanvasSurface.h"
#include "render/CaptionMeasure.h"
#include "render/CardDrawing.h"
#include "render/CardPicture.h"

#include <QTest>

class DefaultCardTest : public QObject {
    Q_OBJECT
private slots:
    // The cell the runs draw: landscape exchanges the sides, a grid of no rows or columns is
    // the runs' 5 × 5, spacings are tenths of a millimetre.
    void cellOfTheSettings_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QSize>("cell");
        QTest::newRow("window defaults") << 0 << 5 << 5 << QSize(372, 510);
        QTest::newRow("landscape") << 1 << 5 << 5 << QSize(546, 336);
        QTest::newRow("three columns cut") << 0 << 5 << 3 << QSize(626, 510);
        QTest::newRow("no rows") << 0 << 0 << 3 << QSize(372, 510);
        QTest::newRow("negative columns") << 0 << 4 << -2 << QSize(372, 510);
    }
    void cellOfTheSettings()
    {
        QFETCH(int, orientation);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QSize, cell);
        PrintSettings s = PrintSettings::windowDefaults();
        s.orientation = orientation;
        s.rows = rows;
        s.columns = columns;
        QCOMPARE(cardCellSize(s), cell);
    }

    void captionLines_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("lines");
        QTest::newRow("none") << QString() << 0;
        QTest::newRow("one") << QStringLiteral("张三") << 1;
        QTest::newRow("two") << QStringLiteral("张三\r\n一班") << 2;
        QTest::newRow("empty first entry") << QStringLiteral("\r\n一班") << 2;
        QTest::newRow("a line feed breaks too") << QStringLiteral("张三\n一班") << 2;
    }
    void captionLines()
    {
        QFETCH(QString, caption);
        QFETCH(int, lines);
        QCOMPARE(captionLineCount(caption), lines);
    }

    // The worked example: a line height of 41 and one caption line give a strip 44 high.
    void defaultCardOfTheWindowDefaults()
    {
        const PrintSettings s = PrintSettings::windowDefaults();
        const DefaultCard card = layOutDefaultCard(s, QStringLiteral("张三"), 41);
        QCOMPARE(card.cell, QSize(372, 510));
        QCOMPARE(card.captionHeight, 44);
        QCOMPARE(card.card.photoArea, (CardRect{0, 0, 1, float(466.0 / 510)}));
        QCOMPARE(card.card.textArea, (CardRect{0, float(466.0 / 510), 1, float(44.0 / 510)}));
        QCOMPARE(layOutDefaultCard(s, QString(), 41).captionHeight, 3);
    }

    // The strip holds the caption as the image files draw it: on a canvas of the cell in tenths
    // of a millimetre, every line's ink lies inside the strip, with less than a line to spare,
    // and the picture fills the cell above it. Larger type, a taller strip.
    void captionFitsItsStrip_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("lines");
        QTest::newRow("9 pt, one line") << 9 << 1;
        QTest::newRow("12 pt, two lines") << 12 << 2;
        QTest::newRow("20 pt, three lines") << 20 << 3;
    }
    void captionFitsItsStrip()
    {
        QFETCH(int, points);
        QFETCH(int, lines);
        PrintSettings s = PrintSettings::windowDefaults();
        s.bodyFont.size = points;
        s.fitMode = 1; // the picture over the whole photo area
        const QString caption = QStringList(lines, QStringLiteral("大字典gy")).join(QStringLiteral("\r\n"));
        const DefaultCard card = layOutDefaultCard(s, caption);
        QCOMPARE(card.cell, QSize(372, 510));
        s.photoArea = card.card.photoArea;
        s.textArea = card.card.textArea;

        CanvasSurface canvas(card.cell.width(), card.cell.height(), LayoutUnit::TenthMillimetre);
        canvas.setFont(s.bodyFont);
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        drawCard(canvas, CardPicture{red, red.size()},
                 CellRect{0, 0, float(card.cell.width()), float(card.cell.height())}, caption, s);
        const QImage drawn = canvas.image();

        int lastRed = -1;
        int firstInk = -1;
        int lastInk = -1;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb pixel = drawn.pixel(x, y);
                if (pixel == qRgb(255, 0, 0))
                    lastRed = y;
                else if (qRed(pixel) < 128 && qGreen(pixel) < 128 && qBlue(pixel) < 128) {
                    if (firstInk < 0)
                        firstInk = y;
                    lastInk = y;
                }
            }
        const int stripTop = card.cell.height() - card.captionHeight;
        QVERIFY2(lastRed >= stripTop - 2 && lastRed < stripTop, qPrintable(QString::number(lastRed)));
        QVERIFY2(firstInk >= stripTop, qPrintable(QString::number(firstInk)));
        QVERIFY2(lastInk < card.cell.height(), qPrintable(QString::number(lastInk)));
        QVERIFY2(card.cell.height() - 1 - lastInk < card.captionHeight / lines,
                 qPrintable(QString::number(lastInk)));
        // One line of 12 points (42.3 tenths of a millimetre) with its leading.
        if (points == 12)
            QVERIFY(card.captionHeight >= 2 * 42 + 3 && card.captionHeight <= 2 * 70 + 3);
    }

    void marginsLeavingNoRoom()
    {
        PrintSettings s = PrintSettings::windowDefaults();
        s.marginLeft = 3000;
        const DefaultCard card = layOutDefaultCard(s, QStringLiteral("x"));
        QVERIFY(card.cell.isEmpty());
        QCOMPARE(card.card, CardTemplate{});
    }
};

QUILLMERE_TEST(DefaultCardTest)
#include "DefaultCardTest.moc"
