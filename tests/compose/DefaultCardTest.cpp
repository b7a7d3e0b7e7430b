#include "common/TestRegistry.h"

#include "compose/CanvasSurface.h"
#include "compose/DefaultCard.h"
#include "core/PrintSettings.h"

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
        QTest::newRow("landscape") << 1 << 5 << 5 << QSize((2970 - 200 - 40) / 5, (2100 - 380 - 40) / 5);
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

    // The line height is the body font's "大" on the image files' canvas, in true tenths of a
    // millimetre: larger type, a taller strip.
    void lineHeightIsMeasuredOnThePrintedCanvas()
    {
        FontSpec font;
        font.size = 12;
        CanvasSurface canvas(10, 10, LayoutUnit::TenthMillimetre);
        canvas.setFont(font);
        QCOMPARE(captionLineHeight(font), canvas.textHeight(QStringLiteral("大")));
        // 12 points are 42.3 tenths of a millimetre; the line is a little taller than the type.
        QVERIFY(captionLineHeight(font) >= 42 && captionLineHeight(font) <= 70);
        FontSpec small = font;
        small.size = 6;
        QVERIFY(captionLineHeight(small) < captionLineHeight(font));

        PrintSettings s = PrintSettings::windowDefaults();
        s.bodyFont = font;
        const QString caption = QStringLiteral("张三\r\n一班");
        QCOMPARE(layOutDefaultCard(s, caption).captionHeight,
                 captionLineHeight(font) * 2 + 3);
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
