#include "layout/ExactCard.h"

#include "RecordingSurface.h"
#include "common/TestRegistry.h"
#include "core/PrintJob.h"
#include "core/PrintSettings.h"
#include "layout/CutMarks.h"
#include "layout/DefaultCard.h"
#include "layout/PageLayout.h"
#include "render/CardDrawing.h"
#include "render/PageComposer.h"

#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

struct Margins {
    int top, bottom, left, right; // tenths of a millimetre
};

// Settings of a photo size on a paper, the card laid out with a caption strip of `caption`
// tenths below the photo.
PrintSettings sized(QSize paper, int orientation, Margins m, int spacing, QSize photo, int caption = 0)
{
    PrintSettings s = PrintSettings::windowDefaults();
    s.paperWidth = paper.width();
    s.paperHeight = paper.height();
    s.orientation = orientation;
    s.marginTop = m.top;
    s.marginBottom = m.bottom;
    s.marginLeft = m.left;
    s.marginRight = m.right;
    s.rowSpacing = s.columnSpacing = spacing;
    s.photoWidth = photo.width();
    s.photoHeight = photo.height();
    const CardTemplate card = exactCardTemplate(photo.height(), caption);
    s.photoArea = card.photoArea;
    s.textArea = card.textArea;
    return s;
}

const QSize A4(2100, 2970);
const QSize Letter(2159, 2794);
const QSize A6(1050, 1480);
const Margins Defaults{200, 180, 50, 150};

// A sheet of 4 × 2 一寸 cards: 130 × 100 mm, 10 mm margins, room for four across and two down at
// every spacing up to 3 mm.
PrintSettings fourByTwo(int spacing, int fitMode = 1)
{
    PrintSettings s = sized({1300, 1000}, 0, {100, 100, 100, 100}, spacing, {250, 350});
    s.fitMode = fitMode;
    s.cutMarks = 1;
    return s;
}

} // namespace

Q_DECLARE_METATYPE(Margins)

// Photos at their exact size: the cards a page takes, the card's template, where to cut.
class ExactCardTest : public QObject {
    Q_OBJECT
private slots:
    // The most rows and columns that fit inside the margins at the spacings, and the block
    // centred, counted by hand: n cards take n × size + (n − 1) × spacing.
    void mostThatFit_data()
    {
        QTest::addColumn<QSize>("paper");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<Margins>("margins");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<int>("caption");
        QTest::addColumn<QSize>("grid"); // columns × rows
        QTest::addColumn<QPoint>("offset");
        // 1900 × 2590 inside: 7 × 250 + 6 × 10 = 1810 (8 take 2070); 7 × 350 + 60 = 2510.
        QTest::newRow("一寸 on A4") << A4 << 0 << Defaults << 10 << QSize(250, 350) << 0 << QSize(7, 7)
                                    << QPoint(45, 40);
        // 2770 × 1720: 10 × 250 + 90 = 2590; 4 × 350 + 30 = 1430 (5 take 1790).
        QTest::newRow("一寸 on A4 landscape")
            << A4 << 1 << Defaults << 10 << QSize(250, 350) << 0 << QSize(10, 4) << QPoint(90, 145);
        // A caption strip of 5 mm: cards 250 × 400, 6 × 400 + 50 = 2450 (7 take 2860).
        QTest::newRow("一寸 with a caption")
            << A4 << 0 << Defaults << 10 << QSize(250, 350) << 50 << QSize(7, 6) << QPoint(45, 70);
        // 2059 × 2694: 5 × 350 = 1750 (6 take 2100); 5 × 490 = 2450 (6 take 2940).
        QTest::newRow("二寸 on Letter, no spacing")
            << Letter << 0 << Margins{50, 50, 50, 50} << 0 << QSize(350, 490) << 0 << QSize(5, 5)
            << QPoint(154, 122);
        // 2694 × 2059: 7 × 350 = 2450; 4 × 490 = 1960.
        QTest::newRow("二寸 on Letter landscape") << Letter << 1 << Margins{50, 50, 50, 50} << 0
                                                  << QSize(350, 490) << 0 << QSize(7, 4) << QPoint(122, 49);
        // No margins: 2 × 890 = 1780 (3 take 2670), 2 × 1270 = 2540.
        QTest::newRow("五寸 on A4 edge to edge") << A4 << 0 << Margins{0, 0, 0, 0} << 0 << QSize(890, 1270)
                                                 << 0 << QSize(2, 2) << QPoint(160, 215);
        QTest::newRow("五寸 just fits A6") << A6 << 0 << Margins{50, 50, 50, 50} << 10 << QSize(890, 1270)
                                           << 0 << QSize(1, 1) << QPoint(30, 55);
        QTest::newRow("五寸 does not fit A6 within 10 mm")
            << A6 << 0 << Margins{100, 100, 100, 100} << 10 << QSize(890, 1270) << 0 << QSize(0, 0)
            << QPoint(0, 0);
        // 1900 × 2770 at 2 mm: 3 × 550 + 40 = 1690 (4 take 2260); 3 × 840 + 40 = 2560.
        QTest::newRow("三寸 at 2 mm spacing") << A4 << 0 << Margins{100, 100, 100, 100} << 20
                                              << QSize(550, 840) << 0 << QSize(3, 3) << QPoint(105, 105);
        // 4 × 405 + 30 = 1650 (5 take 2065); 5 × 503 + 40 = 2555 (6 take 3068).
        QTest::newRow("custom 40.5 × 50.3")
            << A4 << 0 << Defaults << 10 << QSize(405, 503) << 0 << QSize(4, 5) << QPoint(125, 17);
        // 1300 × 1800 inside: 3 × 330 + 20 = 1010 (4 take 1350); 3 × 480 + 20 = 1460 (4 take 1950).
        QTest::newRow("大一寸, 3 × 3") << A4 << 0 << Margins{585, 585, 400, 400} << 10 << QSize(330, 480) << 0
                                       << QSize(3, 3) << QPoint(145, 170);
        // 40 mm apart: 3 × 350 + 800 = 1850 (4 take 2600); 3 × 450 + 800 = 2150 (4 take 3000).
        QTest::newRow("小二寸, wide spacing")
            << A4 << 0 << Defaults << 400 << QSize(350, 450) << 0 << QSize(3, 3) << QPoint(25, 220);
    }
    void mostThatFit()
    {
        QFETCH(QSize, paper);
        QFETCH(int, orientation);
        QFETCH(Margins, margins);
        QFETCH(int, spacing);
        QFETCH(QSize, photo);
        QFETCH(int, caption);
        QFETCH(QSize, grid);
        QFETCH(QPoint, offset);
        const PrintSettings s = sized(paper, orientation, margins, spacing, photo, caption);
        const ExactGrid chosen = exactGrid(s);
        QCOMPARE(QSize(chosen.columns, chosen.rows), grid);
        QCOMPARE(QPoint(chosen.left, chosen.top), offset);
        if (!chosen.fits())
            return;
        QCOMPARE(pageGrid(s), grid);
        // Every run lays these cards out: cells of the card's size from the centred block.
        for (const RunKind kind : {RunKind::Printer, RunKind::ImageFiles, RunKind::Preview}) {
            const PageLayout layout = computeLayout(layoutInput(s, kind), kind, 100);
            const double unit = kind == RunKind::Preview ? 10.0 : 1.0;
            QCOMPARE(QSize(layout.columns, layout.rows), grid);
            QCOMPARE(layout.cellWidth, float(photo.width() / unit));
            QCOMPARE(layout.cellHeight, float((photo.height() + caption) / unit));
            const double corner = kind == RunKind::Printer ? 0.0 : 1.0;
            const CellRect last = cellRect(layout, grid.height() - 1, grid.width() - 1);
            QVERIFY(std::abs(cellRect(layout, 0, 0).left - (corner * margins.left + offset.x()) / unit)
                    < 1e-4);
            QVERIFY(std::abs(last.top + last.height
                             - (corner * margins.top + offset.y()
                                + grid.height() * (photo.height() + caption + spacing) - spacing)
                                 / unit)
                    < 1e-3);
        }
    }

