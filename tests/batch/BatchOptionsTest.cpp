/*
 * Checks how a command line turns into settings or a refusal by calling parseBatchOptions in the
 * process, with nothing printed and no list opened. Each data function supplies rows of options
 * and one expected text, and the test of the same name parses the row and compares either a
 * summary built from the parsed settings or the start of the message. The job tests first save
 * small job files in a temporary folder, because the parser reads the job named by --job while it
 * parses. One further test walks the option table itself, so that an option added there with the
 * wrong number of settings shows up here.
 */
#include "batch/BatchOptions.h"

#include "batch/BatchOptionTable.h"
#include "common/TestRegistry.h"
#include "jobs/SavedJob.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Puts a program name in front, the place it has in a process's own argument list, so the rows
// hold just what a user would type after it.
QStringList args(const QStringList &options)
{
    return QStringList{QStringLiteral("quillmere-batch")} + options;
}

} // namespace

// The command line read in the process, as the batch command reads it: what each option sets,
// the values and ranges refused and the options that cannot go together, also beside a job file.
class BatchOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void options_data()
    {
        // Qt Test runs this before options() and calls that once for each row; the column names
        // and types must match its QFETCH lines.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("accepted");
        // Read in two ways: for an accepted row it is the start of the summary options() builds
        // (paper, rows x columns, format, optimisation), for a refused one the start of the
        // message. A bare "A4" therefore checks the paper and leaves the rest of the summary open.
        QTest::addColumn<QString>("check"); // "field=value" of the settings, or the message's start
        QTest::newRow("defaults") << QStringList{"l.txt", "out"} << true << "A4 5x5 jpg 3";
        // Margins are given in millimetres and kept in tenths: 10 becomes 100, and 10.55, which is
        // 105.5 tenths, is expected as 105. The paper is still expected as 2970 x 4200, so
        // --landscape does not swap the stored sides.
        QTest::newRow("everything")
            << QStringList{"--paper",    "A3", "--landscape", "--grid",         "3x4",   "--format", "png",
                           "--optimise", "0",  "--margins",   "10,10,10,10.55", "l.txt", "out"}
            << true << "A3 3x4 png 0";
        // A size that is no named paper shows in the summary as its stored tenths of a millimetre:
        // 100 x 150 mm gives 1000x1500.
        QTest::newRow("paper by size") << QStringList{"--paper", "100x150", "l", "o"} << true << "1000x1500";
        QTest::newRow("one argument") << QStringList{"l.txt"} << false << "需要两个参数";
        QTest::newRow("unknown option")
            << QStringList{"--colour", "l", "o"} << false << "未知的选项：--colour（";
        QTest::newRow("fit out of range") << QStringList{"--fit", "7", "l", "o"} << false << "选项 --fit";
        QTest::newRow("crop to fill") << QStringList{"--fit", "5", "l", "o"} << true << "A4";
        QTest::newRow("turn to fit") << QStringList{"--fit", "6", "l", "o"} << true << "A4";
        QTest::newRow("grid of no rows")
            << QStringList{"--grid", "0x3", "l", "o"} << true << "A4 0x3"; // 5 × 5, as in the window
        // A negative count is not refused but stored as 0, the same as the row above.
        QTest::newRow("grid of fewer than no rows")
            << QStringList{"--grid", "-1x3", "l", "o"} << true << "A4 0x3";
        // Rows come first and columns second, so the 1001 here is the column count, and the
        // message names that setting.
        QTest::newRow("grid beyond") << QStringList{"--grid", "3x1001", "l", "o"} << false
                                     << "选项 --grid 的值“3x1001”不对：“每页列数”最多是 1000。";
        QTest::newRow("unknown paper") << QStringList{"--paper", "A9", "l", "o"} << false << "选项 --paper";
        QTest::newRow("bad format") << QStringList{"--format", "webp", "l", "o"} << false << "选项 --format";
        QTest::newRow("bad font flag")
            << QStringList{"--body-font", "楷体,12,shadow", "l", "o"} << false << "选项 --body-font";
        // An area of zero width is accepted; what is refused in the next row is a number outside
        // the range.
        QTest::newRow("photo area of no width")
            << QStringList{"--photo-area", "0,0,0,1", "l", "o"} << true << "A4";
        QTest::newRow("photo area far off")
            << QStringList{"--photo-area", "0,0,1,12000.5", "l", "o"} << false
            << "选项 --photo-area 的值“0,0,1,12000.5”不对：“照片区”应在 -12000 到 12000 之间";
        // --folder takes the place of the list, which leaves the output folder as the one plain
        // argument.
        QTest::newRow("folder instead of a list") << QStringList{"--folder", "d", "out"} << true << "A4";
        QTest::newRow("folder to the table")
            << QStringList{"--folder", "d", "--subfolders", "--print-table"} << true << "A4";
        QTest::newRow("list to the table") << QStringList{"--print-table", "l.txt"} << true << "A4";
        QTest::newRow("folder and a list")
            << QStringList{"--folder", "d", "l.txt", "out"} << false << "需要一个参数";
        QTest::newRow("subfolders without a folder")
            << QStringList{"--subfolders", "l", "o"} << false << "--subfolders";
        QTest::newRow("caption column not a number")
            << QStringList{"--caption", "4,x", "l", "o"} << false << "选项 --caption";
        QTest::newRow("pdf") << QStringList{"--format", "pdf", "l", "o"} << true << "A4";
        // A printer needs no output folder, so the list stands alone. The 3 is also what options()
        // expects of each accepted row with --copies.
        QTest::newRow("printer without a folder")
            << QStringList{"--printer", "P", "--copies", "3", "l"} << true << "A4";
        QTest::newRow("printer and a folder")
            << QStringList{"--printer", "P", "l", "o"} << false << "需要一个参数";
        QTest::newRow("printer as pdf") << QStringList{"--printer", "P", "--format", "pdf", "l"} << false
                                        << "--printer 不能与 --format 一起用：";
        QTest::newRow("printer and png") << QStringList{"--format", "png", "--printer", "PDF", "l"} << false
                                         << "--printer 不能与 --format 一起用：";
        QTest::newRow("copies without a printer")
            << QStringList{"--copies", "2", "l", "o"} << false << "--copies 只能与 --printer 一起用";
        QTest::newRow("check on a printer")
            << QStringList{"--check", "--printer", "P", "l"} << false << "--check 不能与 --printer 一起用：";
        QTest::newRow("the table and a format") << QStringList{"--print-table", "--format", "png", "l"}
                                                << false << "--print-table 不能与 --format 一起用：";
        QTest::newRow("the table and the check") << QStringList{"--print-table", "--check", "l"} << false
                                                 << "--print-table 不能与 --check 一起用：";
        QTest::newRow("printers and the check") << QStringList{"--list-printers", "--check"} << false
                                                << "--list-printers 不能与 --check 一起用：";
        QTest::newRow("list the printers") << QStringList{"--list-printers"} << true << "A4";
        QTest::newRow("check the list") << QStringList{"--check", "l.txt"} << true << "A4";
        QTest::newRow("check needs no folder")
            << QStringList{"--check", "l.txt", "out"} << false << "需要一个参数";
        QTest::newRow("list the printers and more")
            << QStringList{"--list-printers", "l"} << false << "用 --list-printers";
    }

    // Every number an option takes has the range the settings window and job files give it:
    // margins and distances go negative, spacings too; beyond the range the setting and its range
    // are named as the window names them.
    void oneSetOfRanges_data()
    {
        // Unlike options(), these rows leave out the list and the output folder; oneSetOfRanges()
        // adds them.
        QTest::addColumn<QStringList>("options");
        // The equals sign decides which it is, so an expected message must not contain one and an
        // expected field must.
        QTest::addColumn<QString>("outcome"); // "field=value", or the message
        // -1200 mm is the lowest margin allowed and is stored as -12000 tenths; together with the
        // 1200 at the end it shows that both limits belong to the range.
        QTest::newRow("negative margins")
            << QStringList{"--margins", "-1200,0,-0.5,1200"} << "marginTop=-12000";
        // The four margins are top, bottom, left and right, so the third value is the left one:
        // -0.5 mm is stored as -5.
        QTest::newRow("a negative margin keeps its tenth")
            << QStringList{"--margins", "0,0,-0.5,0"} << "marginLeft=-5";
        QTest::newRow("a margin beyond")
            << QStringList{"--margins", "0,-1200.1,0,0"}
            << "选项 --margins 的值“0,-1200.1,0,0”不对：“下边距”应在 -1200 到 1200 毫米之间。";
        QTest::newRow("a negative header distance")
            << QStringList{"--header-distance", "-3"} << "headerOffset=-30";
        // Spacings are typed in tenths of a millimetre already, so the number is stored as it
        // stands, while the header distance above is multiplied by ten.
        QTest::newRow("a negative spacing")
            << QStringList{"--row-spacing", "-100000"} << "rowSpacing=-100000";
        QTest::newRow("a spacing beyond")
            << QStringList{"--column-spacing", "-100001"}
            << "选项 --column-spacing 的值“-100001”不对：“图片列间距”应在 -100000 到 100000（0.1毫米）之间。";
        QTest::newRow("a paper side beyond")
            << QStringList{"--paper", "1200.1x297"}
            << "选项 --paper 的值“1200.1x297”不对：“纸张宽度”应在 0 到 1200 毫米之间。";
        QTest::newRow("copies beyond") << QStringList{"--printer", "P", "--copies", "1000"}
                                       << "选项 --copies 的值“1000”不对：“打印份数”最多是 999。";
        QTest::newRow("a size reduction beyond")
            << QStringList{"--optimise", "6"} << "选项 --optimise 的值“6”不对：“图片优化”应在 0 到 5 之间。";
        QTest::newRow("a font too large")
            << QStringList{"--body-font", "楷体,513"}
            << "选项 --body-font 的值“楷体,513”不对：“正文字体”的字号应在 1 到 512 磅之间。";
        QTest::newRow("location column 0")
            << QStringList{"--location", "0"}
            << "选项 --location 的值“0”不对：“图片位置列”应是 1 到 10000 之间的列号。";
        // A hundred times "4," and a last "4" make 101 columns, one too many. The message quotes
        // the first 40 characters of the value, which is twenty times "4,", and then an ellipsis.
        QTest::newRow("101 caption columns")
            << QStringList{"--caption", QStringLiteral("4,").repeated(100) + "4"}
            << "选项 --caption 的值“" + QStringLiteral("4,").repeated(20)
                + "…”不对：“图片说明列”应是 0 到 10000 之间的列号，用逗号分隔，最多 100 个。"; // a long value cut short
        // Each of these characters takes two UTF-16 units. With the "x", nineteen of them make 39
        // units and a twentieth would end at 41, so a cut at 40 units has to drop it whole.
        QTest::newRow("a long value of the wrong form")
            << QStringList{"--grid", "x" + QStringLiteral("𰀁").repeated(100)}
            << "选项 --grid 的值“x" + QStringLiteral("𰀁").repeated(19)
                + "…”不对："; // never half a character
        // Ninety-nine times "4," and a "0" make exactly the 100 allowed, and show that 0 is
        // accepted as a caption column although --location refuses it.
        QTest::newRow("100 caption columns")
            << QStringList{"--caption", QStringLiteral("4,").repeated(99) + "0"} << "caption=100";
        QTest::newRow("waiting by default") << QStringList{"--printer", "P"} << "wait=600";
        // 86400 seconds is one day, the longest wait accepted; the next row goes one second
        // beyond.
        QTest::newRow("waiting for a queue")
            << QStringList{"--printer", "P", "--wait", "86400"} << "wait=86400";
        QTest::newRow("waiting a day and more")
            << QStringList{"--printer", "P", "--wait", "86401"}
            << "选项 --wait 的值“86401”不对：“等待打印队列的时间”应在 1 到 86400 秒之间。";
        QTest::newRow("not waiting") << QStringList{"--printer", "P", "--wait", "0"}
                                     << "选项 --wait 的值“0”不对：";
        QTest::newRow("waiting for no printer")
            << QStringList{"--wait", "30"} << "--wait 只能与 --printer 一起用";
        // A printer is named here too, so that the refusal comes from --save-job and not from the
        // rule that --wait needs --printer.
        QTest::newRow("waiting in a saved job")
            << QStringList{"--printer", "P", "--wait", "30", "--save-job", "x"}
            << "--save-job 不能与 --wait 一起用：";
        QTest::newRow("a photo size by name") << QStringList{"--photo-size", "大一寸"} << "photoWidth=330";
        // Both sides may have a decimal: 50.3 mm is stored as 503 tenths.
        QTest::newRow("a photo size to 0.1 mm")
            << QStringList{"--photo-size", "40.5x50.3"} << "photoHeight=503";
        // A photo side of 0 is refused as a wrong value, unlike the photo area of no width in
        // options_data(), which is accepted.
        QTest::newRow("a photo size of no width")
            << QStringList{"--photo-size", "0x35"} << "选项 --photo-size 的值“0x35”不对：";
        QTest::newRow("a photo wider than paper")
            << QStringList{"--photo-size", "1200.1x35"}
            << "选项 --photo-size 的值“1200.1x35”不对：“照片宽度”应在 0 到 1200 毫米之间。";
        QTest::newRow("a size of no name")
            << QStringList{"--photo-size", "七寸"} << "选项 --photo-size 的值“七寸”不对：";
        QTest::newRow("a photo size and a grid")
            << QStringList{"--photo-size", "一寸", "--grid", "3x3"} << "--photo-size 不能与 --grid 一起用：";
        // The text area is part of the card's layout, and a fixed photo size excludes it just as
        // it excludes rows and columns.
        QTest::newRow("a photo size and a card")
            << QStringList{"--photo-size", "一寸", "--text-area", "0,0.9,1,0.1"}
            << "--photo-size 不能与 --text-area 一起用：";
        QTest::newRow("cut marks") << QStringList{"--cut-marks"} << "cutMarks=1";
        QTest::newRow("99 of each") << QStringList{"--copies-each", "99"} << "copiesEach=99";
        QTest::newRow("100 of each") << QStringList{"--copies-each", "100"}
                                     << "选项 --copies-each 的值“100”不对：“每张打印份数”最多是 99。";
    }
    // Parses each row and compares one stored field or the start of the message, so that a row
    // tests a single range.
    void oneSetOfRanges()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, outcome);
        const bool printing = options.contains(QStringLiteral("--printer"));
        const bool saving = options.contains(QStringLiteral("--save-job"));
        // With --printer or --save-job the command takes just the list; otherwise it takes the
        // list and an output folder. A wrong count here would bring the message about arguments
        // instead of the one the row expects.
        const BatchParse parse = parseBatchOptions(
            args(options + (printing || saving ? QStringList{"l"} : QStringList{"l", "o"})));
        if (!outcome.contains(QLatin1Char('='))) {
            QCOMPARE(parse.outcome, BatchParse::Error);
            // Just the start is compared, since some rows give only the part that names the option
            // and the value.
            QVERIFY2(parse.message.startsWith(outcome), qPrintable(parse.message));
            return;
        }
        QVERIFY2(parse.outcome == BatchParse::Run, qPrintable(parse.message));
        const PrintSettings &s = parse.options.settings;
        // The names on the left are those the rows use before the equals sign. The caption columns
        // are kept as text, so they are counted as commas plus one: 99 commas make 100 columns.
        const QMap<QString, int> fields{{"marginTop", s.marginTop},
                                        {"marginLeft", s.marginLeft},
                                        {"headerOffset", s.headerOffset},
                                        {"rowSpacing", s.rowSpacing},
                                        {"caption",
                                         int(parse.options.roles.captionColumns.count(QLatin1Char(','))) + 1},
                                        {"wait", parse.options.waitSeconds},
                                        {"photoWidth", s.photoWidth},
                                        {"photoHeight", s.photoHeight},
                                        {"cutMarks", s.cutMarks},
                                        {"copiesEach", s.copiesEach}};
        const QStringList field = outcome.split(QLatin1Char('='));
        // QMap::value gives 0 for a key it does not hold, so without this check a misspelt name
        // with an expected 0 would pass.
        QVERIFY(fields.contains(field.at(0)));
        QCOMPARE(fields.value(field.at(0)), field.at(1).toInt());
    }

    // Builds one line of text from the parsed settings for the rows of options_data(), then checks
    // what that line leaves out: the kind of output, copies and margins.
    void options()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, accepted);
        QFETCH(QString, check);
        const BatchParse parse = parseBatchOptions(args(options));
        QCOMPARE(parse.outcome == BatchParse::Run, accepted);
        if (!accepted) {
            // Every text starts with the empty string, so a row without an expected message would
            // pass whatever the parser said.
            QVERIFY(!check.isEmpty());
            QVERIFY2(parse.message.startsWith(check), qPrintable(parse.message));
            return;
        }
        const PrintSettings &s = parse.options.settings;
        // The position in the list is the number stored in imageFormat: jpg is 2 and png is 5.
        // value() gives an empty text for a number outside the list, which then fails the
        // comparison instead of crashing.
        const QStringList formats{"", "bmp", "jpg", "gif", "tiff", "png"};
        // Sides are in tenths of a millimetre, so A4 is 2100 by 2970 and A3 is 2970 by 4200; other
        // sizes are written out as numbers.
        const QString paper = s.paperWidth == 2100 && s.paperHeight == 2970 ? QStringLiteral("A4")
            : s.paperWidth == 2970 && s.paperHeight == 4200
            ? QStringLiteral("A3")
            : QStringLiteral("%1x%2").arg(s.paperWidth).arg(s.paperHeight);
        const QString summary = QStringLiteral("%1 %2x%3 %4 %5")
                                    .arg(paper)
                                    .arg(s.rows)
                                    .arg(s.columns)
                                    .arg(formats.value(s.imageFormat))
                                    .arg(s.optimisation);
        QVERIFY(!check.isEmpty());
        QVERIFY2(summary.startsWith(check), qPrintable(summary));
        const auto output = parse.options.output;
        // The expected output is worked out from the row's own options, so rows need no extra
        // column for it. The match is on a whole argument: "pdf" must stand alone, as it does
        // after --format.
        QCOMPARE(output == BatchOptions::Output::Printer, options.contains(QStringLiteral("--printer")));
        QCOMPARE(output == BatchOptions::Output::Pdf, options.contains(QStringLiteral("pdf")));
        QCOMPARE(parse.options.listPrinters, options.contains(QStringLiteral("--list-printers")));
        // toImageFiles has to agree with the chosen output, 1 for image files and 0 for a printer
        // or PDF. When only the printers are listed nothing is output, and the field is not
        // checked.
        if (!parse.options.listPrinters)
            QCOMPARE(s.toImageFiles, output == BatchOptions::Output::ImageFiles ? 1 : 0);
        if (options.contains(QStringLiteral("--copies")))
            QCOMPARE(s.copies, 3);
        // The values belong to the "everything" row; another accepted row with --margins would
        // have to use the same ones or be given its own check.
        if (options.contains(QStringLiteral("--margins")))
            QCOMPARE(QList<int>({s.marginTop, s.marginBottom, s.marginLeft, s.marginRight}),
                     QList<int>({100, 100, 100, 105}));
    }

    // Every option that takes a value has a name for it, every one read into settings names as
    // many as its value has parts, and every help is filled in; no two options share a name.
    void everyOptionNamesWhatItSets()
    {
        // Gathers the names met so far, so that the second use of a name fails and the message
        // says which.
        QSet<QString> names;
        for (const BatchOption &option : batchOptions()) {
            const QString name = QLatin1String(option.name);
            QVERIFY2(!names.contains(name), option.name);
            names.insert(name);
            // Holds in both directions: a switch must have no value name, and each other kind of
            // option must have one.
            QCOMPARE(option.valueName != nullptr, option.reading != Reading::Switch);
            const size_t settings = option.settings.size();
            // The reading fixes how many parts a value is split into, and the table must list one
            // setting for each part. "3x4" has two parts and needs two settings.
            switch (option.reading) {
            case Reading::Switch:
            case Reading::Text:
                QVERIFY2(settings == 0, option.name); // the parse flow's
                break;
            case Reading::Paper:
            case Reading::Grid:
            case Reading::PhotoSize:
                QVERIFY2(settings == 2, option.name); // width and height, rows and columns
                break;
            case Reading::Millimetres:
                QVERIFY2(settings > 0, option.name); // one length to a setting
                break;
            // Any reading not named above, a new one included, is held to exactly one setting; one
            // with more parts needs a case of its own.
            default:
                QVERIFY2(settings == 1, option.name);
            }
            // A brace left in the text means that a placeholder in the help was not replaced.
            QVERIFY2(!helpText(option).contains(QLatin1Char('{')), option.name);
        }
    }

    // A job file as the base of the options: "J" prints to image files, "N" names no printer,
    // "D" writes PDF files, "B" is no job at all. Options beside it replace what it holds.
    void jobOptions_data()
    {
        // The single letters J, N, D, B and S stand for job files and are exchanged for real paths
        // in jobOptions(), as the folder is not known yet when the rows are made. No other
        // argument in a row may be one of these letters alone.
        QTest::addColumn<QStringList>("options");
        // The summary runs: output, rows x columns, format, fit, header, caption columns, then
        // "group", printer name, copies and photo size where they apply.
        QTest::addColumn<QString>("outcome"); // the settings' summary, or the message's start
        // No list is given beside the job, so the output folder is the one plain argument left.
        QTest::newRow("as saved") << QStringList{"--job", "J", "out"} << "files 4x4 png 5 H 4,3 group";
        QTest::newRow("options beside")
            << QStringList{"--job",    "J",   "--grid",    "2x3", "--header", "新",
                           "--format", "jpg", "--caption", "4",   "out"}
            << "files 2x3 jpg 5 新 4 group";
        QTest::newRow("to a printer instead") << QStringList{"--job", "J", "--printer", "P", "--copies", "2"}
                                              << "printer 4x4 png 5 H 4,3 group P 2";
        // The job's printer name is what makes this PDF output. The two spaces before the 4 are
        // the place of an empty header, here and in the rows below.
        QTest::newRow("to PDF") << QStringList{"--job", "D", "out"} << "pdf 5x5 jpg 0  4 PDF 文件";
        QTest::newRow("no printer named") << QStringList{"--job", "N"} << "作业“N”没有指定打印机";
        QTest::newRow("a printer named beside")
            << QStringList{"--job", "N", "--printer", "P"} << "printer 5x5 jpg 0  4 P 1";
        // An image format beside a job that prints turns it to image files, so a folder is needed
        // and the missing printer no longer matters.
        QTest::newRow("files instead")
            << QStringList{"--job", "N", "--format", "png", "out"} << "files 5x5 png 0  4";
        QTest::newRow("no folder for the files") << QStringList{"--job", "J"} << "需要一个参数：输出文件夹";
        QTest::newRow("a list beside") << QStringList{"--job", "J", "l.txt", "out"} << "需要一个参数";
        QTest::newRow("a folder search beside")
            << QStringList{"--job", "J", "--folder", "d", "out"} << "--job 不能与 --folder";
        QTest::newRow("not a job") << QStringList{"--job", "B", "out"} << "无法打开作业文件“B”";
        // Saving a job needs neither a list nor an output folder here, since the rows come from
        // the job given.
        QTest::newRow("saved again") << QStringList{"--job", "J", "--grid", "1x1", "--save-job", "x"}
                                     << "files 1x1 png 5 H 4,3 group";
        QTest::newRow("saving a list") << QStringList{"l.txt", "--save-job", "x"} << "files 5x5 jpg 0  4";
        QTest::newRow("saving needs no folder")
            << QStringList{"l.txt", "--save-job", "x", "out"} << "需要一个参数：清单文件";
        QTest::newRow("saving and checking")
            << QStringList{"--check", "--save-job", "x", "l.txt"} << "--save-job 不能与 --check 一起用：";
        QTest::newRow("copies for files")
            << QStringList{"--job", "J", "--copies", "2", "out"} << "--copies 只能与 --printer 一起用";
        QTest::newRow("copies for a printing job")
            << QStringList{"--job", "N", "--printer", "P", "--copies", "2"} << "printer 5x5 jpg 0  4 P 2";
        // A job of a photo size keeps its card; rows and columns beside it go back to a grid and
        // the card laid out for it, as does another size (for that size).
        QTest::newRow("a job of a photo size")
            << QStringList{"--job", "S", "out"} << "files 7x7 jpg 5  4 250x350";
        QTest::newRow("rows and columns beside it")
            << QStringList{"--job", "S", "--grid", "3x3", "out"} << "files 3x3 jpg 5  4";
        // The parsed rows and columns are still the job's 4x4 beside the new size; the size shows
        // up at the end as 350x490, in tenths of a millimetre.
        QTest::newRow("a photo size beside a job") << QStringList{"--job", "J", "--photo-size", "二寸", "out"}
                                                   << "files 4x4 png 5 H 4,3 group 350x490";
    }
    // Writes the five job files afresh for each row, parses the row's options with one of them as
    // the base, and compares the outcome in one line of text.
    void jobOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, outcome);
        QTemporaryDir dir;
        SavedJob files;
        files.settings = PrintSettings::windowDefaults();
        // The values in this job differ from the defaults seen in the other rows (4x4 against 5x5,
        // png against jpg, fit 5 against 0), so the summary shows whether a setting came from the
        // job or was lost.
        files.settings.rows = files.settings.columns = 4;
        files.settings.toImageFiles = 1;
        files.settings.imageFormat = 5;
        files.settings.fitMode = 5;
        files.settings.photoArea = {0, 0, 1, 0.5f};
        // In order these include the caption columns "4,3" as the third value and grouping by
        // class as the last, the two that the summary shows.
        files.roles = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4,3"), true};
        files.header = QStringLiteral("H");
        SavedJob noPrinter;
        noPrinter.settings = PrintSettings::windowDefaults();
        // A copy of the job without a printer, so the printer name is the only difference between
        // the two.
        SavedJob pdf = noPrinter;
        pdf.settings.printerName = QStringLiteral("PDF 文件");
        SavedJob sized = noPrinter;
        sized.settings.toImageFiles = 1;
        sized.settings.fitMode = 5;
        sized.settings.photoWidth = 250;
        sized.settings.photoHeight = 350;
        sized.settings.rows = sized.settings.columns = 7;
        const QMap<QString, QString> paths{{"J", dir.filePath("j.qmjob")},
                                           {"N", dir.filePath("n.qmjob")},
                                           {"D", dir.filePath("d.qmjob")},
                                           {"B", dir.filePath("b.qmjob")},
                                           {"S", dir.filePath("s.qmjob")}};
        // save() gives back the error text, so an empty string means the file was written.
        QCOMPARE(sized.save(paths["S"]), QString());
        QCOMPARE(files.save(paths["J"]), QString());
        QCOMPARE(noPrinter.save(paths["N"]), QString());
        QCOMPARE(pdf.save(paths["D"]), QString());
        // Well-formed JSON with a format and a version but none of a job's contents, so the
        // refusal comes from reading it as a job and not from a missing file or broken JSON.
        QFile bad(paths["B"]);
        QVERIFY(bad.open(QIODevice::WriteOnly)
                && bad.write("{\"format\": \"quillmere-job\", \"version\": \"1.0\"}") > 0);
        bad.close();
        // Exchanges an argument that is exactly one of the letters for its path and leaves the
        // others alone: "J" becomes the path of j.qmjob, while "--job" stays.
        for (QString &option : options)
            option = paths.value(option, option);
        // Messages quote the path as it was given, which is the temporary one, so the expected
        // text has to carry it too.
        outcome.replace(QStringLiteral("“N”"), QStringLiteral("“%1”").arg(paths["N"]));
        outcome.replace(QStringLiteral("“B”"), QStringLiteral("“%1”").arg(paths["B"]));

        const BatchParse parse = parseBatchOptions(args(options));
        if (parse.outcome != BatchParse::Run) {
            QVERIFY2(parse.message.startsWith(outcome), qPrintable(parse.message));
            // A job file that cannot be opened ends with exit code 1, a mistake in the command
            // line itself with 2.
            QCOMPARE(parse.exitCode, outcome.startsWith(QStringLiteral("无法打开作业文件")) ? 1 : 2);
            return;
        }
        const BatchOptions &o = parse.options;
        const PrintSettings &s = o.settings;
        // Indexed by the number of the output kind, so the order must follow the enum: image
        // files, PDF, printer.
        const QStringList outputs{"files", "pdf", "printer"};
        const QStringList formats{"", "bmp", "jpg", "gif", "tiff", "png"};
        // Header and caption columns go into the last arg() together, which fills both places in
        // one pass, so a percent sign and digit in a header would not be taken for a place to
        // fill.
        QString summary = QStringLiteral("%1 %2x%3 %4 %5 %6 %7")
                              .arg(outputs.at(int(o.output)))
                              .arg(s.rows)
                              .arg(s.columns)
                              .arg(formats.value(s.imageFormat))
                              .arg(s.fitMode)
                              .arg(o.header, o.roles.captionColumns);
        if (o.roles.groupByCategory)
            summary += QStringLiteral(" group");
        if (o.output != BatchOptions::Output::ImageFiles)
            summary += QLatin1Char(' ') + s.printerName;
        if (o.output == BatchOptions::Output::Printer)
            summary += QLatin1Char(' ') + QString::number(s.copies);
        if (s.exactPhotoSize())
            summary += QStringLiteral(" %1x%2").arg(s.photoWidth).arg(s.photoHeight);
        QCOMPARE(summary, outcome);
        // By now the letters are paths, so the search is for the path. photoAreaGiven is expected
        // to be true only when the sized job is used as it was saved; a new grid or photo size
        // beside a job makes it false, as the card is then laid out anew.
        if (options.contains(paths["S"]) || options.contains(QStringLiteral("--photo-size")))
            QCOMPARE(o.photoAreaGiven,
                     !options.contains(QStringLiteral("--grid"))
                         && !options.contains(QStringLiteral("--photo-size")));
        QCOMPARE(s.toImageFiles, o.output == BatchOptions::Output::ImageFiles ? 1 : 0);
        // The job's photo area covers the upper half of the card. An explicit --grid is left out
        // here because the card then follows the new grid.
        if (options.contains(paths["J"]) && !options.contains(QStringLiteral("--grid")))
            QCOMPARE(s.photoArea, files.settings.photoArea); // the job's card, not the default one
    }
};

// The class is declared in a source file and uses Q_OBJECT, so the moc output has to be included
// below it; without that its slots and meta-object would be undefined at link time.
QUILLMERE_TEST(BatchOptionsTest)
#include "BatchOptionsTest.moc"
