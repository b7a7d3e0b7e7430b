/*
 * Checks how header and footer text is expanded and where it lands on the page. One table sends
 * text and a page number through expandHeaderFooter, with a fixed clock and three pages in all.
 * The other computes a layout for a kind of run, has prepareHeaderFooter place a line of x's using
 * a recording surface, and compares the text and position that come back.
 */
#include "render/HeaderFooter.h"

#include "RecordingSurface.h"
#include "common/TestRegistry.h"
#include "core/PrintSettings.h"
#include "layout/PageLayout.h"

#include <QTest>

namespace {

// Month, day, hour, minute and second all have one digit here, so a leading zero added by the
// expansion would show in the rows below.
Clock fixedClock()
{
    return [] { return QDateTime(QDate(2011, 3, 5), QTime(9, 4, 7)); };
}

} // namespace

class HeaderFooterTest : public QObject {
    Q_OBJECT
private slots:
    void expansion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("lower-case page of pages") << "&p/&a" << 2 << "2/3";
        QTest::newRow("date without leading zeros") << "&Y.&M.&D" << 1 << "2011.3.5";
        QTest::newRow("hour and second") << "&H:&S" << 1 << "9:7";
        QTest::newRow("&F is the minute here") << "&f分" << 1 << "4分";
        // "&P" is taken and the second P stays as plain text, so page 1 gives "1P".
        QTest::newRow("only two characters match") << "&PP" << 1 << "1P";
        // Digits never make a placeholder, so whether a replacement is scanned again cannot show;
        // where the scan goes on after it can: right after the number, not a placeholder's
        // length further.
        QTest::newRow("placeholders side by side") << "&p&P&p" << 7 << "777";
        QTest::newRow("Chinese around it") << "第&p页，共&A页" << 2 << "第2页，共3页";
        QTest::newRow("no placeholder") << "班级合影 & 名单" << 1 << "班级合影 & 名单";
    }
    void expansion()
    {
        QFETCH(QString, text);
        QFETCH(int, page);
        QFETCH(QString, expanded);
        QCOMPARE(expandHeaderFooter(text, page, 3, fixedClock()), expanded);
    }

    // A text 400 units wide (40 characters of 10) on A4 with the window's defaults; the printer
    // gets the same places counted from the margin corner.
    void placement_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("width");
        QTest::addColumn<QPoint>("at");
        // The columns hold plain ints, so the enum values are cast here and cast back in
        // placement().
        const int canvas = int(RunKind::ImageFiles), printer = int(RunKind::Printer);
        const int header = int(HeaderFooterKind::Header), footer = int(HeaderFooterKind::Footer);
        // The line runs from x = 50 to 1950, so its middle is 1000 and the text starts at 1000 -
        // 400 / 2 = 800.
        QTest::newRow("canvas centred header") << canvas << header << 1 << 400 << QPoint(800, 110);
        QTest::newRow("canvas centred footer") << canvas << footer << 1 << 400 << QPoint(800, 2830);
        QTest::newRow("canvas left") << canvas << header << 0 << 400 << QPoint(50, 110);
        QTest::newRow("canvas right footer") << canvas << footer << 2 << 300 << QPoint(1650, 2830);
        // The margin corner is (50, 200) on the canvas, so (800, 110) becomes (750, -90); a header
        // lies above that corner, hence the negative y.
        QTest::newRow("printer centred header") << printer << header << 1 << 400 << QPoint(750, -90);
        QTest::newRow("printer right footer") << printer << footer << 2 << 300 << QPoint(1600, 2630);
        QTest::newRow("printer left") << printer << header << 0 << 400 << QPoint(0, -90);
        // 1000 - 2500 / 2 = -250: the start is not held back at the margin.
        QTest::newRow("too wide starts left of the margin")
            << canvas << header << 1 << 2500 << QPoint(-250, 110);
    }
    void placement()
    {
        QFETCH(int, kind);
        QFETCH(int, which);
        QFETCH(int, align);
        QFETCH(int, width);
        QFETCH(QPoint, at);
        PrintSettings s = PrintSettings::windowDefaults();
        // Both alignments are set because the row decides whether the header or the footer is
        // placed.
        s.headerAlign = align;
        s.footerAlign = align;
        const PageLayout layout = computeLayout(layoutInput(s, RunKind(kind)), RunKind(kind), 1);
        RecordingSurface surface;
        // Widths in the table must be multiples of 10, or the division would shorten the text.
        const QString text(width / 10, QLatin1Char('x'));
        const PlacedText placed = prepareHeaderFooter(surface, HeaderFooterKind(which), text, 1, 1, layout, s,
                                                      fixedClock());
        QCOMPARE(placed.text, text);
        QCOMPARE(QPoint(placed.x, placed.y), at);
    }
};

QUILLMERE_TEST(HeaderFooterTest)
#include "HeaderFooterTest.moc"
