#include "BatchRuns.h"
#include "common/ProblemPictures.h"
#include "common/TestPrinter.h"
#include "common/TestRegistry.h"
#include "common/Traced.h"
#include "common/WorkbookFiles.h"
#include "jobs/SavedJob.h"

#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

using namespace BatchRuns;

// The batch command run as a process on lists, folders and workbooks: the pages in every format,
// the check and what it names, the failures it reports, its help.
class BatchRunTest : public QObject {
    Q_OBJECT
private slots:
    // The list through the command in every format, by page and by category.
    void endToEnd_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("landscape");
        for (const char *format : {"bmp", "jpg", "gif", "tiff", "png"}) {
            QTest::addRow("%s by page", format) << QString::fromLatin1(format) << false << false;
            QTest::addRow("%s by category", format) << QString::fromLatin1(format) << true << false;
        }
        QTest::newRow("jpg landscape") << "jpg" << false << true;
    }
    void endToEnd()
    {
        QFETCH(QString, format);
        QFETCH(bool, group);
        QFETCH(bool, landscape);
        Fixture fixture;
        const QString out = fixture.dir.filePath(QStringLiteral("输出"));
        QStringList arguments{QStringLiteral("--format"),     format,
                              QStringLiteral("--fit"),        QStringLiteral("1"),
                              QStringLiteral("--photo-area"), QStringLiteral("0,0,1,1"),
                              QStringLiteral("--header"),     QStringLiteral("&f 第&p页/共&a页")};
        if (group)
            arguments << QStringLiteral("--group");
        if (landscape)
            arguments << QStringLiteral("--landscape");
        arguments << fixture.list << out;
        const Run run = runBatch(arguments, out);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("缺少图片 2 张")), qPrintable(run.err));
        // Standard error holds the command's own lines only: the rows whose pictures will not
        // print, progress and the summary.
        for (const QString &line : run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith(QStringLiteral("第 ")) || line.startsWith(QStringLiteral("作业 "))
                         || line.startsWith(QStringLiteral("完成：")),
                     qPrintable(line));
        QVERIFY2(run.err.contains(QStringLiteral("无法读取的图片 1 张")), qPrintable(run.err));

        // By page: 25 + 5 cards, every page a job of its own numbered 1. By category: 20 and 10.
        QCOMPARE(run.files.size(), 2);
        const QRegularExpression name(QStringLiteral("^\\d{8}_\\d{1,6}_1(_2)?\\.%1$").arg(format));
        for (const QString &file : run.files)
            QVERIFY2(name.match(file).hasMatch(), qPrintable(file));

        QList<QImage> pages;
        for (const QString &file : run.files) {
            QImageReader reader(QDir(out).filePath(file));
            pages << reader.read();
            QCOMPARE(pages.last().size(), QSize(2100, 2970));
            if (format != QLatin1String("gif")) // GIF keeps no resolution
                QCOMPARE(qRound(pages.last().dotsPerMeterX() * 0.0254), 300);
        }
        // Which page is which: the page whose first cell is blue is the second class's.
        const QPoint firstCell = landscape ? QPoint(2100 - 1 - 368, 323) : QPoint(50 + 186, 200 + 255);
        const int blue = near(pages.at(0).pixelColor(firstCell), Qt::blue) ? 0 : 1;
        QVERIFY(near(pages.at(blue).pixelColor(firstCell), Qt::blue));
        QVERIFY(near(pages.at(1 - blue).pixelColor(firstCell), Qt::red));
        if (!landscape) {
            // The eighth card (row 1, column 2) names no file: its cell stays white.
            QVERIFY(near(pages.at(1 - blue).pixelColor(50 + 2 * 382 + 186, 200 + 520 + 255), Qt::white));
            QVERIFY(near(pages.at(1 - blue).pixelColor(50 + 1 * 382 + 186, 200 + 520 + 255), Qt::red));
        }
    }

    // A sheet of 一寸 photos, two of each student, with cut marks: 7 × 7 cards on A4 inside the
    // initial margins (4.5 mm and 4 mm more to centre them), so 60 cards on two pages; a mark
    // above the first card's left edge, the card red. A size of which not one card fits the
    // paper is refused before anything is read or written; a job of such a size is named.
    void sheetOfPhotos()
    {
        Fixture fixture;
        const QString out = fixture.dir.filePath(QStringLiteral("输出"));
        const Run run = runBatch({QStringLiteral("--photo-size"), QStringLiteral("一寸"),
                                  QStringLiteral("--cut-marks"), QStringLiteral("--copies-each"),
                                  QStringLiteral("2"), QStringLiteral("--caption"), QString(),
                                  QStringLiteral("--fit"), QStringLiteral("5"), QStringLiteral("--format"),
                                  QStringLiteral("png"), QStringLiteral("--quiet"), fixture.list, out},
                                 out);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("页 2 页")), qPrintable(run.err));
        QCOMPARE(run.files.size(), 2);
        const QImage page = QImage(QDir(out).filePath(run.files.first()))
                                .convertToFormat(QImage::Format_RGB32);
        const QPoint corner(50 + 45, 200 + 40);
        QVERIFY(qGray(page.pixel(corner + QPoint(0, -15))) < 128
                || qGray(page.pixel(corner + QPoint(-1, -15))) < 128);
        QVERIFY(near(page.pixelColor(corner + QPoint(125, 175)), Qt::red));
        QVERIFY(near(page.pixelColor(corner + QPoint(260 + 125, 175)), Qt::red)); // the second of the first
        QVERIFY(near(page.pixelColor(corner + QPoint(125, -60)), Qt::white));

        const Run refused = runBatch({QStringLiteral("--photo-size"), QStringLiteral("五寸"),
                                      QStringLiteral("--paper"), QStringLiteral("A6"),
                                      QStringLiteral("--margins"), QStringLiteral("10,10,10,10"),
                                      fixture.list, out + QStringLiteral("2")},
                                     out + QStringLiteral("2"));
        QCOMPARE(refused.exitCode, 1);
        const QString notOne = QStringLiteral(
            "照片尺寸 89 × 127 毫米的卡片在纸张的边距以内一张也放不下：请换大一点的纸，或减小边距和间距。");
        QCOMPARE(refused.err.trimmed(), notOne);
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("2")));

        SavedJob job;
        job.settings = PrintSettings::windowDefaults();
        job.settings.toImageFiles = 1;
        job.settings.paperWidth = 1050;
        job.settings.paperHeight = 1480;
        job.settings.photoWidth = 890;
        job.settings.photoHeight = 1270;
        job.columns = {{QStringLiteral("序号")}, {QStringLiteral("图片名全称")}};
        job.rows = {{QStringLiteral("1"), fixture.dir.filePath(QStringLiteral("照片 0.png"))}};
        const QString jobFile = fixture.dir.filePath(QStringLiteral("五寸.qmjob"));
        QCOMPARE(job.save(jobFile), QString());
        const Run fromJob = runBatch({QStringLiteral("--job"), jobFile, out + QStringLiteral("2")},
                                     out + QStringLiteral("2"));
        QCOMPARE(fromJob.exitCode, 1);
        QCOMPARE(fromJob.err.trimmed(), QStringLiteral("作业“%1”：").arg(jobFile) + notOne);
    }

    // Pictures too small for their cards are warnings: --check names them and still passes.
    void checkWarnsOfFewPixels()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("小.png"));
        QVERIFY(TestFiles::writePicture(picture, {60, 40}, Qt::red)); // 37.2 mm across: 40 dpi
        const QString list = dir.filePath(QStringLiteral("清单.txt"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("序号\t图片名全称\t图片类别\t图片说明\n1\t%1\t甲\t张三\n").arg(picture).toUtf8());
        file.close();
        const Run checked = runBatch({QStringLiteral("--check"), list}, QString());
        QCOMPARE(checked.exitCode, 0);
        QCOMPARE(checked.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("第 1 行 %1：分辨率不足：约 40 dpi").arg(picture),
                              QStringLiteral(
                                  "检查了 1 行：图片都能完整打印；1 张图片分辨率不足，印出来会模糊。")}));
    }

    // A workbook whose formulas a library left without stored results (the office suite would
    // compute them): the command says which cells when it reads the sheet, and the check names
    // their rows, a warning that does not hold the print up.
    void formulasWithoutResultsAreTold()
    {
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("成绩.xlsx"));
        WorkbookFiles::Members members = WorkbookFiles::xlsxMembers(
            {{QStringLiteral("表"),
              {{"序号", "图片名全称", "图片类别", "图片说明", "总分"}, {"1", "", "甲", "张三"}},
              {},
              {}}});
        for (auto &[name, bytes] : members)
            if (name == QLatin1String("xl/worksheets/sheet1.xml"))
                bytes
                    .replace("</row></sheetData>",
                             "<c r=\"E2\"><f>SUM(A2:A2)</f></c></row><row r=\"3\"><c r=\"A3\"><v>2</v></c>"
                             "<c r=\"E3\"><f t=\"shared\" ref=\"E3:E4\" si=\"0\">A3*2</f></c></row>"
                             "<row r=\"4\"><c r=\"A4\"><v>3</v></c><c r=\"E4\"><f t=\"shared\" si=\"0\"/></c>"
                             "<c r=\"F4\" t=\"str\"><f>\"\"</f><v></v></c></row></sheetData>");
        QVERIFY(WorkbookFiles::writeZip(book, members));
        const Run checked = runBatch({QStringLiteral("--check"), QStringLiteral("--caption"),
                                      QStringLiteral("5"), book},
                                     QString());
        QCOMPARE(checked.exitCode, 0);
        const QString column = QStringLiteral(
            "“总分”一栏的公式没有保存结果，印出来是空的（表格文件第 %1 行 E 列）");
        QCOMPARE(checked.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("第 2 行 E 列、第 3 行 E 列、第 4 行 E 列的公式没有保存结果"),
                              QStringLiteral("第 1 行：") + column.arg(2),
                              QStringLiteral("第 2 行：") + column.arg(3),
                              QStringLiteral("第 3 行：") + column.arg(4),
                              QStringLiteral(
                                  "检查了 3 行：图片都能完整打印；3 个单元格在表格文件里就是空的。")}));
    }

    // The same folder search as the desktop program: a folder's pictures before its subfolders,
    // in name order, the holding folder as category; the table goes out as table text and comes
    // back in as a list.
    void folderSearchAndTable()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("合影"));
        for (const QString &name : {QStringLiteral("合影/b10.jpg"), QStringLiteral("合影/b9.jpg"),
                                    QStringLiteral("合影/二班/c.gif"), QStringLiteral("合影/一班/a.bmp"),
                                    QStringLiteral("合影/一班/说明.txt")}) {
            QDir().mkpath(QFileInfo(dir.filePath(name)).path());
            QImage image(60, 40, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            // Qt writes no GIF: the .gif holds PNG data, which the search and the loader accept.
            image.save(dir.filePath(name), name.endsWith(QLatin1String(".jpg")) ? "JPEG" : "PNG");
        }
        QProcess process;
        process.start(QStringLiteral(QUILLMERE_BATCH),
                      {QStringLiteral("--folder"), root, QStringLiteral("--subfolders"),
                       QStringLiteral("--print-table")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QString table = QString::fromUtf8(process.readAllStandardOutput());
        const QStringList lines = table.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QStringLiteral("序号\t图片名全称\t图片类别\t图片说明"));
        QCOMPARE(lines.at(1), QStringLiteral("1\t%1/b9.jpg\t合影\tb9").arg(root));
        QCOMPARE(lines.at(2), QStringLiteral("2\t%1/b10.jpg\t合影\tb10").arg(root));
        QVERIFY(lines.at(3).endsWith(QStringLiteral("/a.bmp\t一班\ta"))
                || lines.at(3).endsWith(QStringLiteral("/c.gif\t二班\tc")));

        const QString list = dir.filePath(QStringLiteral("list.txt"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(table.toUtf8());
        file.close();
        const QString out = dir.filePath(QStringLiteral("out"));
        const Run run = runBatch({QStringLiteral("--quiet"), QStringLiteral("--grid"), QStringLiteral("2x1"),
                                  list, out},
                                 out);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.files.size(), 2);
        QVERIFY2(run.err.contains(QStringLiteral("缺少图片 0 张")), qPrintable(run.err));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing list") << "missing" << 1 << "无法读取图片清单";
        QTest::newRow("folder is a file") << "file" << 1 << "无法创建输出文件夹";
        QTest::newRow("bad option") << "option" << 2 << "选项 --grid";
        QTest::newRow("missing search folder") << "folder" << 1 << "找不到要搜索的文件夹";
        QTest::newRow("unknown printer") << "printer" << 1 << "找不到打印机“没有这台”";
        QTest::newRow("not a job file") << "job" << 1 << "无法打开作业文件“";
    }
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        Fixture fixture;
        QString list = fixture.list;
        QString out = fixture.dir.filePath(QStringLiteral("out"));
        QStringList extra;
        if (kind == QLatin1String("missing"))
            list = fixture.dir.filePath(QStringLiteral("nowhere.txt"));
        if (kind == QLatin1String("file"))
            out = fixture.list + QStringLiteral("/sub");
        if (kind == QLatin1String("option"))
            extra << QStringLiteral("--grid") << QStringLiteral("5");
        QStringList arguments = extra + QStringList{list, out};
        if (kind == QLatin1String("folder"))
            arguments = {QStringLiteral("--folder"), fixture.dir.filePath(QStringLiteral("nowhere")), out};
        if (kind == QLatin1String("printer"))
            arguments = {QStringLiteral("--printer"), QStringLiteral("没有这台"), list};
        if (kind == QLatin1String("job")) // a list is not a job
            arguments = {QStringLiteral("--job"), list, out};
        const Run run = runBatch(arguments, out);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        if (kind == QLatin1String("job")) {
            QCOMPARE(run.err.count(QLatin1Char('\n')), 1); // the one message, nothing else
            QVERIFY2(run.err.startsWith(QStringLiteral("无法打开作业文件“%1”：不是完整的 JSON").arg(list)),
                     qPrintable(run.err));
        }
    }

    // --check lists the rows whose pictures will not print (row, path, reason) and ends: 3 when
    // there are such rows, 0 when there are none; a row without a path is none. A run lists them
    // before it starts. Standard error holds nothing else: no remark of the decoders' libraries.
    void checkTheList()
    {
        QTemporaryDir dir;
        const QList<ProblemPictures::Row> rows = ProblemPictures::make(dir.path());
        const QString list = dir.filePath(QStringLiteral("清单.txt"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ProblemPictures::tableText(rows).toUtf8());
        file.close();
        QStringList expected;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (!rows.at(i).reason.isEmpty())
                expected
                    << QStringLiteral("第 %1 行 %2：%3").arg(i + 1).arg(rows.at(i).path, rows.at(i).reason);
        expected << QStringLiteral("检查了 %1 行：%2 行的图片不能完整打印。")
                        .arg(rows.size())
                        .arg(expected.size());

        const QString out = dir.filePath(QStringLiteral("out"));
        const Run checked = runBatch({QStringLiteral("--check"), list}, out);
        QCOMPARE(checked.exitCode, 3);
        QCOMPARE(checked.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
        QVERIFY(!QFileInfo::exists(out));

        // every row on one page: each row named, before the run or, when only decoding shows
        // the damage, after it; into files and on a printer alike, each picture decoded once
        QList<QStringList> outputs{{}, {QStringLiteral("--format"), QStringLiteral("pdf")}};
        if (!TestPrinter::name().isEmpty())
            outputs.append({QStringLiteral("--printer"), TestPrinter::name()});
        for (const QStringList &output : std::as_const(outputs)) {
            const bool toPrinter = output.contains(QStringLiteral("--printer"));
            QStringList arguments = output
                + QStringList{QStringLiteral("--quiet"), QStringLiteral("--grid"), QStringLiteral("6x6"),
                              list};
            if (!toPrinter)
                arguments << out;
            const Run printed = runBatch(arguments, out);
            QCOMPARE(printed.exitCode, 0);
            const QStringList told = printed.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // (a picture the run finds damaged may have been warned of for its pixels before it)
            QStringList rowsTold = told.filter(QRegularExpression(QStringLiteral("^第 \\d+ 行 ")));
            rowsTold.removeIf(
                [](const QString &line) { return line.contains(QStringLiteral("：分辨率不足")); });
            QCOMPARE(QSet<QString>(rowsTold.begin(), rowsTold.end()),
                     QSet<QString>(expected.begin(), expected.end() - 1));
            QCOMPARE(rowsTold.size(), expected.size() - 1);
            QCOMPARE(printed.files.size(), toPrinter ? 0 : 1);
            QDir(out).removeRecursively();
        }

        Fixture good; // its missing and broken rows aside, a list whose pictures all print
        QFile goodList(good.list);
        QVERIFY(goodList.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(goodList.readAll()).split(QStringLiteral("\r\n"));
        lines.remove(8, 3); // rows 8 to 10: two paths that name nothing, a file that is no picture
        lines << QStringLiteral("31\t\t二班\t还没有照片"); // a card of its caption alone, on purpose
        goodList.close();
        QVERIFY(goodList.open(QIODevice::WriteOnly | QIODevice::Truncate));
        goodList.write(lines.join(QStringLiteral("\r\n")).toUtf8());
        goodList.close();
        const Run clean = runBatch({QStringLiteral("--check"), good.list}, out);
        QCOMPARE(clean.exitCode, 0);
        QCOMPARE(clean.err.trimmed(), QStringLiteral("检查了 28 行：图片都能完整打印。"));
    }

    // A list beside its photos finds them from wherever the command runs: its relative paths are
    // read from the list's own folder (as a job file's are), an absolute one as it stands; a
    // workbook's likewise. The table keeps them as written, and a job saved beside the list keeps
    // them relative to itself.
    void listPathsFromItsFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("separator");
        QTest::newRow("list file") << "名单.txt"
                                   << "\t";
        QTest::newRow("workbook (CSV)") << "名单.csv"
                                        << ",";
    }
    void listPathsFromItsFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, separator);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("班级"));
        const QString elsewhere = dir.filePath(QStringLiteral("别处/乙.png"));
        QVERIFY(TestFiles::writePicture(folder + QStringLiteral("/照片/甲.png"), QSize(300, 400), Qt::red));
        QVERIFY(TestFiles::writePicture(elsewhere, QSize(300, 400), Qt::blue));
        const QString list = folder + QLatin1Char('/') + name;
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringList{QStringLiteral("序号,图片名全称,图片类别,图片说明"),
                               QStringLiteral("1,照片/甲.png,一班,照片/甲.png"),
                               QStringLiteral("2,%1,一班,乙").arg(elsewhere), QStringLiteral("3,,一班,丙")}
                       .join(QLatin1Char('\n'))
                       .replace(QLatin1Char(','), separator)
                       .toUtf8());
        file.close();

        const Run checked = runBatch({QStringLiteral("--check"), list}, QString(), dir.path());
        QCOMPARE(checked.err.trimmed(), QStringLiteral("检查了 3 行：图片都能完整打印。"));
        QCOMPARE(checked.exitCode, 0);
        const QStringList rows{QStringLiteral("1\t照片/甲.png\t一班\t照片/甲.png"),
                               QStringLiteral("2\t%1\t一班\t乙").arg(elsewhere),
                               QStringLiteral("3\t\t一班\t丙")};
        QProcess table;
        table.setWorkingDirectory(QDir::rootPath());
        table.start(QStringLiteral(QUILLMERE_BATCH), {QStringLiteral("--print-table"), list});
        QVERIFY(table.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(table.readAllStandardOutput())
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                     .mid(1),
                 rows);

        const Run saved = runBatch({QStringLiteral("--save-job"), folder + QStringLiteral("/作业"), list},
                                   QString(), QDir::rootPath());
        QVERIFY2(saved.exitCode == 0, qPrintable(saved.err));
        QString why;
        const std::optional<SavedJob> job = SavedJob::open(folder + QStringLiteral("/作业.qmjob"), &why);
        QVERIFY2(job, qPrintable(why));
        QCOMPARE(job->rows.at(0).at(1), folder + QStringLiteral("/照片/甲.png"));
        QFile jobFile(folder + QStringLiteral("/作业.qmjob"));
        QVERIFY(jobFile.open(QIODevice::ReadOnly));
        QVERIFY(jobFile.readAll().contains("[\"1\",\"照片/甲.png\",\"一班\",\"照片/甲.png\"]"));
    }

    // The example the README runs: its list and its workbook print every pupil's photo from
    // wherever the command runs.
    void examplesPrint_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("list file") << "名单.txt";
        QTest::newRow("workbook") << "名单.xlsx";
    }
    void examplesPrint()
    {
        QFETCH(QString, list);
        QTemporaryDir dir;
        const QString path = QStringLiteral(QUILLMERE_SOURCE_DIR "/examples/") + list;
        const Run checked = runBatch({QStringLiteral("--check"), path}, QString(), dir.path());
        QCOMPARE(checked.err, QStringLiteral("检查了 12 行：图片都能完整打印。\n"));
        const QString out = dir.filePath(QStringLiteral("输出"));
        const Run run = runBatch({QStringLiteral("--quiet"), QStringLiteral("--group"), path, out}, out,
                                 dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(
                     QStringLiteral("作业 2 个，页 2 页，文件 2 个，缺少图片 0 张，无法读取的图片 0 张")),
                 qPrintable(run.err));
    }

    // A picture taken away or replaced after the check and before its card is named after the run,
    // with the reason the check gives, as well as counted. The run stops (strace stops it) as it
    // writes the first job's page, before the second job's picture is read; the test swaps it.
    void picturesGoneDuringTheRun_data()
    {
        QTest::addColumn<QString>("swap");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("counted");
        QTest::newRow("deleted") << "delete"
                                 << "找不到这个文件"
                                 << "缺少图片 1 张，无法读取的图片 0 张";
        QTest::newRow("a folder in its place") << "folder"
                                               << "不是文件（是文件夹或设备）"
                                               << "缺少图片 0 张，无法读取的图片 1 张";
        QTest::newRow("a FIFO in its place") << "fifo"
                                             << "不是文件（是文件夹或设备）"
                                             << "缺少图片 0 张，无法读取的图片 1 张";
    }
    void picturesGoneDuringTheRun()
    {
        QFETCH(QString, swap);
        QFETCH(QString, reason);
        QFETCH(QString, counted);
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("甲.png"));
        const QString second = dir.filePath(QStringLiteral("乙.png"));
        QVERIFY(TestFiles::writePicture(first, {40, 30}, Qt::red));
        QVERIFY(TestFiles::writePicture(second, {40, 30}, Qt::blue));
        const QString list = dir.filePath(QStringLiteral("名单.txt"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("序号\t图片名全称\t图片类别\t图片说明\n1\t%1\t甲\t甲\n2\t%2\t甲\t乙\n")
                       .arg(first, second)
                       .toUtf8());
        file.close();
        const QString out = dir.filePath(QStringLiteral("out"));
        const QString trace = dir.filePath(QStringLiteral("trace"));
        QProcess process;
        leaveLeaksUnchecked(process);
        // The first page is written into an unnamed file opened on the folder itself.
        process.start(QStringLiteral("strace"),
                      {QStringLiteral("-f"), QStringLiteral("-o"), trace, QStringLiteral("-P"), out,
                       QStringLiteral("-e"), QStringLiteral("trace=openat"), QStringLiteral("-e"),
                       QStringLiteral("inject=openat:signal=SIGSTOP:when=1"), QStringLiteral(QUILLMERE_BATCH),
                       QStringLiteral("--grid"), QStringLiteral("1x1"), QStringLiteral("--quiet"), list,
                       out});
        QVERIFY(process.waitForStarted());
        const pid_t stopped = BatchRuns::stoppedUnderStrace(trace, process);
        QVERIFY2(stopped > 0, process.readAllStandardError().constData());
        QVERIFY(QFile::remove(second));
        if (swap == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(second));
        else if (swap == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(second).constData(), 0644), 0);
        ::kill(stopped, SIGCONT);
        // strace stops the first opening of each thread: the page is written on the writer thread,
        // which stops the run again as it opens its file; it goes on from there.
        for (int i = 0; i < 3000 && !process.waitForFinished(20); ++i)
            ::kill(stopped, SIGCONT);
        QCOMPARE(process.state(), QProcess::NotRunning);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitCode() == 0, qPrintable(err));
        QCOMPARE(err.count(QStringLiteral("第 2 行 %1：%2\n").arg(second, reason)), 1);
        QVERIFY2(err.contains(counted), qPrintable(err));
    }

    // A roster workbook with its photos in the cells prints as the same list of photo files
    // does, also as a job saved beside it and moved with it; its sheet is chosen with --sheet.
    void workbookWithPhotos()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("班级"));
        QVERIFY(QDir().mkpath(folder));
        QStringList names, lines{QStringLiteral("序号\t姓名\t照片\t图片名全称")};
        QList<QByteArray> photos;
        for (int i = 0; i < 5; ++i) {
            names << QStringLiteral("学生%1").arg(i);
            photos << WorkbookFiles::png(QColor::fromHsv(i * 60, 200, 200), QSize(300 + 40 * i, 400));
            const QString file = QStringLiteral("%1/%2.png").arg(folder).arg(i);
            QFile photo(file);
            QVERIFY(photo.open(QIODevice::WriteOnly) && photo.write(photos.last()) == photos.last().size());
            lines << QStringLiteral("%1\t%2\t\t%3").arg(i + 1).arg(names.last(), file);
        }
        QVERIFY(WorkbookFiles::writeWpsRoster(folder + QStringLiteral("/名单.xlsx"), names, photos));
        QFile list(dir.filePath(QStringLiteral("名单.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(lines.join(QLatin1Char('\n')).toUtf8());
        list.close();

        const QStringList roles{QStringLiteral("--quiet"), QStringLiteral("--grid"), QStringLiteral("2x2"),
                                QStringLiteral("--caption"), QStringLiteral("2")};
        const QString fromFiles = dir.filePath(QStringLiteral("文件"));
        Run run = runBatch(roles
                               + QStringList{QStringLiteral("--location"), QStringLiteral("4"),
                                             list.fileName(), fromFiles},
                           fromFiles);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList pages = TestFiles::pageHashes(fromFiles);
        QCOMPARE(pages.size(), 2);

        // The photos' column is named, with the option that prints them.
        const QString fromWorkbook = dir.filePath(QStringLiteral("表格"));
        run = runBatch(QStringList{QStringLiteral("--print-table"), folder + QStringLiteral("/名单.xlsx")},
                       fromWorkbook);
        QVERIFY2(run.err.contains(
                     QStringLiteral("照片 5 张在第 4 列“图片名全称”（用 --location 4 打印这些照片）")),
                 qPrintable(run.err));
        run = runBatch(roles
                           + QStringList{QStringLiteral("--location"), QStringLiteral("4"),
                                         folder + QStringLiteral("/名单.xlsx"), fromWorkbook},
                       fromWorkbook);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("缺少图片 0 张，无法读取的图片 0 张")), qPrintable(run.err));
        QCOMPARE(TestFiles::pageHashes(fromWorkbook), pages);

        // Saved as a job beside the workbook, moved with it, run there.
        run = runBatch(roles
                           + QStringList{QStringLiteral("--location"), QStringLiteral("4"),
                                         QStringLiteral("名单.xlsx"), QStringLiteral("--save-job"),
                                         QStringLiteral("作业")},
                       folder, folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QFile job(folder + QStringLiteral("/作业.qmjob"));
        QVERIFY(job.open(QIODevice::ReadOnly));
        QVERIFY(job.readAll().contains("\"名单.xlsx/xl/media/image0.png\""));
        const QString moved = dir.filePath(QStringLiteral("另一处"));
        QVERIFY(QDir().rename(folder, moved));
        const QString fromJob = dir.filePath(QStringLiteral("作业输出"));
        run = runBatch({QStringLiteral("--quiet"), QStringLiteral("--job"),
                        moved + QStringLiteral("/作业.qmjob"), fromJob},
                       fromJob);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(TestFiles::pageHashes(fromJob), pages);

        // Two sheets with cells: --sheet chooses, its absence names them.
        const QString book = dir.filePath(QStringLiteral("两个班.xlsx"));
        QVERIFY(WorkbookFiles::writeXlsx(book,
                                         {{QStringLiteral("一班"), {{"姓名"}, {"甲"}}, {}, {}},
                                          {QStringLiteral("二班"), {{"姓名"}, {"乙"}}, {}, {}}}));
        run = runBatch({QStringLiteral("--print-table"), book}, dir.path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("1 一班、2 二班"))
                     && run.err.contains(QStringLiteral("--sheet")),
                 qPrintable(run.err));
        QProcess table;
        table.start(QStringLiteral(QUILLMERE_BATCH),
                    {QStringLiteral("--print-table"), QStringLiteral("--sheet"), QStringLiteral("二班"),
                     book});
        QVERIFY(table.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(table.readAllStandardOutput()), QStringLiteral("姓名\n乙\n"));
    }

    void help()
    {
        QProcess process;
        process.start(QStringLiteral(QUILLMERE_BATCH), {QStringLiteral("--help")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        const QString unwrapped = QString(text).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(unwrapped.contains(QStringLiteral("5按比例裁剪布满照片区"))
                     && unwrapped.contains(QStringLiteral("6自动旋转后按比例缩放且居中")),
                 qPrintable(text));
        for (const char *option :
             {"--group", "--paper", "--landscape", "--margins", "--grid", "--fit", "--format", "--optimise",
              "--photo-area", "--body-font", "--job", "--save-job"})
            QVERIFY2(text.contains(QLatin1String(option)), option);
    }
};

QUILLMERE_TEST(BatchRunTest)
#include "BatchRunTest.moc"
