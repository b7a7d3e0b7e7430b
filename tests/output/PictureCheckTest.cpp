#include "common/ProblemPictures.h"
#include "common/TestRegistry.h"

#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "core/PrintJob.h"
#include "core/PrintSettings.h"
#include "core/TableText.h"
#include "output/ImageExport.h"
#include "output/PictureCheck.h"

#include <QImageReader>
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
        const QList<PictureProblem> problems = checkPictures(table, ColumnRoles{}, drawingPictures());
        QStringList expected, found;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (!rows.at(i).reason.isEmpty())
                expected << QStringLiteral("%1 %2 %3").arg(i + 1).arg(rows.at(i).path, rows.at(i).reason);
        for (const PictureProblem &problem : problems)
            found << QStringLiteral("%1 %2 %3").arg(problem.row).arg(problem.path, problem.reason);
        QCOMPARE(found, expected);
    }

    // The check and a real run of the same list: every card the check lists comes out without its
    // picture (counted missing or unreadable), every other card with it.
    void checkAndRunAgree()
    {
        QTemporaryDir dir;
        const QList<ProblemPictures::Row> rows = ProblemPictures::make(dir.filePath(QStringLiteral("图片")));
        const PrintSettings s = drawingPictures();
        PictureTable table;
        fill(table, rows);
        const QList<PictureProblem> problems = checkPictures(table, ColumnRoles{}, s);
        PrintJob job;
        for (const ProblemPictures::Row &row : rows) {
            job.paths << row.path;
            job.captions << QString();
        }
        const ExportResult result = exportImages(dir.path(), job, s, nullptr);
        QVERIFY(result.ok());
        QCOMPARE(result.missingPictures + result.unreadablePictures, int(problems.size()));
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
        const QList<PictureProblem> none = checkPictures(table, ColumnRoles{}, s);
        QVERIFY2(none.isEmpty(), qPrintable(none.value(0).reason));
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(200); // 9000 × 8000 at four bytes is 275 MB
        const auto restore = qScopeGuard([&] { QImageReader::setAllocationLimit(limit); });
        QVERIFY(checkPictures(table, ColumnRoles{}, s).isEmpty());
        s.fitMode = 2;
        s.optimisation = 0;
        const QList<PictureProblem> problems = checkPictures(table, ColumnRoles{}, s);
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().reason, QStringLiteral("图片太大，读不进来"));
    }
};

QUILLMERE_TEST(PictureCheckTest)
#include "PictureCheckTest.moc"
