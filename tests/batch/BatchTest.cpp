#include "common/PdfInfo.h"
#include "common/ProblemPictures.h"
#include "common/TestFiles.h"
#include "common/TestPrinter.h"
#include "common/TestRegistry.h"
#include "common/Traced.h"
#include "common/WorkbookFiles.h"

#include "batch/BatchOptions.h"
#include "jobs/SavedJob.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList args(const QStringList &options)
{
    return QStringList{QStringLiteral("quillmere-batch")} + options;
}

// A folder of 30 pictures in two classes, listed as a spreadsheet would copy them, with two
// paths that name no file and one file that is not a picture.
struct Fixture {
    QTemporaryDir dir;
    QString list;

    Fixture()
    {
        QStringList lines{QStringLiteral("序号\t图片名全称\t图片类别\t图片说明")};
        for (int i = 0; i < 30; ++i) {
            const bool first = i < 20;
            const QString path = dir.filePath(QStringLiteral("照片 %1.png").arg(i)); // a space inside
            if (i == 7 || i == 8) {
                // named in the list, never written
            } else if (i == 9) {
                QFile corrupt(path);
                corrupt.open(QIODevice::WriteOnly);
                corrupt.write("not a picture at all");
            } else {
                QImage image(400, 300, QImage::Format_RGB32);
                image.fill(first ? Qt::red : Qt::blue);
                image.save(path);
            }
            lines << QStringLiteral("%1\t%2\t%3\t学生%1").arg(i + 1).arg(path,
                                                                 first ? QStringLiteral("一班") : QStringLiteral("二班"));
        }
        list = dir.filePath(QStringLiteral("清单.txt"));
        QFile file(list);
        file.open(QIODevice::WriteOnly);
        file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    }
};

struct Run {
    int exitCode = -1;
    QString err;
    QStringList files;
};

Run runBatch(const QStringList &arguments, const QString &out, const QString &workingFolder = QString())
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // As cron, ssh and containers start it: without a session's runtime folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLMERE_BATCH), arguments);
    process.waitForFinished(120000);
    Run run;
    run.exitCode = process.exitCode();
    run.err = QString::fromUtf8(process.readAllStandardError());
    run.files = QDir(out).entryList(QDir::Files, QDir::Name);
    return run;
}

// The jobs not yet completed at the printer once it has had 10 s to finish them, as lpstat lists
// them; "" when none.
QString jobsWaitingAt(const QString &printer)
{
    QString waiting;
    for (int i = 0; i < 50; ++i) {
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("not-completed"),
                                                 QStringLiteral("-o"), printer});
        lpstat.waitForFinished(10000);
        waiting = QString::fromUtf8(lpstat.readAllStandardOutput()).trimmed();
        if (waiting.isEmpty())
            break;
        QThread::msleep(200);
    }
    return waiting;
}

// The batch command as an ordinary user runs it where no /proc is mounted (a chroot, some
// containers): in a mount namespace of its own, /proc taken away, as the user nobody. Its
// arguments follow. Needs root; the folders it uses must be open to everyone.
QStringList withoutProc()
{
    return {QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--propagation"),
            QStringLiteral("private"), QStringLiteral("bash"), QStringLiteral("-c"),
            QStringLiteral("umount -l /proc && exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$0\" \"$@\""),
            QStringLiteral(QUILLMERE_BATCH)};
}

bool openToEveryone(const QStringList &folders)
{
    for (const QString &folder : folders)
        if (!QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)))
            return false;
    return true;
}

bool near(QColor a, QColor b)
{
    return TestFiles::near(a, b, 39);
}

} // namespace

