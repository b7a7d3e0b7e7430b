/*
 * Runs composePages against a recording surface and checks what was drawn, in which font and on
 * how many pages. A job of made-up paths and captions goes in together with a 5 × 5 layout and a
 * function that supplies the picture for a card. The surface records pictures, texts, fonts and
 * ended pages, while the observer records card and page numbers and can end the run after a chosen
 * card or page. Layout and job must be made for the same number of cards.
 */
#include "render/PageComposer.h"

#include "RecordingSurface.h"
#include "common/TestRegistry.h"
#include "core/PrintJob.h"
#include "core/PrintSettings.h"
#include "layout/PageLayout.h"
#include "render/RunObserver.h"

#include <QTest>

namespace {

// The settings window's defaults, each card a picture over a caption strip, fonts told apart.
PrintSettings grid5x5()
{
    PrintSettings s = PrintSettings::windowDefaults();
    // The areas are fractions of the cell: a cell 510 high gives the picture 0.8 × 510 = 408 and
    // leaves the rest to the caption.
    s.photoArea = {0, 0, 1, 0.8f};
    s.textArea = {0, 0.8f, 1, 0.2f};
    s.headerFont = {0, 0, 0, 0, 0, 12, QStringLiteral("楷体")};
    s.footerFont = {0, 0, 0, 0, 0, 8, QStringLiteral("楷体")};
    return s;
}

// The two counts are separate so that a test can have fewer captions than pictures. The paths are
// only labels, since squarePicture ignores which card it is asked for.
PrintJob jobOf(int cards, int captions)
{
    PrintJob job;
    for (int i = 0; i < cards; ++i)
        job.paths << QStringLiteral("/p/%1.jpg").arg(i);
    for (int i = 0; i < captions; ++i)
        job.captions << QStringLiteral("c%1").arg(i);
    return job;
}

// Every card has a square picture, so each card draws exactly one picture.
CardPicture squarePicture(int)
{
    CardPicture p;
    p.size = QSize(100, 100);
    return p;
}

// Card and page numbers start at 1, so the default of -1 matches neither and the run goes to its
// end. Returning false from either method stops the run.
struct CountingObserver : RunObserver {
    QList<int> cards;
    QList<int> pages;
    int stopAfter = -1;
    int stopAfterCard = -1;
    void cardDrawn(int n) override { cards << n; }
    bool continueAfterCard(int n) override { return n != stopAfterCard; }
    bool pageFinished(int page) override
    {
        pages << page;
        return page != stopAfter;
    }
};

} // namespace

