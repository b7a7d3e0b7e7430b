#include "jobs/PictureCheck.h"

#include "common/ProblemPictures.h"
#include "common/TestFiles.h"
#include "common/TestPrinter.h"
#include "common/TestRegistry.h"
#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "core/PrintJob.h"
#include "core/PrintSettings.h"
#include "core/TableText.h"
#include "layout/ExactCard.h"
#include "output/RunGeometry.h"
#include "output/files/ImageExport.h"
#include "output/print/PrinterRun.h"
#include "render/PrinterSurface.h"

#include <QImageReader>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

PrintSettings drawingPictures()
{
    PrintSettings s = PrintSettings::windowDefaults();
    s.photoArea = {0, 0, 1, 0.8f}; // pictures are drawn, so read
    return s;
}

// A table of a model is no value: it is filled where it stands.
void fill(PictureTable &table, const QList<ProblemPictures::Row> &rows)
{
    table.importBlock(TableText::parse(ProblemPictures::tableText(rows)));
}

} // namespace

Q_DECLARE_METATYPE(OutputTarget)

class PictureCheckTest : public QObject {
    Q_OBJECT
private slots:
    // Each trap gives its row, the path as written and the reason; the good pictures, also those
    // with data after their end, and the row without a path give nothing. A picture named twice
    // is told twice.
    void rowsAndReasons()
    {
        QTemporaryDir dir;
        QList<ProblemPictures::Row> rows = ProblemPictures::make(dir.path());
        rows.append(rows.first()); // the missing file once more, on the last row
        PictureTable table;
        fill(table, rows);
        const QList<PictureProblem> problems = checkPictures(table, ColumnRoles{}, drawingPictures(),
                                                             OutputTarget::imageFiles());
        QStringList expected, found;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (!rows.at(i).reason.isEmpty())
                expected << QStringLiteral("%1 %2 %3").arg(i + 1).arg(rows.at(i).path, rows.at(i).reason);
        for (const PictureProblem &problem : problems)
            found << QStringLiteral("%1 %2 %3").arg(problem.row).arg(problem.path, problem.reason);
        QCOMPARE(found, expected);
    }

    // The check and a real run of the same list: every card the check lists comes out without its
    // picture (counted missing or unreadable), every other card with it. A check of the headers
    // alone and the run's unreadable pictures named after it make the same list, with no picture
    // decoded twice.
    void checkAndRunAgree_data()
    {
        QTest::addColumn<OutputTarget>("target");
        QTest::newRow("image files") << OutputTarget::imageFiles();
        QTest::newRow("PDF files") << OutputTarget::pdfFiles();
    }
    void checkAndRunAgree()
    {
        QFETCH(OutputTarget, target);
        QTemporaryDir dir;
        const QList<ProblemPictures::Row> rows = ProblemPictures::make(dir.filePath(QStringLiteral("图片")));
        const PrintSettings s = drawingPictures();
        PictureTable table;
        fill(table, rows);
        const QList<PictureProblem> problems = checkPictures(table, ColumnRoles{}, s, target);
        PrintJob job;
        for (const ProblemPictures::Row &row : rows) {
            job.paths << row.path;
            job.captions << QString();
        }
        int withoutPicture = 0;
        QSet<QString> unreadable;
        if (target.kind == OutputTarget::Kind::ImageFiles) {
            const ExportResult result = exportImages(dir.path(), job, s, nullptr);
            QVERIFY(result.ok());
            withoutPicture = result.missingPictures + result.unreadablePictures;
            unreadable = result.unreadablePaths;
        } else {
            const PrintOutcome result = exportPdf(dir.path(), job, s, nullptr);
            QVERIFY2(result.ok(), qPrintable(result.error));
            withoutPicture = result.missingPictures + result.unreadablePictures;
            unreadable = result.unreadablePaths;
        }
        QCOMPARE(withoutPicture, int(problems.size()));

        const auto told = [](const QList<PictureProblem> &list) {
            QSet<QString> lines;
            for (const PictureProblem &problem : list)
                if (!problem.warning) // a picture decoded only by the run may be warned of first
                    lines.insert(
                        QStringLiteral("%1 %2 %3").arg(problem.row).arg(problem.path, problem.reason));
            return lines;
        };
        const QSet<QString> before = told(
            checkPictures(table, ColumnRoles{}, s, target, {}, CheckDepth::Headers));
        const QSet<QString> after = told(checkUnreadable(table, ColumnRoles{}, s, target, unreadable));
        QVERIFY(before.size() < told(problems).size()); // some damage only decoding shows
        QCOMPARE(before + after, told(problems));
    }

