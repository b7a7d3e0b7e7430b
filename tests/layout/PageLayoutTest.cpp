/*
 * Checks the arithmetic that places cards on a printed page: cell sizes, cell positions, page
 * counts and the handling of unusable input. The grid tests take one shared A4 input, change a
 * field or two, pass it through computeLayout and compare the result with numbers worked out by
 * hand. Lengths are tenths of a millimetre for printer and image runs but whole millimetres for a
 * preview, which the last test covers by building its input from settings.
 */
#include "layout/PageLayout.h"

#include "common/TestRegistry.h"
#include "core/PrintSettings.h"

#include <QTest>

#include <limits>

namespace {

// The settings window's initial values: A4, margins 20/18/5/15 mm, 5 × 5, spacings 1 mm.
LayoutInput a4()
{
    // The run kind picks the unit of the lengths, here tenths of a millimetre, so tests that lay
    // out for the printer can use this input too.
    return layoutInput(PrintSettings::windowDefaults(), RunKind::ImageFiles);
}

} // namespace

// Qt Test calls a slot once for each row of the slot with the same name plus _data, so the two
// must be renamed together. A name in QFETCH must match its column's name and type.
class PageLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void a4Grid_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QPointF>("cellRow1Column2");
        // Two columns of 372 + 10 give 764, and one row of 510 + 10 gives 520. The canvas row adds
        // the left margin of 50 and the top margin of 200.
        QTest::newRow("printer counts from the margin corner") << int(RunKind::Printer) << QPointF(764, 520);
        QTest::newRow("image canvas counts from the paper") << int(RunKind::ImageFiles) << QPointF(814, 720);
    }
    void a4Grid()
    {
        QFETCH(int, kind);
        QFETCH(QPointF, cellRow1Column2);
        const PageLayout layout = computeLayout(a4(), RunKind(kind), 26);
        QCOMPARE(layout.usableWidth, 1900);
        QCOMPARE(layout.usableHeight, 2590);
        // Five columns leave four gaps: (1900 - 4 × 10) ÷ 5 = 372. Likewise (2590 - 4 × 10) ÷ 5 =
        // 510 for the height.
        QCOMPARE(layout.cellWidth, 372.0f);
        QCOMPARE(layout.cellHeight, 510.0f);
        QCOMPARE(layout.cellsPerPage, 25);
        QCOMPARE(layout.pageCount, 2);
        const CellRect cell = cellRect(layout, 1, 2);
        QCOMPARE(QPointF(cell.left, cell.top), cellRow1Column2);
        QCOMPARE(cell.width, 372.0f);
    }

    void cellWidthRounding_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<float>("cellWidth");
        // Three columns leave two gaps: (1900 - 2 × 10) ÷ 3 = 626.67, which the printer cuts to
        // 626.
        QTest::newRow("printer cuts to whole units") << int(RunKind::Printer) << 626.0f;
        QTest::newRow("canvas keeps the fraction") << int(RunKind::ImageFiles) << float(1880.0 / 3);
    }
    void cellWidthRounding()
    {
        QFETCH(int, kind);
        QFETCH(float, cellWidth);
        LayoutInput in = a4();
        in.columns = 3;
        QCOMPARE(computeLayout(in, RunKind(kind), 1).cellWidth, cellWidth);
    }

    void pageCount_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("pages");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("a full page") << 25 << 1;
        QTest::newRow("one more") << 26 << 2;
        QTest::newRow("four pages") << 100 << 4;
    }
    void pageCount()
    {
        QFETCH(int, cards);
        QFETCH(int, pages);
        QCOMPARE(computeLayout(a4(), RunKind::ImageFiles, cards).pageCount, pages);
    }

    // Counts, spacings and papers that would divide by zero or turn the grid inside out.
    void degenerateInput_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("paperWidth");
        QTest::addColumn<QSize>("grid");
        QTest::addColumn<float>("cellWidth");
        // One count below 1 resets both to 5 × 5, so the valid 4 columns are dropped as well.
        QTest::newRow("no rows") << 0 << 4 << 10 << 2100 << QSize(5, 5) << 372.0f;
        QTest::newRow("negative columns") << 3 << -2 << 10 << 2100 << QSize(5, 5) << 372.0f;
        // Four gaps of 1000 exceed the usable 1900, and the width stops at 0 instead of going
        // negative.
        QTest::newRow("spacing wider than the page") << 5 << 5 << 1000 << 2100 << QSize(5, 5) << 0.0f;
        QTest::newRow("no paper takes A4") << 5 << 5 << 10 << 0 << QSize(5, 5) << 372.0f;
        QTest::newRow("one cell") << 1 << 1 << 10 << 2100 << QSize(1, 1) << 1900.0f;
        // Counts whose products overflowed (65536 × 65536 is 0, 46341 × 46341 negative) are
        // held to 1000 rows and columns; so are the lengths.
        QTest::newRow("65536 x 65536") << 65536 << 65536 << 0 << 2100 << QSize(1000, 1000) << 1.9f;
        QTest::newRow("46341 x 46341") << 46341 << 46341 << 0 << 2100 << QSize(1000, 1000) << 1.9f;
        QTest::newRow("999999999 x 5") << 999999999 << 5 << 0 << 2100 << QSize(5, 1000) << 380.0f;
        QTest::newRow("largest spacing")
            << 5 << 5 << std::numeric_limits<int>::max() << 2100 << QSize(5, 5) << 0.0f;
        // The width is held to 12000: less 200 of side margins, ÷ 5 columns, that is 2360.
        QTest::newRow("paper beyond 1.2 m")
            << 5 << 5 << 0 << std::numeric_limits<int>::max() << QSize(5, 5) << 2360.0f;
    }
    void degenerateInput()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, spacing);
        QFETCH(int, paperWidth);
        QFETCH(QSize, grid);
        QFETCH(float, cellWidth);
        LayoutInput in = a4();
        in.rows = rows;
        in.columns = columns;
        in.columnSpacing = spacing;
        in.paperWidth = paperWidth;
        const PageLayout layout = computeLayout(in, RunKind::ImageFiles, 60);
        // QSize takes the width first, so columns come before rows: 999999999 rows by 5 columns is
        // expected as (5, 1000).
        QCOMPARE(QSize(layout.columns, layout.rows), grid);
        QCOMPARE(layout.cellWidth, cellWidth);
        // Rounds up in whole numbers: 60 cards at 25 a page give 84 ÷ 25 = 3. This needs at least
        // one cell per page, whatever the input.
        QCOMPARE(layout.pageCount, (60 + layout.cellsPerPage - 1) / layout.cellsPerPage);
    }

    void fromSettings()
    {
        PrintSettings s;
        s.paperWidth = 2100;
        s.paperHeight = 2970;
        s.orientation = 1;
        s.marginTop = 200;
        s.headerOffset = 115;
        s.rowSpacing = 25;
        const LayoutInput landscape = layoutInput(s, RunKind::ImageFiles);
        QCOMPARE(QSize(landscape.paperWidth, landscape.paperHeight), QSize(2970, 2100));
        QCOMPARE(landscape.marginTop, 200); // margins keep their names
        const LayoutInput preview = layoutInput(s, RunKind::Preview);
        // A preview divides by ten and drops the rest: 2970 becomes 297, 115 becomes 11 and 25
        // becomes 2.
        QCOMPARE(QSize(preview.paperWidth, preview.paperHeight), QSize(297, 210));
        QCOMPARE(preview.headerOffset, 11);
        QCOMPARE(preview.rowSpacing, 2);
        // An input with nothing filled in gets A4's width in the preview's unit, 210 and not 2100.
        QCOMPARE(computeLayout(LayoutInput{}, RunKind::Preview, 1).paperWidth, 210);
    }
};

QUILLMERE_TEST(PageLayoutTest)
#include "PageLayoutTest.moc"