class PageComposerTest : public QObject {
    Q_OBJECT
private slots:
    void cardsFillPagesRowByRow_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lastPageCards");
        QTest::newRow("one full page") << 25 << 1 << 25;
        QTest::newRow("one card over") << 26 << 2 << 1;
        // 33 - 25 = 8 cards are left for page two: a full row of five and three more.
        QTest::newRow("part of a row") << 33 << 2 << 8;
        QTest::newRow("empty job") << 0 << 0 << 0;
    }
    void cardsFillPagesRowByRow()
    {
        QFETCH(int, cards);
        QFETCH(int, pages);
        QFETCH(int, lastPageCards);
        const PrintSettings s = grid5x5();
        const PageLayout layout = computeLayout(layoutInput(s, RunKind::ImageFiles), RunKind::ImageFiles,
                                                cards);
        RecordingSurface surface;
        CountingObserver observer;
        PrintJob job = jobOf(cards, cards);
        job.footer = QStringLiteral("&p/&a");
        QCOMPARE(composePages(surface, layout, job, s, squarePicture, &observer), pages);
        QCOMPARE(surface.pages, pages);
        QCOMPARE(observer.pages.size(), pages);
        QCOMPARE(observer.cards.size(), cards);
        // With no cards the observer's list is empty, and last() below needs at least one entry.
        if (cards == 0)
            return;
        QCOMPARE(observer.cards.last(), cards);
        // The last page's cards start at the top-left cell and go left to right.
        const QRect first = surface.pictures.at(cards - lastPageCards);
        // The 100 × 100 picture is enlarged to the cell's width of 372, leaving 408 - 372 = 36
        // units of height, half of them above it: y = 200 + 18 = 218.
        QCOMPARE(first.topLeft(), QPoint(50, 200 + (408 - 372) / 2)); // a square centred in 372 × 408
        if (lastPageCards > 1)
            QCOMPARE(surface.pictures.at(cards - lastPageCards + 1).left(), 50 + 372 + 10);
        // Every page has its footer, the last one too, numbered within the run.
        QStringList footers;
        // Captions are recorded in the same list, so the footer's font, name and size together,
        // picks the footers out.
        for (const auto &t : surface.texts)
            if (t.font.startsWith(QStringLiteral("楷体8")))
                footers << t.text;
        QCOMPARE(footers.size(), pages);
        QCOMPARE(footers.last(), QStringLiteral("%1/%1").arg(pages));
    }

    void fontsAroundHeaderAndFooter()
    {
        const PrintSettings s = grid5x5();
        const PageLayout layout = computeLayout(layoutInput(s, RunKind::ImageFiles), RunKind::ImageFiles, 2);
        RecordingSurface surface;
        PrintJob job = jobOf(2, 1); // captions shorter than the paths
        job.header = QStringLiteral("第&p页");
        composePages(surface, layout, job, s, squarePicture, nullptr);
        // The header's font is set first, then the caption font is put back before the captions.
        // The footer's font is absent because the job has no footer.
        QCOMPARE(surface.fonts, (QStringList{QStringLiteral("楷体12"), QStringLiteral("宋体9")}));
        QCOMPARE(surface.texts.size(), 2); // the header and the one caption
        QCOMPARE(surface.texts.at(0).text, QStringLiteral("第1页"));
        QCOMPARE(surface.texts.at(0).font, QStringLiteral("楷体12"));
        QCOMPARE(surface.texts.at(1).text, QStringLiteral("c0"));

        // No header and no footer: the fonts are not touched.
        RecordingSurface plain;
        // Captions are still drawn here, in whatever font the surface already has.
        composePages(plain, layout, jobOf(2, 2), s, squarePicture, nullptr);
        QVERIFY(plain.fonts.isEmpty());
    }

    void observerEndsTheRun()
    {
        const PrintSettings s = grid5x5();
        const PageLayout layout = computeLayout(layoutInput(s, RunKind::ImageFiles), RunKind::ImageFiles, 80);
        RecordingSurface surface;
        CountingObserver observer;
        // 80 cards would fill four pages; stopping after the second leaves 2 × 25 = 50 cards
        // drawn.
        observer.stopAfter = 2;
        QCOMPARE(composePages(surface, layout, jobOf(80, 80), s, squarePicture, &observer), 2);
        QCOMPARE(observer.cards.last(), 50);
    }

    void observerStopsInTheMiddleOfAPage()
    {
        // The page stays as drawn so far: no footer, not ended; the next cards are not drawn.
        const PrintSettings s = grid5x5();
        const PageLayout layout = computeLayout(layoutInput(s, RunKind::ImageFiles), RunKind::ImageFiles, 30);
        RecordingSurface surface;
        CountingObserver observer;
        observer.stopAfterCard = 3;
        // Without captions, a recorded text could only be the footer, so an empty list below shows
        // that it was not drawn.
        PrintJob job = jobOf(30, 0);
        job.footer = QStringLiteral("footer");
        // The page broken off counts in the result, although the surface never ended it and the
        // observer was not told of it.
        QCOMPARE(composePages(surface, layout, job, s, squarePicture, &observer), 1);
        // Card 3 is drawn and reported before the observer is asked whether to go on, so it is
        // still in the list.
        QCOMPARE(observer.cards, (QList<int>{1, 2, 3}));
        QCOMPARE(surface.pictures.size(), 3);
        QCOMPARE(surface.pages, 0);
        QVERIFY(surface.texts.isEmpty());
        QVERIFY(observer.pages.isEmpty());
    }
};

QUILLMERE_TEST(PageComposerTest)
#include "PageComposerTest.moc"