    // The size a run decodes at counts: a picture that fits the limits when shrunk for its cell
    // is fine, the same picture drawn at its own size (fit 2) is too large.
    void limitsAtTheRunsSize()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("大.jpg"));
        QVERIFY(ProblemPictures::write(path, ProblemPictures::jpegBytes({9000, 8000})));
        PictureTable table;
        fill(table, {{path, QString()}});
        PrintSettings s = drawingPictures();
        const QList<PictureProblem> none = checkPictures(table, ColumnRoles{}, s, OutputTarget::imageFiles());
        QVERIFY2(none.isEmpty(), qPrintable(none.value(0).reason));
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(200); // 9000 × 8000 at four bytes is 275 MB
        const auto restore = qScopeGuard([&] { QImageReader::setAllocationLimit(limit); });
        QVERIFY(checkPictures(table, ColumnRoles{}, s, OutputTarget::imageFiles()).isEmpty());
        s.fitMode = 2;
        s.optimisation = 0;
        const QList<PictureProblem> problems = checkPictures(table, ColumnRoles{}, s,
                                                             OutputTarget::imageFiles());
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().reason, QStringLiteral("图片太大，读不进来"));
    }

    // A caption with characters that no installed font draws is named with its row and those
    // characters, whichever caption column holds them; rare ideographs that a font behind the
    // caption font draws, and emoji, are not. 𰁁 and 𰁂 (Extension G) are in no font of Debian 12.
    void captionsNoFontDraws()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("好.jpg"));
        QVERIFY(ProblemPictures::write(path, ProblemPictures::jpegBytes({60, 40})));
        PictureTable table;
        table.importBlock(TableText::parse(QStringLiteral("序号\t图片\t姓名\t班级\n"
                                                          "1\t%1\t张𰀁\t一班😀\n"
                                                          "2\t%1\t李𰁁\t一班\n"
                                                          "3\t%1\t刘𪛖\t𰁁二班𰁂𰁁\n")
                                               .arg(path)));
        ColumnRoles roles;
        roles.captionColumns = QStringLiteral("3,4");
        QStringList found;
        for (const PictureProblem &problem :
             checkPictures(table, roles, PrintSettings::windowDefaults(), OutputTarget::imageFiles()))
            found << QStringLiteral("%1 %2 %3").arg(problem.row).arg(problem.path, problem.reason);
        QCOMPARE(found,
                 (QStringList{QStringLiteral("2 %1 说明文字中的“𰁁”没有字体能显示")
                                  .arg(path),
                              QStringLiteral("3 %1 说明文字中的“𰁁、𰁂”没有字体能显示")
                                  .arg(path)}));
    }

    // A printed document decodes its pictures at its own dots, at most 300 to the inch, where the
    // image files take one pixel per 0.1 mm: the geometry the check takes for a document of 1200
    // dpi is that of the surface its run draws on. A printer that is not there is measured as a
    // PDF file.
    void geometryOfEachOutput()
    {
        const PrintSettings s = drawingPictures();
        QByteArray pdf;
        QBuffer buffer(&pdf);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        const PrinterSurface surface(writer, s.marginLeft, s.marginTop);
        const RunGeometry document = RunGeometry::document(s, 1200, 0);
        const auto drawn = CardPictureSource::Geometry::of(surface, document.layout, s.optimisation);
        QCOMPARE(document.pictures.picturePixelsPerUnit, drawn.picturePixelsPerUnit);
        QCOMPARE(document.pictures.devicePixelsPerUnit, drawn.devicePixelsPerUnit);
        QCOMPARE(document.pictures.devicePixelsPerUnit, 300 / 254.0);
        QCOMPARE(document.pictures.cellWidth, drawn.cellWidth);

        const RunGeometry files = RunGeometry::of(OutputTarget::imageFiles(), s);
        QCOMPARE(files.pictures.picturePixelsPerUnit, 1.0);
        QCOMPARE(files.pictures.devicePixelsPerUnit, 1.0);
        const RunGeometry unknown = RunGeometry::of(OutputTarget::printerNamed(
                                                        QStringLiteral("没有这台打印机")),
                                                    s);
        QCOMPARE(unknown.pictures.picturePixelsPerUnit, 1.0);
        QCOMPARE(unknown.layout.kind, RunKind::Printer);
    }

    // Checked for the test printer (1200 dpi), a photo drawn at its own size is decoded at 300
    // dpi, a quarter of what the image files take: within the limit there, beyond it for files.
    void checkedForThePrinter()
    {
        const QString printer = TestPrinter::name();
        if (printer.isEmpty())
            QSKIP("no test printer (./test starts one)");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("大.jpg"));
        QVERIFY(ProblemPictures::write(path, ProblemPictures::jpegBytes({9000, 8000})));
        PictureTable table;
        fill(table, {{path, QString()}});
        PrintSettings s = drawingPictures();
        s.fitMode = 2;
        s.optimisation = 0;
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(200); // 9000 × 8000 at four bytes is 275 MB
        const auto restore = qScopeGuard([&] { QImageReader::setAllocationLimit(limit); });
        QCOMPARE(checkPictures(table, ColumnRoles{}, s, OutputTarget::imageFiles()).size(), 1);
        QVERIFY(checkPictures(table, ColumnRoles{}, s, OutputTarget::printerNamed(printer)).isEmpty());
    }

    // A picture of fewer than 150 pixels to the inch where it is printed is told as a warning
    // (its card prints whole), for image files and PDF files alike: a photo area of 25.4 mm
    // square takes as many dots per inch as the picture has pixels across the part it shows.
    void tooFewPixels_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<int>("fitMode");
        QTest::addColumn<QString>("warning");
        QTest::newRow("149 dpi") << QSize(149, 149) << 1 << "分辨率不足：约 149 dpi";
        QTest::newRow("150 dpi") << QSize(150, 150) << 1 << "";
        QTest::newRow("151 dpi") << QSize(151, 151) << 1 << "";
        QTest::newRow("cropped to 149 of 300") << QSize(300, 149) << 5 << "分辨率不足：约 149 dpi";
        QTest::newRow("151 down, stretched from 100 across")
            << QSize(100, 151) << 1 << "分辨率不足：约 100 dpi";
    }
    void tooFewPixels()
    {
        QFETCH(QSize, pixels);
        QFETCH(int, fitMode);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("证件照.png"));
        QVERIFY(TestFiles::writePicture(path, pixels, Qt::blue));
        PictureTable table;
        fill(table, {{path, QString()}});
        PrintSettings s = PrintSettings::windowDefaults();
        s.photoWidth = s.photoHeight = 254;
        s.fitMode = fitMode;
        const CardTemplate card = exactCardTemplate(254, 0);
        s.photoArea = card.photoArea;
        s.textArea = card.textArea;
        for (const OutputTarget &target : {OutputTarget::imageFiles(), OutputTarget::pdfFiles()}) {
            const QList<PictureProblem> problems = checkPictures(table, ColumnRoles{}, s, target);
            QCOMPARE(problems.size(), warning.isEmpty() ? 0 : 1);
            if (problems.isEmpty())
                continue;
            QCOMPARE(problems.first().reason, warning);
            QVERIFY(problems.first().warning);
        }
    }

    // A cell of the 份数 column that is no count of 0 to 99, a number or a word, is told for its
    // row; an empty one is not; a row of 0 cards is not looked at, its missing picture neither.
    void copiesColumnChecked()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("好.jpg"));
        QVERIFY(ProblemPictures::write(good, ProblemPictures::jpegBytes({400, 300})));
        const QString gone = dir.filePath(QStringLiteral("不在.jpg"));
        PictureTable table;
        table.importBlock(TableText::parse(QStringLiteral("序号\t图片\t班级\t姓名\t份数\n"
                                                          "1\t%1\t一班\t张三\t2\n"
                                                          "2\t%1\t一班\t李四\t100\n"
                                                          "3\t%2\t一班\t王五\t0\n"
                                                          "4\t%2\t一班\t赵六\t\n"
                                                          "5\t%1\t一班\t钱七\t两\n")
                                               .arg(good, gone)));
        QStringList found;
        for (const PictureProblem &problem :
             checkPictures(table, ColumnRoles{}, drawingPictures(), OutputTarget::imageFiles()))
            found << QStringLiteral("%1 %2").arg(problem.row).arg(problem.reason);
        QCOMPARE(found,
                 (QStringList{QStringLiteral(
                                  "2 “份数”一栏的“100”不是 0 到 99 之间的整数，按“每张打印份数”打印 1 张"),
                              QStringLiteral("4 找不到这个文件"),
                              QStringLiteral(
                                  "5 “份数”一栏的“两”不是 0 到 99 之间的整数，按“每张打印份数”打印 1 张")}));
    }

    // What the reading of the table noted on its cells (a formula without a stored result) is
    // told on the cells' rows, before the row's picture, as warnings that are no picture's.
    void cellNotesTold()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("好.jpg"));
        QVERIFY(ProblemPictures::write(good, ProblemPictures::jpegBytes({400, 300})));
        const QString gone = dir.filePath(QStringLiteral("不在.jpg"));
        PictureTable table;
        table.importBlock(TableText::parse(
            QStringLiteral("序号\t图片\t班级\t总分\n1\t%1\t一班\t\n2\t%2\t一班\t\n").arg(good, gone)));
        table.setCellNotes(
            {{1, 3, QStringLiteral("公式没有保存结果")}, {0, 3, QStringLiteral("公式没有保存结果")}});
        QStringList found;
        for (const PictureProblem &problem :
             checkPictures(table, ColumnRoles{}, drawingPictures(), OutputTarget::imageFiles()))
            found << QStringLiteral("%1 %2 %3 %4")
                         .arg(problem.row)
                         .arg(problem.reason)
                         .arg(problem.warning)
                         .arg(problem.note);
        QCOMPARE(found,
                 (QStringList{QStringLiteral("1 公式没有保存结果 1 1"),
                              QStringLiteral("2 公式没有保存结果 1 1"),
                              QStringLiteral("2 找不到这个文件 0 0")}));
    }
};

QUILLMERE_TEST(PictureCheckTest)
#include "PictureCheckTest.moc"
