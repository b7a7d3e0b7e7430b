/*
 * Checks the plain record of print settings: its start values, the window's defaults, the
 * arithmetic of the default card, and the two font fallbacks. A fresh record has zeros and a
 * 9-point 宋体, while windowDefaults gives a record that is ready to lay out. The fallbacks act at
 * different times: repairFonts changes the record for a size that is too small, and effectiveName
 * leaves it alone and answers with another name. The last test asks the font system itself, so its
 * result depends on the fonts and aliases installed on the machine.
 */
#include "core/PrintSettings.h"

#include "common/TestRegistry.h"

#include <QFont>
#include <QFontInfo>
#include <QTest>

class PrintSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void startValues()
    {
        const PrintSettings s;
        QVERIFY(s.systemDefaultPrinter.isEmpty());
        QVERIFY(s.printerName.isEmpty());
        const int numbers[] = {s.orientation,  s.paperWidth,    s.paperHeight,  s.copies,      s.fitMode,
                               s.marginTop,    s.marginBottom,  s.marginLeft,   s.marginRight, s.headerOffset,
                               s.footerOffset, s.headerAlign,   s.footerAlign,  s.rows,        s.columns,
                               s.rowSpacing,   s.columnSpacing, s.captionAlign, s.confirmed,   s.toImageFiles,
                               s.imageFormat,  s.optimisation};
        for (int n : numbers)
            QCOMPARE(n, 0);
        // The fields are set by position: the sixth is the size and the seventh the name.
        const FontSpec songti9{0, 0, 0, 0, 0, 9, QStringLiteral("宋体")};
        QCOMPARE(s.bodyFont, songti9);
        QCOMPARE(s.headerFont, songti9);
        QCOMPARE(s.footerFont, songti9);
        QCOMPARE(s.photoArea, CardRect{});
        QCOMPARE(s.textArea, CardRect{});
        QCOMPARE(CardTemplate{}.photoArea, (CardRect{0, 0, 0, 0}));
    }

    // With the window's defaults, a one-line caption and a line height of 41 the cell is
    // 372 × 510 and the caption strip 44 high.
    void defaultCard()
    {
        // The strip is the line height times the number of lines, plus 3: 41 × 1 + 3 = 44. A card
        // without a caption keeps those 3.
        QCOMPARE(captionHeight(41, 1), 44);
        QCOMPARE(captionHeight(41, 0), 3);
        const CardTemplate card = defaultCardTemplate(372, 510, 44);
        // The photo takes what the strip leaves, 510 − 44 = 466, over the full width. The caption
        // starts at the same fraction, so the two areas meet without a gap.
        QCOMPARE(card.photoArea, (CardRect{0, 0, 1, float(466.0 / 510)}));
        QCOMPARE(card.textArea, (CardRect{0, float(466.0 / 510), 1, float(44.0 / 510)}));
        // A side of 0 would be a divisor, so the result has to be the empty template.
        QCOMPARE(defaultCardTemplate(0, 510, 44), CardTemplate{}); // a cell of no size
        const PrintSettings d = PrintSettings::windowDefaults();
        // In tenths of a millimetre these give the cell used above: (2100 − 50 − 150 − 4 × 10) / 5
        // = 372 and (2970 − 200 − 180 − 4 × 10) / 5 = 510.
        QCOMPARE(QList<int>({d.paperWidth, d.paperHeight, d.marginTop, d.marginBottom, d.marginLeft,
                             d.marginRight, d.headerOffset, d.footerOffset, d.rows, d.columns, d.rowSpacing,
                             d.columnSpacing, d.imageFormat, d.optimisation}),
                 QList<int>({2100, 2970, 200, 180, 50, 150, 110, 140, 5, 5, 10, 10, 2, 3}));
    }

    void copyIsIndependent()
    {
        PrintSettings live;
        live.printerName = QStringLiteral("办公室打印机");
        PrintSettings copy = live;
        copy.bodyFont.name = QStringLiteral("黑体");
        // QString shares its data between copies until one is written to. Changing a character in
        // place is therefore a stricter check than assigning a new string.
        copy.printerName[0] = QLatin1Char('X');
        copy.photoArea.width = 0.5f;
        copy.headerFont.bold = 1;
        QCOMPARE(live.bodyFont.name, QStringLiteral("宋体"));
        QCOMPARE(live.printerName, QStringLiteral("办公室打印机"));
        QCOMPARE(live.photoArea.width, 0.0f);
        QCOMPARE(live.headerFont.bold, 0);
        QVERIFY(copy != live);
    }

    void fontRepair_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("repaired");
        // 3 and 4 stand on the two sides of the limit: a size below 4 is repaired.
        QTest::newRow("3 points is repaired") << 3 << true;
        QTest::newRow("0 points is repaired") << 0 << true;
        QTest::newRow("negative is repaired") << -2 << true;
        QTest::newRow("4 points stays") << 4 << false;
        QTest::newRow("20 points stays") << 20 << false;
    }
    void fontRepair()
    {
        QFETCH(int, size);
        QFETCH(bool, repaired);
        PrintSettings s;
        // The three fonts start alike, so the differences after the repair come from repairFonts.
        for (FontSpec *font : {&s.bodyFont, &s.headerFont, &s.footerFont}) {
            font->size = size;
            font->name = QStringLiteral("黑体");
            font->bold = 1;
            font->underline = 1;
        }
        s.repairFonts();
        // A repair replaces size and name together and keeps bold and underline. The replacement
        // depends on the font's role: 9-point 宋体 for the body, 12-point 楷体 for the header and
        // 8-point 楷体 for the footer.
        const FontSpec expectBody = repaired ? FontSpec{0, 1, 0, 0, 1, 9, QStringLiteral("宋体")}
                                             : FontSpec{0, 1, 0, 0, 1, size, QStringLiteral("黑体")};
        const FontSpec expectHeader = repaired ? FontSpec{0, 1, 0, 0, 1, 12, QStringLiteral("楷体")}
                                               : expectBody;
        const FontSpec expectFooter = repaired ? FontSpec{0, 1, 0, 0, 1, 8, QStringLiteral("楷体")}
                                               : expectBody;
        QCOMPARE(s.bodyFont, expectBody);
        QCOMPARE(s.headerFont, expectHeader);
        QCOMPARE(s.footerFont, expectFooter);
    }

    void effectiveName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("used");
        QTest::newRow("empty") << ""
                               << "宋体";
        QTest::newRow("Chinese name") << "楷体"
                                      << "楷体";
        // A name is used up to 31 bytes; from 32 on, 宋体 takes its place. The name is not
        // shortened.
        QTest::newRow("31 ASCII bytes") << QString(31, QLatin1Char('a')) << QString(31, QLatin1Char('a'));
        QTest::newRow("32 ASCII bytes") << QString(32, QLatin1Char('a')) << "宋体";
        // Chinese characters take two bytes each in GBK: 15 of them and one letter make 31.
        QTest::newRow("31 GBK bytes")
            << QString(15, QChar(u'楷')) + QLatin1Char('a') << QString(15, QChar(u'楷')) + QLatin1Char('a');
        // 16 × 2 = 32 bytes is one too many, though 16 characters are few: the limit counts GBK
        // bytes and not QString's length.
        QTest::newRow("32 GBK bytes in 16 characters") << QString(16, QChar(u'楷')) << "宋体";
    }
    void effectiveName()
    {
        QFETCH(QString, name);
        QFETCH(QString, used);
        FontSpec font;
        font.name = name;
        QCOMPARE(font.effectiveName(), used);
    }

    // The face names the settings use must reach the installed CJK fonts.
    void chineseFaceNamesFindInstalledFonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::newRow("宋体") << "宋体"
                              << "Noto Serif CJK SC";
        QTest::newRow("楷体") << "楷体"
                              << "AR PL UKai CN";
        QTest::newRow("黑体") << "黑体"
                              << "Noto Sans CJK SC";
    }
    void chineseFaceNamesFindInstalledFonts()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        // QFontInfo tells the font that was matched, whereas QFont::family would just repeat the
        // name asked for.
        QCOMPARE(QFontInfo(QFont(name)).family(), family);
    }
};

QUILLMERE_TEST(PrintSettingsTest)
#include "PrintSettingsTest.moc"
