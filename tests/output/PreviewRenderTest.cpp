#include "render/PreviewRender.h"

#include "common/TestFiles.h"
#include "common/TestRegistry.h"
#include "core/PrintJob.h"
#include "core/PrintSettings.h"
#include "output/files/ImageExport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The window's defaults in whole millimetres: A4, margins 20/18/5/15, 5 × 5 cells of
// 37.2 × 51 mm one millimetre apart. Every card fills its whole cell.
PrintSettings fillingCells()
{
    PrintSettings s = PrintSettings::windowDefaults();
    s.fitMode = 1;
    return s;
}
const CardTemplate wholeCell{{0, 0, 1, 1}, {0, 0.9f, 1, 0.1f}};

QPoint cellCentre(int row, int column, double rowStep = 52)
{
    return QPoint(int(5 + column * 38.2 + 18), int(20 + row * rowStep + 25));
}

QString solidPicture(const QTemporaryDir &dir, const QString &name, QColor colour)
{
    QImage image(QSize(120, 90), QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

bool isWhite(const QImage &image, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

struct Progress : PreviewObserver {
    int range = -1;
    QList<int> cards;
    int stopAfter = -1;
    QList<QImage> pages;
    void runStarted(int n) override { range = n; }
    void pageSoFar(const QImage &canvas) override { pages << canvas.copy(); }
    void cardDrawn(int n) override { cards << n; }
    bool continueAfterCard(int n) override { return n != stopAfter; }
};

} // namespace

class PreviewRenderTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    PrintJob threeCards;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        threeCards.paths = {solidPicture(dir, QStringLiteral("r.png"), Qt::red),
                            solidPicture(dir, QStringLiteral("g.png"), Qt::green),
                            solidPicture(dir, QStringLiteral("b.png"), Qt::blue)};
        threeCards.captions = {QString(), QString(), QString()};
    }

    // A camera's EXIF thumbnail serves the preview's few pixels, so that a page of large photos
    // previews at once; the image files (and the printer) get the photo itself.
    void cameraThumbnailsServeOnlyThePreview()
    {
        const auto jpeg = [](QSize size, QColor colour) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(colour);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG");
            return bytes;
        };
        const QString path = dir.filePath(QStringLiteral("camera.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TestFiles::withExifThumbnail(jpeg({1600, 1200}, Qt::red), jpeg({160, 120}, Qt::green)));
        file.close();
        PrintJob job;
        job.paths = {path};
        const PreviewPage preview = renderPreviewPage(fillingCells(), job, wholeCell, nullptr);
        QVERIFY(TestFiles::near(preview.page.pixelColor(cellCentre(0, 0)), Qt::green));

        PrintSettings s = fillingCells();
        s.photoArea = wholeCell.photoArea;
        s.textArea = wholeCell.textArea;
        const QString out = dir.filePath(QStringLiteral("files"));
        QVERIFY(QDir().mkpath(out));
        const ExportResult files = exportImages(out, job, s, nullptr);
        QCOMPARE(files.written.size(), 1);
        QVERIFY(TestFiles::near(QImage(files.written.at(0)).pixelColor(50 + 186, 200 + 255), Qt::red));
    }

    // Three cards on a 5 × 5 page: three drawn, every other cell visited and left empty.
    void threeCardsOnAFullGrid()
    {
        Progress progress;
        const PreviewPage preview = renderPreviewPage(fillingCells(), threeCards, wholeCell, &progress);
        QCOMPARE(preview.page.size(), QSize(210, 297));
        QCOMPARE(progress.range, 25);
        QCOMPARE(progress.cards.size(), 25);
        QCOMPARE(progress.cards.last(), 25);
        QCOMPARE(preview.cardsDrawn, 25);
        QVERIFY(!preview.stopped);
        QCOMPARE(preview.page.pixel(cellCentre(0, 0)), qRgb(255, 0, 0));
        QCOMPARE(preview.page.pixel(cellCentre(0, 1)), qRgb(0, 255, 0));
        QCOMPARE(preview.page.pixel(cellCentre(0, 2)), qRgb(0, 0, 255));
        QCOMPARE(preview.page.pixel(cellCentre(0, 3)), qRgb(255, 255, 255));
        QVERIFY(isWhite(preview.page, QRect(0, 80, 210, 217))); // the rows below
        QVERIFY(isWhite(preview.page, QRect(0, 0, 210, 20)));   // the top margin
        QCOMPARE(preview.cardTemplate, wholeCell);
        // The page as it grows: after the first card only that card; the empty cells change
        // nothing, so it is shown again only after each of the three cards.
        QCOMPARE(progress.pages.size(), 3);
        QCOMPARE(progress.pages.at(0).pixel(cellCentre(0, 0)), qRgb(255, 0, 0));
        QCOMPARE(progress.pages.at(0).pixel(cellCentre(0, 1)), qRgb(255, 255, 255));
        QCOMPARE(progress.pages.at(1).pixel(cellCentre(0, 1)), qRgb(0, 255, 0));
    }

    void noJobGivesAnEmptyPage()
    {
        const PreviewPage preview = renderPreviewPage(fillingCells(), PrintJob{}, wholeCell, nullptr);
        QCOMPARE(preview.page.size(), QSize(210, 297));
        QVERIFY(isWhite(preview.page, preview.page.rect()));
    }

    // Composed on 297 × 210, shown as 210 × 297: turned clockwise, so the first card, top left
    // on the landscape page, is at the top right.
    void landscapeIsTurnedClockwise()
    {
        PrintSettings s = fillingCells();
        s.orientation = 1;
        const PreviewPage preview = renderPreviewPage(s, threeCards, wholeCell, nullptr);
        QCOMPARE(preview.page.size(), QSize(210, 297));
        // Landscape cells: (297 - 20 - 4) / 5 = 54.6 wide, (210 - 38 - 4) / 5 = 33.6 high.
        const QPoint wide(5 + 27, 20 + 16); // the first cell's centre on the wide page
        QCOMPARE(preview.page.pixel(210 - 1 - wide.y(), wide.x()), qRgb(255, 0, 0));
        QCOMPARE(preview.page.pixel(210 - 1 - wide.y(), wide.x() + 55), qRgb(0, 255, 0));
        QCOMPARE(preview.page.pixel(wide.y(), wide.x()), qRgb(255, 255, 255));
    }

    // Spacings are typed in tenths and previewed in whole millimetres: 15 is 1 mm, 25 is 2 mm.
    void spacingInWholeMillimetres_data()
    {
        QTest::addColumn<int>("rowSpacing");
        QTest::addColumn<int>("gap");
        QTest::newRow("15 tenths") << 15 << 1;
        QTest::newRow("9 tenths") << 9 << 0;
        QTest::newRow("25 tenths") << 25 << 2;
    }
    void spacingInWholeMillimetres()
    {
        QFETCH(int, rowSpacing);
        QFETCH(int, gap);
        PrintSettings s = fillingCells();
        s.rowSpacing = rowSpacing;
        PrintJob job;
        for (int k = 0; k < 10; ++k)
            job.paths << threeCards.paths.at(0);
        const PreviewPage preview = renderPreviewPage(s, job, wholeCell, nullptr);
        // The first two rows of red cards in the first column, and the white gap between them.
        int white = 0;
        for (int y = 30; y < 90; ++y)
            white += preview.page.pixel(20, y) == qRgb(255, 255, 255) ? 1 : 0;
        QCOMPARE(white, gap);
        QCOMPARE(preview.page.pixel(20, 30), qRgb(255, 0, 0));
        QCOMPARE(preview.page.pixel(20, 90), qRgb(255, 0, 0));
    }

    // An empty text area gets the full width at the bottom of the cell, as high as the first
    // caption's lines; the photo area takes the rest above it.
    void missingAreasAreFilledIn()
    {
        PrintSettings s = fillingCells();
        PrintJob job = threeCards;
        job.captions = {QStringLiteral("张三\r\n一班"), QStringLiteral("李四\r\n一班"), QString()};
        const PreviewPage preview = renderPreviewPage(s, job, CardTemplate{}, nullptr);
        const float height = float(9 / 96.0 * 25.4 * 2 / 51.0);
        QCOMPARE(preview.cardTemplate.textArea, (CardRect{0, float(1 - height), 1, height}));
        QCOMPARE(preview.cardTemplate.photoArea, (CardRect{0, 0, 1, float(1 - height)}));
        // The photo ends above the caption strip: 51 × (1 − 0.0934) = 46.2 mm of the cell.
        QCOMPARE(preview.page.pixel(20, 20 + 44), qRgb(255, 0, 0));
        QCOMPARE(preview.page.pixel(5, 20 + 47), qRgb(255, 255, 255));

        // A photo area that is there is kept; only the text area is filled in.
        CardTemplate half{{0, 0, 1, 0.5f}, {0, 0, 0, 0.2f}};
        const PreviewPage kept = renderPreviewPage(s, job, half, nullptr);
        QCOMPARE(kept.cardTemplate.photoArea, half.photoArea);
        QCOMPARE(kept.cardTemplate.textArea.width, 1.0f);
    }

    // Stopped after the second card: the page so far, without the third card and the footer.
    void stoppedAfterACard()
    {
        PrintJob job = threeCards;
        job.footer = QStringLiteral("第&p页，共&a页");
        Progress progress;
        progress.stopAfter = 2;
        const PreviewPage preview = renderPreviewPage(fillingCells(), job, wholeCell, &progress);
        QVERIFY(preview.stopped);
        QCOMPARE(preview.cardsDrawn, 2);
        QCOMPARE(preview.page.pixel(cellCentre(0, 1)), qRgb(0, 255, 0));
        QCOMPARE(preview.page.pixel(cellCentre(0, 2)), qRgb(255, 255, 255));
        QVERIFY(isWhite(preview.page, QRect(0, 280, 210, 17)));

        const PreviewPage whole = renderPreviewPage(fillingCells(), job, wholeCell, nullptr);
        QVERIFY(!isWhite(whole.page, QRect(0, 270, 210, 27))); // the footer, 14 mm from the edge
    }

    // The header counts one page, however long the job.
    void headerShowsPageOneOfOne()
    {
        PrintJob job;
        for (int k = 0; k < 60; ++k)
            job.paths << QString();
        job.header = QStringLiteral("第&p页，共&a页");
        PrintJob literal = job;
        literal.header = QStringLiteral("第1页，共1页");
        const QImage page = renderPreviewPage(fillingCells(), job, wholeCell, nullptr).page;
        QVERIFY(!isWhite(page, QRect(0, 0, 210, 20)));
        QCOMPARE(page, renderPreviewPage(fillingCells(), literal, wholeCell, nullptr).page);
    }

    // The large preview: the same page, drawn finer.
    void largerScaleDrawsTheSamePage()
    {
        const PreviewPage large = renderPreviewPage(fillingCells(), threeCards, wholeCell, nullptr, 3.0);
        QCOMPARE(large.page.size(), QSize(630, 891));
        QCOMPARE(large.page.pixel(cellCentre(0, 0) * 3), qRgb(255, 0, 0));
        QCOMPARE(large.page.pixel(cellCentre(0, 2) * 3), qRgb(0, 0, 255));
        QCOMPARE(large.page.pixel(cellCentre(0, 3) * 3), qRgb(255, 255, 255));
        QCOMPARE(large.page.pixel(cellCentre(1, 0) * 3), qRgb(255, 255, 255));
    }
};

QUILLMERE_TEST(PreviewRenderTest)
#include "PreviewRenderTest.moc"
