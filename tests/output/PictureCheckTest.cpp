#include "common/ProblemPictures.h"
#include "common/TestRegistry.h"

#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "core/PrintSettings.h"
#include "core/TableText.h"
#include "output/PictureCheck.h"

#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class PictureCheckTest : public QObject {
    Q_OBJECT
private slots:
    // Each trap gives its row, the path as written and the reason; the good pictures, also one
    // with a video after its end, give nothing. A picture named twice is told twice.
    void rowsAndReasons()
    {
        QTemporaryDir dir;
        QList<ProblemPictures::Row> rows = ProblemPictures::make(dir.path());
        rows.append(rows.first()); // the missing file once more, on the last row
        PictureTable table;
        table.importBlock(TableText::parse(ProblemPictures::tableText(rows)));
        PrintSettings s = PrintSettings::windowDefaults();
        s.photoArea = {0, 0, 1, 0.8f};
        const QList<PictureProblem> problems = checkPictures(table, ColumnRoles{}, s);
        QStringList expected, found;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (!rows.at(i).reason.isEmpty())
                expected << QStringLiteral("%1 %2 %3").arg(i + 1).arg(rows.at(i).path, rows.at(i).reason);
        for (const PictureProblem &problem : problems)
            found << QStringLiteral("%1 %2 %3").arg(problem.row).arg(problem.path, problem.reason);
        QCOMPARE(found, expected);
    }

    // The size a run decodes at counts: a picture that fits the limits when shrunk for its cell
    // is fine, the same picture drawn at its own size (fit 2) is too large.
    void limitsAtTheRunsSize()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("大.jpg"));
        QVERIFY(ProblemPictures::write(path, ProblemPictures::jpegBytes({9000, 8000})));
        PictureTable table;
        table.importBlock(TableText::parse(ProblemPictures::tableText({{path, QString()}})));
        PrintSettings s = PrintSettings::windowDefaults();
        s.photoArea = {0, 0, 1, 0.8f};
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
        for (const PictureProblem &problem : checkPictures(table, roles, PrintSettings::windowDefaults()))
            found << QStringLiteral("%1 %2 %3").arg(problem.row).arg(problem.path, problem.reason);
        QCOMPARE(found, (QStringList{QStringLiteral("2 %1 说明文字中的“𰁁”没有字体能显示").arg(path),
                                     QStringLiteral("3 %1 说明文字中的“𰁁、𰁂”没有字体能显示").arg(path)}));
    }
};

QUILLMERE_TEST(PictureCheckTest)
#include "PictureCheckTest.moc"