class BatchTest : public QObject {
    Q_OBJECT
private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("check"); // "field=value" of the settings, or the message's start
        QTest::newRow("defaults") << QStringList{"l.txt", "out"} << true << "A4 5x5 jpg 3";
        QTest::newRow("everything") << QStringList{"--paper", "A3", "--landscape", "--grid", "3x4", "--format",
                                                   "png", "--optimise", "0", "--margins", "10,10,10,10.55",
                                                   "l.txt", "out"}
                                    << true << "A3 3x4 png 0";
        QTest::newRow("paper by size") << QStringList{"--paper", "100x150", "l", "o"} << true << "1000x1500";
        QTest::newRow("one argument") << QStringList{"l.txt"} << false << "需要两个参数";
        QTest::newRow("unknown option") << QStringList{"--colour", "l", "o"} << false << "未知的选项：--colour（";
        QTest::newRow("fit out of range") << QStringList{"--fit", "7", "l", "o"} << false << "选项 --fit";
        QTest::newRow("crop to fill") << QStringList{"--fit", "5", "l", "o"} << true << "A4";
        QTest::newRow("turn to fit") << QStringList{"--fit", "6", "l", "o"} << true << "A4";
        QTest::newRow("grid of no rows") << QStringList{"--grid", "0x3", "l", "o"} << true << "A4 0x3"; // 5 × 5, as in the window
        QTest::newRow("grid of fewer than no rows") << QStringList{"--grid", "-1x3", "l", "o"} << true << "A4 0x3";
        QTest::newRow("grid beyond") << QStringList{"--grid", "3x1001", "l", "o"} << false << "选项 --grid 的值“3x1001”不对：“每页列数”最多是 1000。";
        QTest::newRow("unknown paper") << QStringList{"--paper", "A9", "l", "o"} << false << "选项 --paper";
        QTest::newRow("bad format") << QStringList{"--format", "webp", "l", "o"} << false << "选项 --format";
        QTest::newRow("bad font flag") << QStringList{"--body-font", "楷体,12,shadow", "l", "o"} << false << "选项 --body-font";
        QTest::newRow("photo area of no width") << QStringList{"--photo-area", "0,0,0,1", "l", "o"} << true << "A4";
        QTest::newRow("photo area far off") << QStringList{"--photo-area", "0,0,1,12000.5", "l", "o"} << false << "选项 --photo-area 的值“0,0,1,12000.5”不对：“照片区”应在 -12000 到 12000 之间";
        QTest::newRow("folder instead of a list") << QStringList{"--folder", "d", "out"} << true << "A4";
        QTest::newRow("folder to the table") << QStringList{"--folder", "d", "--subfolders", "--print-table"} << true << "A4";
        QTest::newRow("list to the table") << QStringList{"--print-table", "l.txt"} << true << "A4";
        QTest::newRow("folder and a list") << QStringList{"--folder", "d", "l.txt", "out"} << false << "需要一个参数";
        QTest::newRow("subfolders without a folder") << QStringList{"--subfolders", "l", "o"} << false << "--subfolders";
        QTest::newRow("caption column not a number") << QStringList{"--caption", "4,x", "l", "o"} << false << "选项 --caption";
        QTest::newRow("pdf") << QStringList{"--format", "pdf", "l", "o"} << true << "A4";
        QTest::newRow("printer without a folder") << QStringList{"--printer", "P", "--copies", "3", "l"} << true << "A4";
        QTest::newRow("printer and a folder") << QStringList{"--printer", "P", "l", "o"} << false << "需要一个参数";
        QTest::newRow("printer as pdf") << QStringList{"--printer", "P", "--format", "pdf", "l"} << false << "--printer 不能与 --format 一起用：";
        QTest::newRow("printer and png") << QStringList{"--format", "png", "--printer", "PDF", "l"} << false << "--printer 不能与 --format 一起用：";
        QTest::newRow("copies without a printer") << QStringList{"--copies", "2", "l", "o"} << false << "--copies 只能与 --printer 一起用";
        QTest::newRow("check on a printer") << QStringList{"--check", "--printer", "P", "l"} << false << "--check 不能与 --printer 一起用：";
        QTest::newRow("the table and a format") << QStringList{"--print-table", "--format", "png", "l"} << false << "--print-table 不能与 --format 一起用：";
        QTest::newRow("the table and the check") << QStringList{"--print-table", "--check", "l"} << false << "--print-table 不能与 --check 一起用：";
        QTest::newRow("printers and the check") << QStringList{"--list-printers", "--check"} << false << "--list-printers 不能与 --check 一起用：";
        QTest::newRow("list the printers") << QStringList{"--list-printers"} << true << "A4";
        QTest::newRow("check the list") << QStringList{"--check", "l.txt"} << true << "A4";
        QTest::newRow("check needs no folder") << QStringList{"--check", "l.txt", "out"} << false << "需要一个参数";
        QTest::newRow("list the printers and more") << QStringList{"--list-printers", "l"} << false << "用 --list-printers";
    }

    // Every number an option takes has the range the settings window and job files give it:
    // margins and distances go negative, spacings too; beyond the range the setting and its range
    // are named as the window names them.
    void oneSetOfRanges_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("outcome"); // "field=value", or the message
        QTest::newRow("negative margins") << QStringList{"--margins", "-1200,0,-0.5,1200"} << "marginTop=-12000";
        QTest::newRow("a negative margin keeps its tenth") << QStringList{"--margins", "0,0,-0.5,0"} << "marginLeft=-5";
        QTest::newRow("a margin beyond") << QStringList{"--margins", "0,-1200.1,0,0"}
                                         << "选项 --margins 的值“0,-1200.1,0,0”不对：“下边距”应在 -1200 到 1200 毫米之间。";
        QTest::newRow("a negative header distance") << QStringList{"--header-distance", "-3"} << "headerOffset=-30";
        QTest::newRow("a negative spacing") << QStringList{"--row-spacing", "-100000"} << "rowSpacing=-100000";
        QTest::newRow("a spacing beyond") << QStringList{"--column-spacing", "-100001"}
                                          << "选项 --column-spacing 的值“-100001”不对：“图片列间距”应在 -100000 到 100000（0.1毫米）之间。";
        QTest::newRow("a paper side beyond") << QStringList{"--paper", "1200.1x297"}
                                             << "选项 --paper 的值“1200.1x297”不对：“纸张宽度”应在 0 到 1200 毫米之间。";
        QTest::newRow("copies beyond") << QStringList{"--printer", "P", "--copies", "1000"}
                                       << "选项 --copies 的值“1000”不对：“打印份数”最多是 999。";
        QTest::newRow("a size reduction beyond") << QStringList{"--optimise", "6"}
                                                 << "选项 --optimise 的值“6”不对：“图片优化”应在 0 到 5 之间。";
        QTest::newRow("a font too large") << QStringList{"--body-font", "楷体,513"}
                                          << "选项 --body-font 的值“楷体,513”不对：“正文字体”的字号应在 1 到 512 磅之间。";
        QTest::newRow("location column 0") << QStringList{"--location", "0"}
                                           << "选项 --location 的值“0”不对：“图片位置列”应是 1 到 10000 之间的列号。";
        QTest::newRow("101 caption columns") << QStringList{"--caption", QStringLiteral("4,").repeated(100) + "4"}
                                             << "选项 --caption 的值“" + QStringLiteral("4,").repeated(20) + "…”不对：“图片说明列”应是 0 到 10000 之间的列号，用逗号分隔，最多 100 个。"; // a long value cut short
        QTest::newRow("a long value of the wrong form") << QStringList{"--grid", "x" + QStringLiteral("𰀁").repeated(100)}
                                                        << "选项 --grid 的值“x" + QStringLiteral("𰀁").repeated(19) + "…”不对："; // never half a character
        QTest::newRow("100 caption columns") << QStringList{"--caption", QStringLiteral("4,").repeated(99) + "0"} << "caption=100";
        QTest::newRow("waiting by default") << QStringList{"--printer", "P"} << "wait=600";
        QTest::newRow("waiting for a queue") << QStringList{"--printer", "P", "--wait", "86400"} << "wait=86400";
        QTest::newRow("waiting a day and more") << QStringList{"--printer", "P", "--wait", "86401"}
                                                << "选项 --wait 的值“86401”不对：“等待打印队列的时间”应在 1 到 86400 秒之间。";
        QTest::newRow("not waiting") << QStringList{"--printer", "P", "--wait", "0"} << "选项 --wait 的值“0”不对：";
        QTest::newRow("waiting for no printer") << QStringList{"--wait", "30"} << "--wait 只能与 --printer 一起用";
        QTest::newRow("waiting in a saved job") << QStringList{"--printer", "P", "--wait", "30", "--save-job", "x"}
                                                << "--save-job 不能与 --wait 一起用：";
        QTest::newRow("a photo size by name") << QStringList{"--photo-size", "大一寸"} << "photoWidth=330";
        QTest::newRow("a photo size to 0.1 mm") << QStringList{"--photo-size", "40.5x50.3"} << "photoHeight=503";
        QTest::newRow("a photo size of no width") << QStringList{"--photo-size", "0x35"} << "选项 --photo-size 的值“0x35”不对：";
        QTest::newRow("a photo wider than paper") << QStringList{"--photo-size", "1200.1x35"}
                                                  << "选项 --photo-size 的值“1200.1x35”不对：“照片宽度”应在 0 到 1200 毫米之间。";
        QTest::newRow("a size of no name") << QStringList{"--photo-size", "七寸"} << "选项 --photo-size 的值“七寸”不对：";
        QTest::newRow("a photo size and a grid") << QStringList{"--photo-size", "一寸", "--grid", "3x3"}
                                                 << "--photo-size 不能与 --grid 一起用：";
        QTest::newRow("a photo size and a card") << QStringList{"--photo-size", "一寸", "--text-area", "0,0.9,1,0.1"}
                                                 << "--photo-size 不能与 --text-area 一起用：";
        QTest::newRow("cut marks") << QStringList{"--cut-marks"} << "cutMarks=1";
        QTest::newRow("99 of each") << QStringList{"--copies-each", "99"} << "copiesEach=99";
        QTest::newRow("100 of each") << QStringList{"--copies-each", "100"}
                                     << "选项 --copies-each 的值“100”不对：“每张打印份数”最多是 99。";
    }
    void oneSetOfRanges()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, outcome);
        const bool printing = options.contains(QStringLiteral("--printer"));
        const bool saving = options.contains(QStringLiteral("--save-job"));
        const BatchParse parse = parseBatchOptions(args(options + (printing || saving ? QStringList{"l"} : QStringList{"l", "o"})));
        if (!outcome.contains(QLatin1Char('='))) {
            QCOMPARE(parse.outcome, BatchParse::Error);
            QVERIFY2(parse.message.startsWith(outcome), qPrintable(parse.message));
            return;
        }
        QVERIFY2(parse.outcome == BatchParse::Run, qPrintable(parse.message));
        const PrintSettings &s = parse.options.settings;
        const QMap<QString, int> fields{{"marginTop", s.marginTop}, {"marginLeft", s.marginLeft},
                                        {"headerOffset", s.headerOffset}, {"rowSpacing", s.rowSpacing},
                                        {"caption", int(parse.options.roles.captionColumns.count(QLatin1Char(','))) + 1},
                                        {"wait", parse.options.waitSeconds}, {"photoWidth", s.photoWidth},
                                        {"photoHeight", s.photoHeight}, {"cutMarks", s.cutMarks},
                                        {"copiesEach", s.copiesEach}};
        const QStringList field = outcome.split(QLatin1Char('='));
        QVERIFY(fields.contains(field.at(0)));
        QCOMPARE(fields.value(field.at(0)), field.at(1).toInt());
    }
    void options()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, accepted);
        QFETCH(QString, check);
        const BatchParse parse = parseBatchOptions(args(options));
        QCOMPARE(parse.outcome == BatchParse::Run, accepted);
        if (!accepted) {
            QVERIFY(!check.isEmpty());
            QVERIFY2(parse.message.startsWith(check), qPrintable(parse.message));
            return;
        }
        const PrintSettings &s = parse.options.settings;
        const QStringList formats{"", "bmp", "jpg", "gif", "tiff", "png"};
        const QString paper = s.paperWidth == 2100 && s.paperHeight == 2970 ? QStringLiteral("A4")
            : s.paperWidth == 2970 && s.paperHeight == 4200 ? QStringLiteral("A3")
            : QStringLiteral("%1x%2").arg(s.paperWidth).arg(s.paperHeight);
        const QString summary = QStringLiteral("%1 %2x%3 %4 %5").arg(paper).arg(s.rows).arg(s.columns)
                                    .arg(formats.value(s.imageFormat)).arg(s.optimisation);
        QVERIFY(!check.isEmpty());
        QVERIFY2(summary.startsWith(check), qPrintable(summary));
        const auto output = parse.options.output;
        QCOMPARE(output == BatchOptions::Output::Printer, options.contains(QStringLiteral("--printer")));
        QCOMPARE(output == BatchOptions::Output::Pdf, options.contains(QStringLiteral("pdf")));
        QCOMPARE(parse.options.listPrinters, options.contains(QStringLiteral("--list-printers")));
        if (!parse.options.listPrinters)
            QCOMPARE(s.toImageFiles, output == BatchOptions::Output::ImageFiles ? 1 : 0);
        if (options.contains(QStringLiteral("--copies")))
            QCOMPARE(s.copies, 3);
        if (options.contains(QStringLiteral("--margins")))
            QCOMPARE(QList<int>({s.marginTop, s.marginBottom, s.marginLeft, s.marginRight}),
                     QList<int>({100, 100, 100, 105}));
    }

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
        QStringList arguments{QStringLiteral("--format"), format, QStringLiteral("--fit"), QStringLiteral("1"),
                              QStringLiteral("--photo-area"), QStringLiteral("0,0,1,1"),
                              QStringLiteral("--header"), QStringLiteral("&f 第&p页/共&a页")};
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
        const Run run = runBatch({QStringLiteral("--photo-size"), QStringLiteral("一寸"), QStringLiteral("--cut-marks"),
                                  QStringLiteral("--copies-each"), QStringLiteral("2"), QStringLiteral("--caption"),
                                  QString(), QStringLiteral("--fit"), QStringLiteral("5"), QStringLiteral("--format"),
                                  QStringLiteral("png"), QStringLiteral("--quiet"), fixture.list, out},
                                 out);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("页 2 页")), qPrintable(run.err));
        QCOMPARE(run.files.size(), 2);
        const QImage page = QImage(QDir(out).filePath(run.files.first())).convertToFormat(QImage::Format_RGB32);
        const QPoint corner(50 + 45, 200 + 40);
        QVERIFY(qGray(page.pixel(corner + QPoint(0, -15))) < 128 || qGray(page.pixel(corner + QPoint(-1, -15))) < 128);
        QVERIFY(near(page.pixelColor(corner + QPoint(125, 175)), Qt::red));
        QVERIFY(near(page.pixelColor(corner + QPoint(260 + 125, 175)), Qt::red)); // the second of the first
        QVERIFY(near(page.pixelColor(corner + QPoint(125, -60)), Qt::white));

        const Run refused = runBatch({QStringLiteral("--photo-size"), QStringLiteral("五寸"), QStringLiteral("--paper"),
                                      QStringLiteral("A6"), QStringLiteral("--margins"), QStringLiteral("10,10,10,10"),
                                      fixture.list, out + QStringLiteral("2")},
                                     out + QStringLiteral("2"));
        QCOMPARE(refused.exitCode, 1);
        const QString notOne = QStringLiteral("照片尺寸 89 × 127 毫米的卡片在纸张的边距以内一张也放不下：请换大一点的纸，或减小边距和间距。");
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
        const Run fromJob = runBatch({QStringLiteral("--job"), jobFile, out + QStringLiteral("2")}, out + QStringLiteral("2"));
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
        file.write(QStringLiteral("序号\t图片名全称\t图片类别\t图片说明\n1\t%1\t甲\t张三\n").arg(picture).toUtf8());
        file.close();
        const Run checked = runBatch({QStringLiteral("--check"), list}, QString());
        QCOMPARE(checked.exitCode, 0);
        QCOMPARE(checked.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("第 1 行 %1：分辨率不足：约 40 dpi").arg(picture),
                              QStringLiteral("检查了 1 行：图片都能完整打印；1 张图片分辨率不足，印出来会模糊。")}));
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
                      {QStringLiteral("--folder"), root, QStringLiteral("--subfolders"), QStringLiteral("--print-table")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QString table = QString::fromUtf8(process.readAllStandardOutput());
        const QStringList lines = table.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QStringLiteral("序号\t图片名全称\t图片类别\t图片说明"));
        QCOMPARE(lines.at(1), QStringLiteral("1\t%1/b9.jpg\t合影\tb9").arg(root));
        QCOMPARE(lines.at(2), QStringLiteral("2\t%1/b10.jpg\t合影\tb10").arg(root));
        QVERIFY(lines.at(3).endsWith(QStringLiteral("/a.bmp\t一班\ta")) || lines.at(3).endsWith(QStringLiteral("/c.gif\t二班\tc")));

        const QString list = dir.filePath(QStringLiteral("list.txt"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(table.toUtf8());
        file.close();
        const QString out = dir.filePath(QStringLiteral("out"));
        const Run run = runBatch({QStringLiteral("--quiet"), QStringLiteral("--grid"), QStringLiteral("2x1"), list, out}, out);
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
            QVERIFY2(run.err.startsWith(QStringLiteral("无法打开作业文件“%1”：不是完整的 JSON").arg(list)), qPrintable(run.err));
        }
    }

    // One PDF per job, its pages at the paper size; the same jobs printed on the test printer.
    void pdfAndPrinter()
    {
        Fixture fixture;
        const QString out = fixture.dir.filePath(QStringLiteral("pdf"));
        const Run run = runBatch({QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("--group"),
                                  QStringLiteral("--grid"), QStringLiteral("3x3"), fixture.list, out},
                                 out);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.files.size(), 2);
        QList<int> pages;
        for (const QString &file : run.files) {
            QVERIFY2(file.endsWith(QLatin1String(".pdf")), qPrintable(file));
            const PdfInfo info = PdfInfo::of(QDir(out).filePath(file));
            QCOMPARE(info.pageSize, QSize(595, 842));
            pages << info.pages;
        }
        std::sort(pages.begin(), pages.end());
        QCOMPARE(pages, (QList<int>{2, 3})); // 10 and 20 cards, 9 to a page

        const QString printer = qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
        QProcess list;
        list.start(QStringLiteral(QUILLMERE_BATCH), {QStringLiteral("--list-printers")});
        QVERIFY(list.waitForFinished(30000));
        QCOMPARE(list.exitCode(), 0);
        const QString printers = QString::fromUtf8(list.readAllStandardOutput());
        if (printer.isEmpty()) {
            QCOMPARE(printers, QString());
            return;
        }
        QCOMPARE(printers, QStringLiteral("* %1\n").arg(printer));
        const Run printed = runBatch({QStringLiteral("--printer"), printer, QStringLiteral("--group"),
                                      QStringLiteral("--quiet"), fixture.list}, out);
        QVERIFY2(printed.exitCode == 0, qPrintable(printed.err));
        QVERIFY2(printed.err.contains(QStringLiteral("打印文档 2 个")), qPrintable(printed.err));
    }

    // A file that could not be written whole (a full disk, here a file-size limit) is reported
    // with its reason and never left behind or counted; a spool that could not be written is
    // never handed to the printer.
    void incompleteFilesAreFailures_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("summary");
        QTest::newRow("pdf") << QStringList{"--format", "pdf"} << "文件 0 个";
        QTest::newRow("image files") << QStringList{"--format", "png"} << "文件 0 个";
        QTest::newRow("printer spool") << QStringList{"--printer"} << "打印文档 0 个";
    }
    void incompleteFilesAreFailures()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, summary);
        Fixture fixture;
        const QString out = fixture.dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        QStringList arguments = options;
        if (options.constLast() == QLatin1String("--printer")) {
            const QString printer = qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
            if (printer.isEmpty())
                QSKIP("no test printer (./test starts one)");
            arguments << printer << fixture.list;
        } else {
            arguments << fixture.list << out;
        }
        // 16 KB a file at most; the signal a larger write raises is ignored, so the write fails.
        QProcess process;
        process.start(QStringLiteral("bash"),
                      QStringList{QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 16; exec \"$0\" \"$@\""),
                                  QStringLiteral(QUILLMERE_BATCH)} + arguments);
        QVERIFY(process.waitForFinished(120000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("文件超出了允许的大小")), qPrintable(err));
        QVERIFY2(err.contains(summary), qPrintable(err));
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A disk that fills during a run. The output folder's: the file that did not fit is told once
    // with its reason, and no more work goes there (not a line for every job left). The
    // temporary folder's (where documents are drawn before they are copied out): told as that
    // folder being full, not the output folder, and a PDF file is called a PDF file. Only our
    // words: a page of photos larger than the room left fails inside the encoder, and libpng's
    // own complaint stays off standard error. A small tmpfs in a mount namespace of the test's (as
    // root; skipped otherwise).
    void diskFillsDuringTheRun_data()
    {
        QTest::addColumn<QString>("full");   // "output" or "temporary"
        QTest::addColumn<QString>("format"); // pdf, png, or printer
        QTest::addColumn<bool>("photo");     // the first page a photo of noise, megabytes as PNG
        QTest::addColumn<QString>("said");
        QTest::newRow("output folder, PDF files") << "output" << "pdf" << false << "未能写入";
        QTest::newRow("output folder, image files") << "output" << "png" << false << "未能写入";
        QTest::newRow("output folder, a page of photos") << "output" << "png" << true << "未能写入";
        QTest::newRow("temporary folder, PDF files") << "temporary" << "pdf" << false << "无法完成PDF 文件“";
        QTest::newRow("temporary folder, printer") << "temporary" << "printer" << false << "无法完成打印文档“";
    }
    void diskFillsDuringTheRun()
    {
        QFETCH(QString, full);
        QFETCH(QString, format);
        QFETCH(bool, photo);
        QFETCH(QString, said);
        if (::geteuid() != 0)
            QSKIP("mounting a small disk needs root");
        const QString printer = qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
        if (format == QLatin1String("printer") && printer.isEmpty())
            QSKIP("no test printer (./test starts one)");
        Fixture fixture;
        if (photo) {
            QImage noise(400, 300, QImage::Format_RGB32);
            for (int y = 0; y < noise.height(); ++y)
                for (int x = 0; x < noise.width(); ++x)
                    noise.setPixel(x, y, QRandomGenerator::global()->generate() | 0xff000000u);
            QVERIFY(noise.save(fixture.dir.filePath(QStringLiteral("照片 0.png"))));
        }
        const QString out = fixture.dir.filePath(QStringLiteral("out"));
        const QString temporary = fixture.dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(out) && QDir().mkpath(temporary));
        QStringList arguments{QStringLiteral("--grid"), QStringLiteral("1x1"), QStringLiteral("--quiet")};
        if (format == QLatin1String("printer"))
            arguments << QStringLiteral("--printer") << printer << fixture.list;
        else
            arguments << QStringLiteral("--format") << format << fixture.list << out;
        // Room for a few pages on the output disk; none at all on the temporary one.
        const QString script = QStringLiteral(R"(
            disk=$1; shift
            if [ "$disk" = output ]; then mount -t tmpfs -o size=160k tmpfs "$OUT" || exit 90
            else mount -t tmpfs -o size=16k tmpfs "$TMPDIR" || exit 90; head -c 1000000 /dev/zero > "$TMPDIR/filler" 2>/dev/null; fi
            "$@"; code=$?
            ls -A "$OUT" | grep -c . > "$COUNT"
            exit $code)");
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OUT"), out);
        environment.insert(QStringLiteral("TMPDIR"), temporary);
        environment.insert(QStringLiteral("COUNT"), fixture.dir.filePath(QStringLiteral("count")));
        QTemporaryDir runtime; // Qt's own, which it would otherwise try to make in TMPDIR
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("unshare"), QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                                             QStringLiteral("private"), QStringLiteral("bash"),
                                                             QStringLiteral("-c"), script, QStringLiteral("bash"), full,
                                                             QStringLiteral(QUILLMERE_BATCH)} + arguments);
        QVERIFY(process.waitForFinished(120000));
        if (process.exitCode() == 90)
            QSKIP("no tmpfs could be mounted here");
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains(said) && err.contains(QStringLiteral("磁盘已满")), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("libpng")), qPrintable(err));
        if (full == QLatin1String("output")) {
            QCOMPARE(err.count(QStringLiteral("未能写入")), 1);
            QVERIFY2(err.contains(QStringLiteral("不能再写入")), qPrintable(err));
        } else {
            QVERIFY2(err.contains(QStringLiteral("临时文件夹“%1”").arg(temporary)), qPrintable(err));
            QVERIFY2(!err.contains(QStringLiteral("PDF 文件")) || format != QLatin1String("printer"), qPrintable(err));
        }
    }

    // Without /proc an ordinary user cannot link a file without a name into a folder: the files
    // are written under a hidden name instead, and every page comes out.
    void outputWithoutProc_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("pdf") << "pdf";
        QTest::newRow("png") << "png";
    }
    void outputWithoutProc()
    {
        QFETCH(QString, format);
        if (::geteuid() != 0)
            QSKIP("a run without /proc needs root to set up");
        if (sanitizerBuild)
            QSKIP("a sanitizer build cannot run without /proc");
        Fixture fixture;
        const QString out = fixture.dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        QVERIFY(openToEveryone({fixture.dir.path(), out}));
        const QStringList wrapped = withoutProc();
        QProcess process;
        leaveLeaksUnchecked(process);
        process.start(wrapped.constFirst(), wrapped.mid(1) + QStringList{QStringLiteral("--quiet"),
                      QStringLiteral("--format"), format, fixture.list, out});
        QVERIFY(process.waitForFinished(120000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitCode() == 0, qPrintable(err));
        const QStringList files = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QCOMPARE(files.size(), 2);
        for (const QString &file : files)
            QVERIFY2(file.endsWith(QLatin1Char('.') + format), qPrintable(file));
    }

    // Every file is on the disk before it gets its name (a power cut leaves no name standing for
    // a file whose content was lost): each descriptor linked or renamed into the folder was
    // synced first, whichever way files are named.
    void filesSyncedBeforeTheyAreNamed_data()
    {
        QTest::addColumn<bool>("proc");
        QTest::newRow("unnamed files") << true;
        QTest::newRow("hidden names, without /proc") << false;
    }
    void filesSyncedBeforeTheyAreNamed()
    {
        QFETCH(bool, proc);
        if (!proc && ::geteuid() != 0)
            QSKIP("a run without /proc needs root to set up");
        if (!proc && sanitizerBuild)
            QSKIP("a sanitizer build cannot run without /proc");
        Fixture fixture;
        const QString out = fixture.dir.filePath(QStringLiteral("out"));
        const QString trace = fixture.dir.filePath(QStringLiteral("trace"));
        QDir().mkpath(out);
        QVERIFY(openToEveryone({fixture.dir.path(), out}));
        const QString job = fixture.dir.filePath(QStringLiteral("作业.qmjob"));
        // A trace file a thread (-ff): lines of threads running at once are never split in two.
        QStringList command{QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-ff"), QStringLiteral("-o"), trace,
                            QStringLiteral("-e"), QStringLiteral("trace=openat,fsync,fdatasync,linkat,rename,renameat2,close")};
        command += proc ? QStringList{QStringLiteral(QUILLMERE_BATCH)} : withoutProc();
        for (const QStringList &run : {QStringList{QStringLiteral("--format"), QStringLiteral("png"), fixture.list, out},
                                       QStringList{QStringLiteral("--format"), QStringLiteral("pdf"), fixture.list, out},
                                       QStringList{fixture.list, QStringLiteral("--save-job"), job},
                                       QStringList{fixture.list, QStringLiteral("--save-job"), job}}) {
            QProcess process;
            leaveLeaksUnchecked(process);
            process.start(command.constFirst(), command.mid(1) + QStringList{QStringLiteral("--quiet")} + run);
            QVERIFY(process.waitForFinished(120000));
            QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
            // Per thread: the descriptors synced since they were opened, and the hidden names
            // whose content was synced (opened on a synced descriptor, or linked from one).
            QSet<QString> syncedFds;
            QMap<QString, QString> hiddenNameOf;
            QSet<QString> syncedNames;
            int named = 0;
            static const QRegularExpression call(QStringLiteral(R"(^(\w+)\((.*)\)\s+=\s+(-?\d+))"));
            QList<QPair<QString, QByteArray>> lines; // thread, line
            const QFileInfoList traces = QDir(fixture.dir.path()).entryInfoList({QStringLiteral("trace.*")}, QDir::Files);
            for (const QFileInfo &threadTrace : traces) {
                QFile log(threadTrace.filePath());
                QVERIFY(log.open(QIODevice::ReadOnly));
                for (const QByteArray &line : log.readAll().split('\n'))
                    lines.append({threadTrace.suffix(), line});
                log.remove();
            }
            for (const auto &[thread, line] : std::as_const(lines)) {
                const QRegularExpressionMatch m = call.match(QString::fromUtf8(line));
                if (!m.hasMatch() || m.captured(3).toInt() < 0)
                    continue;
                const QString name = m.captured(1), params = m.captured(2);
                const auto key = [&](const QString &fd) { return thread + QLatin1Char(' ') + fd.trimmed(); };
                const QString firstPath = params.section(QLatin1Char('"'), 1, 1);
                if (name == QLatin1String("openat")) {
                    syncedFds.remove(key(m.captured(3)));
                    hiddenNameOf.remove(key(m.captured(3)));
                    if (firstPath.contains(QLatin1String("/.quillmere-")))
                        hiddenNameOf[key(m.captured(3))] = firstPath;
                } else if (name == QLatin1String("fsync") || name == QLatin1String("fdatasync")) {
                    syncedFds.insert(key(params));
                    if (hiddenNameOf.contains(key(params)))
                        syncedNames.insert(hiddenNameOf.value(key(params)));
                } else if (name == QLatin1String("close")) {
                    syncedFds.remove(key(params));
                    hiddenNameOf.remove(key(params));
                } else if (name == QLatin1String("linkat") && firstPath.startsWith(QLatin1String("/proc/self/fd/"))) {
                    QVERIFY2(syncedFds.contains(key(firstPath.mid(14))), line.constData());
                    const QString target = params.section(QLatin1Char('"'), 3, 3);
                    if (target.contains(QLatin1String("/.quillmere-")))
                        syncedNames.insert(target);
                    else
                        ++named;
                } else if (name.startsWith(QLatin1String("rename")) && firstPath.contains(QLatin1String("/.quillmere-"))) {
                    QVERIFY2(syncedNames.contains(firstPath), line.constData());
                    ++named;
                }
            }
            QVERIFY(named > 0);
        }
    }

    // Ctrl+C or a kill ends the run at its next page, as closing the desktop program does: the
    // files written before stay whole, nothing half-written is left in the folder (also where the
    // file system has no unnamed files) and no spool in the temporary folder, and no job is left
    // half-sent at the printer.
    void stopSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("unnamedFiles");
        QTest::newRow("Ctrl+C, PDF files") << int(SIGINT) << "pdf" << true;
        QTest::newRow("kill, PDF files without /proc") << int(SIGTERM) << "pdf" << false;
        QTest::newRow("kill, image files without /proc") << int(SIGTERM) << "png" << false;
        QTest::newRow("Ctrl+C, printer") << int(SIGINT) << "printer" << true;
        QTest::newRow("session end, printer") << int(SIGHUP) << "printer" << true;
    }
    void stopSignals()
    {
        QFETCH(int, signal);
        QFETCH(QString, output);
        QFETCH(bool, unnamedFiles);
        const QString printer = qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
        if (output == QLatin1String("printer") && printer.isEmpty())
            QSKIP("no test printer (./test starts one)");
        Fixture fixture;
        QTemporaryDir temporary;
        const QString out = fixture.dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        // The fixture's list ten times over: 300 jobs of a page each, long enough to be stopped.
        QFile list(fixture.list);
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = list.readAll().split('\n');
        const QString longList = fixture.dir.filePath(QStringLiteral("long.txt"));
        QFile longer(longList);
        QVERIFY(longer.open(QIODevice::WriteOnly));
        longer.write(lines.constFirst() + '\n');
        for (int i = 0; i < 10; ++i)
            longer.write(lines.mid(1).join('\n') + '\n');
        longer.close();
        QStringList arguments{QStringLiteral("--grid"), QStringLiteral("1x1")};
        if (output == QLatin1String("printer"))
            arguments << QStringLiteral("--printer") << printer << longList;
        else
            arguments << QStringLiteral("--format") << output << longList << out;

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        QTemporaryDir runtime; // Qt's own, which it would otherwise make in TMPDIR
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        process.setProcessEnvironment(environment);
        leaveLeaksUnchecked(process);
        // The signal comes in the middle of the run, however fast it goes: as a file is put in
        // place for the third time (a name tried counts), or as the third job's document is begun
        // in the temporary folder (two files a document: Qt's PDF, then the spool).
        QStringList command{QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null")};
        if (output == QLatin1String("printer"))
            command << QStringLiteral("-P") << temporary.path() << QStringLiteral("-e") << QStringLiteral("trace=openat")
                    << QStringLiteral("-e") << QStringLiteral("inject=openat:signal=%1:when=5").arg(signal);
        else
            command << QStringLiteral("-e") << QStringLiteral("trace=linkat,renameat2")
                    << QStringLiteral("-e") << QStringLiteral("inject=linkat,renameat2:signal=%1:when=3").arg(signal);
        if (unnamedFiles) {
            command << QStringLiteral(QUILLMERE_BATCH);
        } else {
            if (::geteuid() != 0)
                QSKIP("a run without /proc needs root to set up");
            if (sanitizerBuild)
                QSKIP("a sanitizer build cannot run without /proc");
            QVERIFY(openToEveryone({fixture.dir.path(), out, temporary.path()}));
            // Qt takes a runtime folder only from its own user, else makes one in TMPDIR.
            QCOMPARE(::chown(QFile::encodeName(runtime.path()).constData(), 65534, 65534), 0);
            command << withoutProc();
        }
        process.start(command.constFirst(), command.mid(1) + arguments);
        QVERIFY(process.waitForFinished(120000));
        const QByteArray err = process.readAllStandardError();
        const QString text = QString::fromUtf8(err);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 128 + signal);
        QVERIFY2(text.contains(QStringLiteral("已中断")), qPrintable(text));

        const QStringList left = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (output != QLatin1String("printer")) {
            QVERIFY2(!left.isEmpty() && left.size() < 300, qPrintable(left.join(u' ')));
            for (const QString &file : left) {
                QVERIFY2(file.endsWith(QLatin1Char('.') + output), qPrintable(file));
                if (output == QLatin1String("pdf"))
                    QCOMPARE(PdfInfo::of(QDir(out).filePath(file)).pages, 1);
                else
                    QVERIFY(!QImage(QDir(out).filePath(file)).isNull());
            }
        }
        QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        // Jobs sent whole print; none waits for the rest of its document.
        if (output == QLatin1String("printer")) {
            const QString waiting = jobsWaitingAt(printer);
            QVERIFY2(waiting.isEmpty(), qPrintable(waiting));
        }
    }

    // A stop signal ends every phase of a run, not only its pages: the folder search, reading a
    // list or a job, the check, saving a job. The run ends at the signal with 128 + its number and
    // writes nothing after it. The signal comes exactly when the phase opens a given file: strace
    // sends it then. A second signal ends the process at once, without waiting for the page.
    void everyPhaseEndsAtTheSignal_data()
    {
        QTest::addColumn<QStringList>("options"); // F: the folder, L: the list, J: a job, P5: picture 5
        QTest::addColumn<QStringList>("when");    // opening these files (".": the folder a job is saved in)
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("said");
        QTest::newRow("folder search") << QStringList{"--folder", "F", "--subfolders", "--print-table"}
                                       << QStringList{"F/d05"} << int(SIGINT) << "什么也没有写";
        QTest::newRow("reading a list") << QStringList{"L", "--print-table"} << QStringList{"L"} << int(SIGHUP)
                                        << "什么也没有写";
        QTest::newRow("reading a job") << QStringList{"--job", "J", "--check"} << QStringList{"J"} << int(SIGTERM)
                                       << "什么也没有写";
        QTest::newRow("saving a job") << QStringList{"L", "--save-job", "S"} << QStringList{"."} << int(SIGINT)
                                      << "作业已经完整保存";
        QTest::newRow("checking") << QStringList{"--check", "L"} << QStringList{"F/d05/照片.jpg"} << int(SIGTERM)
                                  << "检查没有做完";
        // the check reads the header, then decodes: a signal at each
        QTest::newRow("a second signal") << QStringList{"--check", "L"}
                                         << QStringList{"F/d03/照片.jpg"} << int(SIGINT) << "";
    }
    void everyPhaseEndsAtTheSignal()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, when);
        QFETCH(int, signal);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("F"));
        QStringList lines{QStringLiteral("序号\t图片名全称\t图片类别\t图片说明")};
        for (int i = 1; i <= 8; ++i) {
            const QString picture = QStringLiteral("%1/d%2/照片.jpg").arg(folder).arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(TestFiles::writePicture(picture, {40, 30}, Qt::red));
            lines << QStringLiteral("%1\t%2\t甲\t第%1张").arg(i).arg(picture);
        }
        const QString list = dir.filePath(QStringLiteral("L.txt"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
        file.close();
        SavedJob job;
        job.settings = PrintSettings::windowDefaults();
        job.columns = {{QStringLiteral("序号")}, {QStringLiteral("图片名全称")}};
        job.rows = {{QStringLiteral("1"), folder + QStringLiteral("/d01/照片.jpg")}};
        const QString jobFile = dir.filePath(QStringLiteral("J.qmjob"));
        QCOMPARE(job.save(jobFile), QString());
        const QString saved = dir.filePath(QStringLiteral("S.qmjob"));
        const QString out = dir.filePath(QStringLiteral("O"));
        const QMap<QString, QString> paths{{"F", folder}, {"L", list}, {"J", jobFile}, {"S", saved}, {"O", out}};
        for (QString &option : options)
            option = paths.value(option, option);
        QStringList command{QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null")};
        for (const QString &path : when)
            command << QStringLiteral("-P") << (path.startsWith(QLatin1Char('F')) || path == QLatin1String(".")
                                                    ? dir.filePath(path) : paths.value(path));
        // Once, or twice for the row that sends a second signal.
        const bool twice = said.isEmpty();
        command << QStringLiteral("-e") << QStringLiteral("trace=openat")
                << QStringLiteral("-e") << QStringLiteral("inject=openat:signal=%1:when=%2").arg(signal).arg(twice ? "1..2" : "1")
                << QStringLiteral(QUILLMERE_BATCH) << QStringLiteral("--quiet") << options;
        QProcess process;
        leaveLeaksUnchecked(process);
        process.start(command.constFirst(), command.mid(1));
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 128 + signal);
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        if (said.isEmpty()) // ended at once: not even the summary of what was done
            QVERIFY2(!err.contains(QStringLiteral("完成")) && !err.contains(QStringLiteral("已中断")), qPrintable(err));
        else
            QVERIFY2(err.contains(QStringLiteral("已中断")) && err.contains(said), qPrintable(err));
        QCOMPARE(QFileInfo::exists(saved), said.contains(QStringLiteral("完整保存")));
        QVERIFY(!err.contains(QStringLiteral("检查了")));
    }

    // "PDF/draft" is an instance of the queue "PDF": the document goes to the queue, with the
    // instance's own options (here two-sided) beneath those of the settings.
    void printerInstances()
    {
        const QString printer = qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
        if (printer.isEmpty())
            QSKIP("no test printer (./test starts one)");
        Fixture fixture;
        QTemporaryDir options;
        QDir().mkpath(options.filePath(QStringLiteral("home/.cups")));
        for (const QString &file : {QStringLiteral("lpoptions"), QStringLiteral("home/.cups/lpoptions")}) {
            QFile lpoptions(options.filePath(file));
            QVERIFY(lpoptions.open(QIODevice::WriteOnly));
            lpoptions.write(QStringLiteral("Dest %1/draft sides=two-sided-long-edge\n").arg(printer).toUtf8());
        }
        QVERIFY(jobsWaitingAt(printer).isEmpty()); // the page log stands still
        const qsizetype before = TestPrinter::pageLog().size();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CUPS_SERVERROOT"), options.path());
        environment.insert(QStringLiteral("HOME"), options.filePath(QStringLiteral("home")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUILLMERE_BATCH), {QStringLiteral("--printer"), printer + QStringLiteral("/draft"),
                                                        QStringLiteral("--quiet"), fixture.list});
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitCode() == 0, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("打印文档 2 个")), qPrintable(err));
        const QStringList log = TestPrinter::waitForPageLog(before + 2);
        QCOMPARE(log.size(), before + 2);
        for (const QString &line : log.mid(before))
            QVERIFY2(line.startsWith(printer + QLatin1Char(' ')) && line.endsWith(QLatin1String(" two-sided-long-edge")),
                     qPrintable(line));
    }

    // More documents than the queue keeps at once: the run waits and says why, and sends each
    // document when there is room again; none is lost. A paused queue is named.
    void fullQueueWaits()
    {
        if (qEnvironmentVariable("QUILLMERE_TEST_PRINTER").isEmpty())
            QSKIP("no test printer (./test starts one)");
        TestPrinter::Server server(2);
        QVERIFY(server.running());
        QVERIFY(server.pause());

        Fixture fixture;
        QProcess process;
        process.setProcessEnvironment(server.environment());
        process.start(QStringLiteral(QUILLMERE_BATCH), {QStringLiteral("--printer"), QStringLiteral("PDF"),
                                                        QStringLiteral("--grid"), QStringLiteral("3x3"),
                                                        QStringLiteral("--quiet"), fixture.list});
        QVERIFY(process.waitForStarted());
        QByteArray err;
        while (!err.contains("队列已满") && process.state() == QProcess::Running) {
            process.waitForReadyRead(1000);
            err += process.readAllStandardError();
        }
        QVERIFY2(err.contains("队列已满"), err.constData());
        QVERIFY(server.resume());
        QVERIFY(process.waitForFinished(120000));
        err += process.readAllStandardError();
        const QString text = QString::fromUtf8(err);
        QVERIFY2(process.exitCode() == 0, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("打印文档 4 个")), qPrintable(text)); // 30 cards, 9 a page
        QVERIFY2(text.contains(QStringLiteral("打印机“PDF”已暂停")), qPrintable(text));
        QCOMPARE(server.waitForPageLog(4).size(), 4);
    }

    // Only a full queue is waited for, and the batch command waits as long as --wait says: a
    // user's job limit or quota (which CUPS refuses with the same status as a full queue) is a
    // refusal, told at once; a queue that stays full is given up after the wait.
    void onlyAFullQueueIsWaitedFor_data()
    {
        QTest::addColumn<int>("maxJobs");
        QTest::addColumn<int>("maxJobsPerUser");
        QTest::addColumn<QString>("said");
        QTest::newRow("a user's job limit") << 500 << 1 << "没有接受打印作业：Quota limit reached.";
        QTest::newRow("a queue that stays full") << 1 << 0 << "等了 2 秒仍没有空位";
    }
    void onlyAFullQueueIsWaitedFor()
    {
        QFETCH(int, maxJobs);
        QFETCH(int, maxJobsPerUser);
        QFETCH(QString, said);
        if (qEnvironmentVariable("QUILLMERE_TEST_PRINTER").isEmpty())
            QSKIP("no test printer (./test starts one)");
        TestPrinter::Server server(maxJobs, maxJobsPerUser);
        QVERIFY(server.running());
        QVERIFY(server.pause()); // the first job stays in the queue
        Fixture fixture;
        QProcess process;
        QProcessEnvironment environment = server.environment();
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUILLMERE_BATCH), {QStringLiteral("--printer"), QStringLiteral("PDF"),
                                                        QStringLiteral("--grid"), QStringLiteral("3x3"),
                                                        QStringLiteral("--wait"), QStringLiteral("2"),
                                                        QStringLiteral("--quiet"), fixture.list});
        QVERIFY(process.waitForFinished(120000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains(said), qPrintable(err));
        QCOMPARE(err.contains(QStringLiteral("队列已满")), maxJobsPerUser == 0);
        QVERIFY2(err.contains(QStringLiteral("打印文档 1 个")), qPrintable(err));
    }

    // A print service that stops in the middle of a run is told once, as the print service, with
    // the documents it did not get (not as a missing printer for every job left); one that is
    // not running when the run starts is told as such too.
    void printServiceStops()
    {
        if (qEnvironmentVariable("QUILLMERE_TEST_PRINTER").isEmpty())
            QSKIP("no test printer (./test starts one)");
        TestPrinter::Server server(500);
        QVERIFY(server.running());
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("甲.png"));
        QVERIFY(TestFiles::writePicture(picture, {40, 30}, Qt::red));
        QStringList lines{QStringLiteral("序号\t图片名全称\t图片类别\t图片说明")};
        for (int i = 1; i <= 300; ++i)
            lines << QStringLiteral("%1\t%2\t甲\t第%1张").arg(i).arg(picture);
        const QString list = dir.filePath(QStringLiteral("名单.txt"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
        file.close();
        const QStringList arguments{QStringLiteral("--printer"), QStringLiteral("PDF"), QStringLiteral("--grid"),
                                    QStringLiteral("1x1"), QStringLiteral("--photo-area"), QStringLiteral("0,0,0.01,0.01"), list};
        QProcess process;
        process.setProcessEnvironment(server.environment());
        process.start(QStringLiteral(QUILLMERE_BATCH), arguments);
        QVERIFY(process.waitForStarted());
        QByteArray err;
        while (!err.contains("作业 2/300") && process.state() == QProcess::Running) {
            process.waitForReadyRead(1000);
            err += process.readAllStandardError();
        }
        server.stop();
        QVERIFY(process.waitForFinished(120000));
        err += process.readAllStandardError();
        const QString text = QString::fromUtf8(err);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(!text.contains(QStringLiteral("找不到打印机")), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("无法连接打印服务")), 1);
        const QRegularExpressionMatch told = QRegularExpression(
            QStringLiteral("无法连接打印服务（打印服务已停止，或连接不上）：从第 (\\d+) 个作业起，(\\d+) 个文档没有打印到“PDF”。\n"))
                                                 .match(text);
        QVERIFY2(told.hasMatch(), qPrintable(text));
        const QRegularExpressionMatch printed = QRegularExpression(QStringLiteral("打印文档 (\\d+) 个")).match(text);
        QVERIFY2(printed.hasMatch(), qPrintable(text));
        QCOMPARE(printed.captured(1).toInt() + told.captured(2).toInt(), 300);
        QCOMPARE(told.captured(1).toInt(), printed.captured(1).toInt() + 1);

        process.start(QStringLiteral(QUILLMERE_BATCH), arguments);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()).trimmed(),
                 QStringLiteral("无法连接打印服务（打印服务已停止，或连接不上），没有打印到“PDF”。"));
    }

    // A printer instance that does not exist is a printer that is not there, whatever its queue.
    void unknownPrinterInstances_data()
    {
        QTest::addColumn<QString>("instance");
        QTest::newRow("mistyped") << "/draf";
        QTest::newRow("empty") << "/";
        QTest::newRow("a path") << "/../PDF";
    }
    void unknownPrinterInstances()
    {
        QFETCH(QString, instance);
        const QString printer = qEnvironmentVariable("QUILLMERE_TEST_PRINTER");
        if (printer.isEmpty())
            QSKIP("no test printer (./test starts one)");
        Fixture fixture;
        const qsizetype before = TestPrinter::pageLog().size();
        const Run run = runBatch({QStringLiteral("--printer"), printer + instance, QStringLiteral("--quiet"),
                                  fixture.list}, QString());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("找不到打印机“%1”").arg(printer + instance)), qPrintable(run.err));
        QCOMPARE(jobsWaitingAt(printer), QString());
        QCOMPARE(TestPrinter::pageLog().size(), before);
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
                expected << QStringLiteral("第 %1 行 %2：%3").arg(i + 1).arg(rows.at(i).path, rows.at(i).reason);
        expected << QStringLiteral("检查了 %1 行：%2 行的图片不能完整打印。").arg(rows.size()).arg(expected.size());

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
            QStringList arguments = output + QStringList{QStringLiteral("--quiet"), QStringLiteral("--grid"), QStringLiteral("6x6"), list};
            if (!toPrinter)
                arguments << out;
            const Run printed = runBatch(arguments, out);
            QCOMPARE(printed.exitCode, 0);
            const QStringList told = printed.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // (a picture the run finds damaged may have been warned of for its pixels before it)
            QStringList rowsTold = told.filter(QRegularExpression(QStringLiteral("^第 \\d+ 行 ")));
            rowsTold.removeIf([](const QString &line) { return line.contains(QStringLiteral("：分辨率不足")); });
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
        QTest::newRow("list file") << "名单.txt" << "\t";
        QTest::newRow("workbook (CSV)") << "名单.csv" << ",";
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
                       .join(QLatin1Char('\n')).replace(QLatin1Char(','), separator).toUtf8());
        file.close();

        const Run checked = runBatch({QStringLiteral("--check"), list}, QString(), dir.path());
        QCOMPARE(checked.err.trimmed(), QStringLiteral("检查了 3 行：图片都能完整打印。"));
        QCOMPARE(checked.exitCode, 0);
        const QStringList rows{QStringLiteral("1\t照片/甲.png\t一班\t照片/甲.png"),
                               QStringLiteral("2\t%1\t一班\t乙").arg(elsewhere), QStringLiteral("3\t\t一班\t丙")};
        QProcess table;
        table.setWorkingDirectory(QDir::rootPath());
        table.start(QStringLiteral(QUILLMERE_BATCH), {QStringLiteral("--print-table"), list});
        QVERIFY(table.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(table.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1), rows);

        const Run saved = runBatch({QStringLiteral("--save-job"), folder + QStringLiteral("/作业"), list}, QString(), QDir::rootPath());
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
        const Run run = runBatch({QStringLiteral("--quiet"), QStringLiteral("--group"), path, out}, out, dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("作业 2 个，页 2 页，文件 2 个，缺少图片 0 张，无法读取的图片 0 张")), qPrintable(run.err));
    }

    // A picture taken away or replaced after the check and before its card is named after the run,
    // with the reason the check gives, as well as counted. The run stops (strace stops it) as it
    // writes the first job's page, before the second job's picture is read; the test swaps it.
    void picturesGoneDuringTheRun_data()
    {
        QTest::addColumn<QString>("swap");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("counted");
        QTest::newRow("deleted") << "delete" << "找不到这个文件" << "缺少图片 1 张，无法读取的图片 0 张";
        QTest::newRow("a folder in its place") << "folder" << "不是文件（是文件夹或设备）" << "缺少图片 0 张，无法读取的图片 1 张";
        QTest::newRow("a FIFO in its place") << "fifo" << "不是文件（是文件夹或设备）" << "缺少图片 0 张，无法读取的图片 1 张";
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
        file.write(QStringLiteral("序号\t图片名全称\t图片类别\t图片说明\n1\t%1\t甲\t甲\n2\t%2\t甲\t乙\n").arg(first, second).toUtf8());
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
                       QStringLiteral("--grid"), QStringLiteral("1x1"), QStringLiteral("--quiet"), list, out});
        QVERIFY(process.waitForStarted());
        QRegularExpressionMatch stopped;
        for (int i = 0; i < 3000 && !stopped.hasMatch() && process.state() == QProcess::Running; ++i) {
            QFile log(trace);
            if (log.open(QIODevice::ReadOnly))
                stopped = QRegularExpression(QStringLiteral("^(\\d+)\\s+--- stopped by SIGSTOP"), QRegularExpression::MultilineOption)
                              .match(QString::fromUtf8(log.readAll()));
            if (!stopped.hasMatch())
                QThread::msleep(20);
        }
        QVERIFY2(stopped.hasMatch(), process.readAllStandardError().constData());
        QVERIFY(QFile::remove(second));
        if (swap == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(second));
        else if (swap == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(second).constData(), 0644), 0);
        ::kill(pid_t(stopped.captured(1).toInt()), SIGCONT);
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitCode() == 0, qPrintable(err));
        QCOMPARE(err.count(QStringLiteral("第 2 行 %1：%2\n").arg(second, reason)), 1);
        QVERIFY2(err.contains(counted), qPrintable(err));
    }

    // A job file that grows while it is read (after its size was asked) is read no further than
    // a job may go: its first mebibyte read, the run stops (strace stops it there), the file
    // grows to 300 MB, the run goes on and refuses the file as too large, reading no more.
    void jobFileGrowingWhileRead()
    {
        QTemporaryDir dir;
        SavedJob job;
        job.settings = PrintSettings::windowDefaults();
        QByteArray text = job.toJson(dir.path());
        text.insert(text.lastIndexOf('}'), QByteArray((1 << 20) - text.size(), ' ')); // one read's worth
        const QString path = dir.filePath(QStringLiteral("长大.qmjob"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        file.close();
        const QString trace = dir.filePath(QStringLiteral("trace"));
        QProcess process;
        leaveLeaksUnchecked(process);
        process.start(QStringLiteral("strace"),
                      {QStringLiteral("-f"), QStringLiteral("-o"), trace, QStringLiteral("-P"), path,
                       QStringLiteral("-e"), QStringLiteral("trace=read"), QStringLiteral("-e"),
                       QStringLiteral("inject=read:signal=SIGSTOP:when=1"), QStringLiteral(QUILLMERE_BATCH),
                       QStringLiteral("--job"), path, QStringLiteral("--check")});
        QVERIFY(process.waitForStarted());
        // strace says when the batch command has stopped, and which process it is.
        QRegularExpressionMatch stopped;
        for (int i = 0; i < 3000 && !stopped.hasMatch() && process.state() == QProcess::Running; ++i) {
            QFile log(trace);
            if (log.open(QIODevice::ReadOnly))
                stopped = QRegularExpression(QStringLiteral("^(\\d+)\\s+--- stopped by SIGSTOP"), QRegularExpression::MultilineOption)
                              .match(QString::fromUtf8(log.readAll()));
            if (!stopped.hasMatch())
                QThread::msleep(20);
        }
        QVERIFY2(stopped.hasMatch(), process.readAllStandardError().constData());
        QVERIFY(QFile::resize(path, qint64(300) * 1024 * 1024)); // sparse: zeros cost no disk
        ::kill(pid_t(stopped.captured(1).toInt()), SIGCONT);
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("文件太大")), qPrintable(err));
    }

    // A job file as the base of the options: "J" prints to image files, "N" names no printer,
    // "D" writes PDF files, "B" is no job at all. Options beside it replace what it holds.
    void jobOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("outcome"); // the settings' summary, or the message's start
        QTest::newRow("as saved") << QStringList{"--job", "J", "out"} << "files 4x4 png 5 H 4,3 group";
        QTest::newRow("options beside") << QStringList{"--job", "J", "--grid", "2x3", "--header", "新", "--format", "jpg", "--caption", "4", "out"}
                                        << "files 2x3 jpg 5 新 4 group";
        QTest::newRow("to a printer instead") << QStringList{"--job", "J", "--printer", "P", "--copies", "2"}
                                              << "printer 4x4 png 5 H 4,3 group P 2";
        QTest::newRow("to PDF") << QStringList{"--job", "D", "out"} << "pdf 5x5 jpg 0  4 PDF 文件";
        QTest::newRow("no printer named") << QStringList{"--job", "N"} << "作业“N”没有指定打印机";
        QTest::newRow("a printer named beside") << QStringList{"--job", "N", "--printer", "P"} << "printer 5x5 jpg 0  4 P 1";
        QTest::newRow("files instead") << QStringList{"--job", "N", "--format", "png", "out"} << "files 5x5 png 0  4";
        QTest::newRow("no folder for the files") << QStringList{"--job", "J"} << "需要一个参数：输出文件夹";
        QTest::newRow("a list beside") << QStringList{"--job", "J", "l.txt", "out"} << "需要一个参数";
        QTest::newRow("a folder search beside") << QStringList{"--job", "J", "--folder", "d", "out"} << "--job 不能与 --folder";
        QTest::newRow("not a job") << QStringList{"--job", "B", "out"} << "无法打开作业文件“B”";
        QTest::newRow("saved again") << QStringList{"--job", "J", "--grid", "1x1", "--save-job", "x"} << "files 1x1 png 5 H 4,3 group";
        QTest::newRow("saving a list") << QStringList{"l.txt", "--save-job", "x"} << "files 5x5 jpg 0  4";
        QTest::newRow("saving needs no folder") << QStringList{"l.txt", "--save-job", "x", "out"} << "需要一个参数：清单文件";
        QTest::newRow("saving and checking") << QStringList{"--check", "--save-job", "x", "l.txt"} << "--save-job 不能与 --check 一起用：";
        QTest::newRow("copies for files") << QStringList{"--job", "J", "--copies", "2", "out"} << "--copies 只能与 --printer 一起用";
        QTest::newRow("copies for a printing job") << QStringList{"--job", "N", "--printer", "P", "--copies", "2"} << "printer 5x5 jpg 0  4 P 2";
        // A job of a photo size keeps its card; rows and columns beside it go back to a grid and
        // the card laid out for it, as does another size (for that size).
        QTest::newRow("a job of a photo size") << QStringList{"--job", "S", "out"} << "files 7x7 jpg 5  4 250x350";
        QTest::newRow("rows and columns beside it") << QStringList{"--job", "S", "--grid", "3x3", "out"} << "files 3x3 jpg 5  4";
        QTest::newRow("a photo size beside a job") << QStringList{"--job", "J", "--photo-size", "二寸", "out"}
                                                   << "files 4x4 png 5 H 4,3 group 350x490";
    }
    void jobOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, outcome);
        QTemporaryDir dir;
        SavedJob files;
        files.settings = PrintSettings::windowDefaults();
        files.settings.rows = files.settings.columns = 4;
        files.settings.toImageFiles = 1;
        files.settings.imageFormat = 5;
        files.settings.fitMode = 5;
        files.settings.photoArea = {0, 0, 1, 0.5f};
        files.roles = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4,3"), true};
        files.header = QStringLiteral("H");
        SavedJob noPrinter;
        noPrinter.settings = PrintSettings::windowDefaults();
        SavedJob pdf = noPrinter;
        pdf.settings.printerName = QStringLiteral("PDF 文件");
        SavedJob sized = noPrinter;
        sized.settings.toImageFiles = 1;
        sized.settings.fitMode = 5;
        sized.settings.photoWidth = 250;
        sized.settings.photoHeight = 350;
        sized.settings.rows = sized.settings.columns = 7;
        const QMap<QString, QString> paths{{"J", dir.filePath("j.qmjob")}, {"N", dir.filePath("n.qmjob")},
                                           {"D", dir.filePath("d.qmjob")}, {"B", dir.filePath("b.qmjob")},
                                           {"S", dir.filePath("s.qmjob")}};
        QCOMPARE(sized.save(paths["S"]), QString());
        QCOMPARE(files.save(paths["J"]), QString());
        QCOMPARE(noPrinter.save(paths["N"]), QString());
        QCOMPARE(pdf.save(paths["D"]), QString());
        QFile bad(paths["B"]);
        QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write("{\"format\": \"quillmere-job\", \"version\": \"1.0\"}") > 0);
        bad.close();
        for (QString &option : options)
            option = paths.value(option, option);
        outcome.replace(QStringLiteral("“N”"), QStringLiteral("“%1”").arg(paths["N"]));
        outcome.replace(QStringLiteral("“B”"), QStringLiteral("“%1”").arg(paths["B"]));

        const BatchParse parse = parseBatchOptions(args(options));
        if (parse.outcome != BatchParse::Run) {
            QVERIFY2(parse.message.startsWith(outcome), qPrintable(parse.message));
            QCOMPARE(parse.exitCode, outcome.startsWith(QStringLiteral("无法打开作业文件")) ? 1 : 2);
            return;
        }
        const BatchOptions &o = parse.options;
        const PrintSettings &s = o.settings;
        const QStringList outputs{"files", "pdf", "printer"};
        const QStringList formats{"", "bmp", "jpg", "gif", "tiff", "png"};
        QString summary = QStringLiteral("%1 %2x%3 %4 %5 %6 %7")
                              .arg(outputs.at(int(o.output))).arg(s.rows).arg(s.columns)
                              .arg(formats.value(s.imageFormat)).arg(s.fitMode).arg(o.header, o.roles.captionColumns);
        if (o.roles.groupByCategory)
            summary += QStringLiteral(" group");
        if (o.output != BatchOptions::Output::ImageFiles)
            summary += QLatin1Char(' ') + s.printerName;
        if (o.output == BatchOptions::Output::Printer)
            summary += QLatin1Char(' ') + QString::number(s.copies);
        if (s.exactPhotoSize())
            summary += QStringLiteral(" %1x%2").arg(s.photoWidth).arg(s.photoHeight);
        QCOMPARE(summary, outcome);
        if (options.contains(paths["S"]) || options.contains(QStringLiteral("--photo-size")))
            QCOMPARE(o.photoAreaGiven, !options.contains(QStringLiteral("--grid")) && !options.contains(QStringLiteral("--photo-size")));
        QCOMPARE(s.toImageFiles, o.output == BatchOptions::Output::ImageFiles ? 1 : 0);
        if (options.contains(paths["J"]) && !options.contains(QStringLiteral("--grid")))
            QCOMPARE(s.photoArea, files.settings.photoArea); // the job's card, not the default one
    }

    // Saving over an old job on a disk that cannot take the new one (full, or read-only) keeps
    // the old job whole, says why in Chinese and fails; nothing else is left on the disk. A disk
    // of its own: a small tmpfs in a mount namespace of the test's (as root; skipped otherwise).
    void savingOnADiskThatCannotTakeIt_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("why");
        QTest::newRow("full") << "full" << "磁盘已满";
        QTest::newRow("read-only") << "read-only" << "磁盘是只读的";
    }
    void savingOnADiskThatCannotTakeIt()
    {
        QFETCH(QString, disk);
        QFETCH(QString, why);
        if (::geteuid() != 0)
            QSKIP("mounting a small disk needs root");
        Fixture fixture;
        const QString old = fixture.dir.filePath(QStringLiteral("旧作业.qmjob"));
        QCOMPARE(runBatch({fixture.list, QStringLiteral("--grid"), QStringLiteral("3x3"),
                           QStringLiteral("--save-job"), old}, QString()).exitCode, 0);
        const QString mountPoint = fixture.dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(mountPoint));
        // The old job on the small disk, the disk then filled to its last byte or made read-only;
        // the new job saved over the old, and what the disk holds afterwards told on stdout.
        const QString script = QStringLiteral(R"(
            mount -t tmpfs -o size=64k tmpfs "$1" || exit 90
            cp "$2" "$1/作业.qmjob"
            if [ "$4" = full ]; then head -c 1000000 /dev/zero > "$1/filler" 2>/dev/null
            else mount -o remount,ro "$1" || exit 90; fi
            "$5" "$3" --save-job "$1/作业"
            code=$?
            cmp -s "$2" "$1/作业.qmjob" && echo "old job kept"
            ls -A "$1"
            exit $code)");
        QProcess process;
        process.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                                  QStringLiteral("private"), QStringLiteral("bash"),
                                                  QStringLiteral("-c"), script, QStringLiteral("bash"), mountPoint,
                                                  old, fixture.list, disk, QStringLiteral(QUILLMERE_BATCH)});
        QVERIFY(process.waitForFinished(60000));
        if (process.exitCode() == 90)
            QSKIP("no tmpfs could be mounted here");
        const QString err = QString::fromUtf8(process.readAllStandardError());
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("作业没有保存到")) && err.contains(why), qPrintable(err));
        QVERIFY2(!err.contains(QRegularExpression(QStringLiteral("[A-Za-z]{4,} [a-z]{4,}"))), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("已保存")), qPrintable(err));
        const QStringList left = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(left.value(0), QStringLiteral("old job kept"));
        QVERIFY2(!out.contains(QStringLiteral(".quillmere")), qPrintable(out));
    }

    // A job saved from a list and options, its folder of photos moved elsewhere, run from there
    // with --job (and options beside it): the very pages of the same list and options by hand.
    // (Beside a job, options that change the cell keep the job's card, as the settings window
    // keeps its template; by hand the default card would follow the new cell.)
    void jobRunsAsSaved_data()
    {
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QStringList>("beside");
        QTest::newRow("every option, PNG by class")
            << QStringList{"--format", "png", "--group", "--grid", "3x3", "--fit", "5", "--header", "&f 第&p页/共&a页",
                           "--footer", "页脚", "--landscape", "--body-font", "楷体,12,bold", "--caption", "4,3",
                           "--caption-align", "1", "--margins", "10,10,10,10", "--row-spacing", "30"}
            << QStringList();
        QTest::newRow("default card, options beside")
            << QStringList{"--format", "bmp"} << QStringList{"--header", "&p", "--fit", "6", "--format", "png"};
        QTest::newRow("a card of our own")
            << QStringList{"--photo-area", "0.1,0,0.8,0.7", "--text-area", "0,0.7,1,0.3", "--format", "jpg", "--paper", "A5"}
            << QStringList();
    }
    void jobRunsAsSaved()
    {
        QFETCH(QStringList, saved);
        QFETCH(QStringList, beside);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("班级"));
        QStringList lines{QStringLiteral("序号\t图片名全称\t图片类别\t图片说明")};
        for (int i = 0; i < 12; ++i) {
            const QString picture = QStringLiteral("照片/学生%1.png").arg(i);
            QDir().mkpath(folder + QStringLiteral("/照片"));
            QImage image(300 + 20 * i, 400 - 10 * i, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 30, 200, 200));
            QVERIFY(image.save(folder + QLatin1Char('/') + picture));
            lines << QStringLiteral("%1\t%2\t%3\t学生%1").arg(i + 1).arg(picture, i < 5 ? QStringLiteral("一班") : QStringLiteral("二班"));
        }
        QFile list(folder + QStringLiteral("/名单.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(lines.join(QLatin1Char('\n')).toUtf8());
        list.close();

        const QString byHand = dir.filePath(QStringLiteral("手工"));
        Run run = runBatch(saved + beside + QStringList{QStringLiteral("名单.txt"), byHand}, byHand, folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        run = runBatch(QStringList{QStringLiteral("名单.txt"), QStringLiteral("--save-job"), QStringLiteral("作业")} + saved,
                       folder, folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.err, QStringLiteral("已保存作业：作业.qmjob（12 行）\n"));
        QFile job(folder + QStringLiteral("/作业.qmjob"));
        QVERIFY(job.open(QIODevice::ReadOnly));
        QVERIFY(job.readAll().contains("[\"1\",\"照片/学生0.png\",\"一班\",\"学生1\"]"));

        const QString moved = dir.filePath(QStringLiteral("另一台电脑/班级"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("另一台电脑"))));
        QVERIFY(QDir().rename(folder, moved));
        const QString fromJob = dir.filePath(QStringLiteral("作业输出"));
        run = runBatch(QStringList{QStringLiteral("--job"), moved + QStringLiteral("/作业.qmjob")} + beside + QStringList{fromJob},
                       fromJob, dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("缺少图片 0 张，无法读取的图片 0 张")), qPrintable(run.err));
        const QStringList pages = TestFiles::pageHashes(byHand);
        QVERIFY(!pages.isEmpty());
        QCOMPARE(TestFiles::pageHashes(fromJob), pages);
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
        Run run = runBatch(roles + QStringList{QStringLiteral("--location"), QStringLiteral("4"), list.fileName(), fromFiles}, fromFiles);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList pages = TestFiles::pageHashes(fromFiles);
        QCOMPARE(pages.size(), 2);

        // The photos' column is named, with the option that prints them.
        const QString fromWorkbook = dir.filePath(QStringLiteral("表格"));
        run = runBatch(QStringList{QStringLiteral("--print-table"), folder + QStringLiteral("/名单.xlsx")}, fromWorkbook);
        QVERIFY2(run.err.contains(QStringLiteral("照片 5 张在第 4 列“图片名全称”（用 --location 4 打印这些照片）")), qPrintable(run.err));
        run = runBatch(roles + QStringList{QStringLiteral("--location"), QStringLiteral("4"), folder + QStringLiteral("/名单.xlsx"), fromWorkbook},
                       fromWorkbook);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("缺少图片 0 张，无法读取的图片 0 张")), qPrintable(run.err));
        QCOMPARE(TestFiles::pageHashes(fromWorkbook), pages);

        // Saved as a job beside the workbook, moved with it, run there.
        run = runBatch(roles + QStringList{QStringLiteral("--location"), QStringLiteral("4"), QStringLiteral("名单.xlsx"),
                                           QStringLiteral("--save-job"), QStringLiteral("作业")}, folder, folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QFile job(folder + QStringLiteral("/作业.qmjob"));
        QVERIFY(job.open(QIODevice::ReadOnly));
        QVERIFY(job.readAll().contains("\"名单.xlsx/xl/media/image0.png\""));
        const QString moved = dir.filePath(QStringLiteral("另一处"));
        QVERIFY(QDir().rename(folder, moved));
        const QString fromJob = dir.filePath(QStringLiteral("作业输出"));
        run = runBatch({QStringLiteral("--quiet"), QStringLiteral("--job"), moved + QStringLiteral("/作业.qmjob"), fromJob}, fromJob);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(TestFiles::pageHashes(fromJob), pages);

        // Two sheets with cells: --sheet chooses, its absence names them.
        const QString book = dir.filePath(QStringLiteral("两个班.xlsx"));
        QVERIFY(WorkbookFiles::writeXlsx(book, {{QStringLiteral("一班"), {{"姓名"}, {"甲"}}, {}, {}},
                                                {QStringLiteral("二班"), {{"姓名"}, {"乙"}}, {}, {}}}));
        run = runBatch({QStringLiteral("--print-table"), book}, dir.path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("1 一班、2 二班")) && run.err.contains(QStringLiteral("--sheet")), qPrintable(run.err));
        QProcess table;
        table.start(QStringLiteral(QUILLMERE_BATCH), {QStringLiteral("--print-table"), QStringLiteral("--sheet"), QStringLiteral("二班"), book});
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
        for (const char *option : {"--group", "--paper", "--landscape", "--margins", "--grid", "--fit",
                                   "--format", "--optimise", "--photo-area", "--body-font", "--job", "--save-job"})
            QVERIFY2(text.contains(QLatin1String(option)), option);
    }
};

QUILLMERE_TEST(BatchTest)
#include "BatchTest.moc"