    // The photo's share of the card never lets a run draw the photo a unit short: at every height
    // to 300 mm and a caption strip of any of these heights, the photo area on the cell is the
    // photo's height to the unit, and the caption strip is found again from the template.
    void templateKeepsThePhotoHeight()
    {
        for (const int caption : {0, 3, 44, 117, 999}) {
            for (int photo = 1; photo <= 3000; ++photo) {
                const CardTemplate card = exactCardTemplate(photo, caption);
                const float cell = float(photo + caption);
                const float drawn = float(double(card.photoArea.height) * cell);
                if (int(drawn) != photo || float(double(card.textArea.top) * cell) < float(photo))
                    QFAIL(qPrintable(
                        QStringLiteral("photo %1, caption %2: %3").arg(photo).arg(caption).arg(drawn)));
                PrintSettings s;
                s.photoWidth = 250;
                s.photoHeight = photo;
                s.photoArea = card.photoArea;
                s.textArea = card.textArea;
                if (exactCard(s)->captionHeight != caption)
                    QFAIL(qPrintable(QStringLiteral("photo %1, caption %2 found as %3")
                                         .arg(photo)
                                         .arg(caption)
                                         .arg(exactCard(s)->captionHeight)));
            }
        }
    }

    // The default card of a photo size: the photo at its size above the first caption's strip,
    // no strip without a caption.
    void defaultCardOfASize()
    {
        PrintSettings s = PrintSettings::windowDefaults();
        s.photoWidth = 250;
        s.photoHeight = 350;
        const DefaultCard named = layOutDefaultCard(s, QStringLiteral("张三\r\n一班"), 41);
        QCOMPARE(named.cell, QSize(250, 350 + 85));
        QCOMPARE(named.card, exactCardTemplate(350, 85));
        const DefaultCard bare = layOutDefaultCard(s, QString(), 41);
        QCOMPARE(bare.cell, QSize(250, 350));
        QCOMPARE(bare.card.photoArea, (CardRect{0, 0, 1, 1}));
        QCOMPARE(bare.card.textArea.height, 0.0f);
    }

    // Where to cut a sheet of 4 × 2 cards: marks in the margins at every printed card's edges,
    // in the spacings between them, none where a picture or an empty cell is. Without a spacing
    // neighbours share their marks: 5 + 3 cuts, not 8 + 4.
    void cutMarksOfASheet_data()
    {
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("fitMode");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QList<int>>("marks"); // above, below, left of, right of the block, within it
        QTest::addColumn<double>("start");     // how far from its card a mark begins, in tenths
        QTest::newRow("no spacing") << 0 << 1 << 8 << QList<int>{5, 5, 3, 3, 0} << 0.0;
        // Within: the row gap at 8 edges, the three column gaps at 4 each.
        QTest::newRow("1 mm spacing") << 10 << 1 << 8 << QList<int>{8, 8, 4, 4, 20} << 0.0;
        // Cards 0 to 3 and 4: nothing below or right of the empty cells.
        QTest::newRow("last page of five") << 10 << 1 << 5 << QList<int>{8, 2, 4, 2, 16} << 0.0;
        // Crop to fill takes a millimetre past each card: a 2 mm gap is all picture.
        QTest::newRow("bleeding, 2 mm spacing") << 20 << 5 << 8 << QList<int>{8, 8, 4, 4, 0} << 10.0;
        QTest::newRow("bleeding, 3 mm spacing") << 30 << 5 << 8 << QList<int>{8, 8, 4, 4, 20} << 10.0;
        QTest::newRow("no bleed to scale") << 20 << 0 << 8 << QList<int>{8, 8, 4, 4, 20} << 0.0;
    }
    void cutMarksOfASheet()
    {
        QFETCH(int, spacing);
        QFETCH(int, fitMode);
        QFETCH(int, cards);
        QFETCH(QList<int>, marks);
        QFETCH(double, start);
        const PrintSettings s = fourByTwo(spacing, fitMode);
        const PageLayout layout = computeLayout(layoutInput(s, RunKind::ImageFiles), RunKind::ImageFiles,
                                                cards);
        QCOMPARE(QSize(layout.columns, layout.rows), QSize(4, 2));
        const CellRect first = cellRect(layout, 0, 0);
        const CellRect last = cellRect(layout, 1, 3);
        const QRectF block(first.left, first.top, last.left + last.width - first.left,
                           last.top + last.height - first.top);
        const auto cell = [&](int k) {
            const CellRect c = cellRect(layout, k / 4, k % 4);
            return QRectF(c.left, c.top, c.width, c.height);
        };

        QList<int> counted(5, 0);
        for (const QLineF &mark : cutMarks(layout, cards)) {
            const QRectF span = QRectF(mark.p1(), mark.p2()).normalized();
            const QPointF middle = span.center();
            const int where = middle.y() < block.top() ? 0
                : middle.y() > block.bottom()          ? 1
                : middle.x() < block.left()            ? 2
                : middle.x() > block.right()           ? 3
                                                       : 4;
            ++counted[where];
            for (int k = 0; k < 8; ++k) {
                // Never over a cell, printed or empty, nor over the millimetre a picture bleeds.
                const QRectF taken = cell(k).adjusted(-start, -start, start, start);
                QVERIFY2(!taken.adjusted(0.01, 0.01, -0.01, -0.01)
                              .intersects(span.adjusted(-0.001, -0.001, 0.001, 0.001)),
                         qPrintable(QStringLiteral("a mark over cell %1").arg(k)));
            }
            // In a margin a mark is 3 mm long, starting where its card (and its bleed) ends.
            if (where < 4) {
                QCOMPARE(mark.length(), 30.0);
                const double gap = where == 0 ? block.top() - span.bottom()
                    : where == 1              ? span.top() - block.bottom()
                    : where == 2              ? block.left() - span.right()
                                              : span.left() - block.right();
                QVERIFY2(std::abs(gap - start) < 1e-3, qPrintable(QString::number(gap)));
            }
        }
        QCOMPARE(counted, marks);
    }

    // The page loop draws the marks of each page's cards, a tenth of a millimetre wide, and none
    // without cut marks.
    void pageLoopDrawsTheMarks()
    {
        PrintSettings s = fourByTwo(10);
        PrintJob job;
        for (int i = 0; i < 13; ++i) {
            job.paths << QString();
            job.captions << QString();
        }
        const PageLayout layout = computeLayout(layoutInput(s, RunKind::ImageFiles), RunKind::ImageFiles, 13);
        RecordingSurface marked;
        composePages(
            marked, layout, job, s, [](int) { return CardPicture{}; }, nullptr);
        QCOMPARE(marked.pages, 2);
        QCOMPARE(marked.lines.size(), cutMarks(layout, 8).size() + cutMarks(layout, 5).size());
        s.cutMarks = 0;
        RecordingSurface plain;
        composePages(
            plain, computeLayout(layoutInput(s, RunKind::ImageFiles), RunKind::ImageFiles, 13), job, s,
            [](int) { return CardPicture{}; }, nullptr);
        QVERIFY(plain.lines.isEmpty());
    }
};

QUILLMERE_TEST(ExactCardTest)
#include "ExactCardTest.moc"
