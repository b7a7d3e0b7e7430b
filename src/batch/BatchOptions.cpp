#include "batch/BatchOptions.h"

#include "batch/BatchOptionTable.h"
#include "batch/BatchOptionValues.h"
#include "output/print/PrinterRun.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <vector>

namespace {

// Options that cannot go together: each of `these` with each of `those`, or, where `those` is
// empty, any two of `these`; "{first}" in the reason stands for the one of `these`. Refused with
// both named before anything is read, the first pair given in this order told. Each of the things
// the command can do instead of drawing pages excludes the others, and those that draw nothing
// take no option of where pages go.
struct Exclusion {
    std::vector<const char *> these;
    std::vector<const char *> those;
    const char16_t *why;
};

const std::vector<Exclusion> &exclusions()
{
    static const std::vector<Exclusion> table{
        {{"printer"}, {"format"}, u"送打印机时不写文件，--format 只用于写文件"},
        {{"job"}, {"folder"}, u"作业里已有清单"},
        {{"sheet"}, {"folder", "job"}, u"--sheet 只用于表格文件"},
        {{"save-job", "list-printers", "print-table", "check"}, {}, u"一次只能做其中一件事"},
        {{"list-printers", "print-table", "check"},
         {"printer", "format", "copies", "wait"},
         u"用 {first} 时不排版输出"},
        {{"save-job"}, {"wait"}, u"作业文件不保存等待的时间"},
        {{"photo-size"},
         {"grid", "photo-area", "text-area"},
         u"照片尺寸定了卡片的样子，每页的行数和列数也由它算出"},
    };
    return table;
}

QString optionName(const char *name)
{
    return QStringLiteral("--") + QLatin1String(name);
}

// Finds the first pair of options given that cannot go together and tells it with both names;
// empty when there is none.
QString excluded(const QCommandLineParser &parser)
{
    const auto given = [&](const char *name) { return parser.isSet(QLatin1String(name)); };
    const auto refusal = [](const char *first, const char *second, const char16_t *why) {
        return QStringLiteral("%1 不能与 %2 一起用：%3。")
            .arg(optionName(first), optionName(second),
                 QString::fromUtf16(why).replace(QLatin1String("{first}"), optionName(first)));
    };
    for (const Exclusion &e : exclusions()) {
        for (size_t i = 0; i < e.these.size(); ++i) {
            if (e.those.empty()) {
                for (size_t k = i + 1; k < e.these.size(); ++k)
                    if (given(e.these[i]) && given(e.these[k]))
                        return refusal(e.these[i], e.these[k], e.why);
            }
            for (const char *other : e.those)
                if (given(e.these[i]) && given(other))
                    return refusal(e.these[i], other, e.why);
        }
    }
    return QString();
}

} // namespace

BatchParse parseBatchOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(batchDescription());
    for (const BatchArgument &argument : batchArguments())
        parser.addPositionalArgument(QString::fromUtf16(argument.name), QString::fromUtf16(argument.help));
    for (const BatchOption &option : batchOptions())
        parser.addOption(commandLineOption(option));
    const auto isSet = [&](const char *name) { return parser.isSet(QLatin1String(name)); };
    const auto value = [&](const char *name) { return parser.value(QLatin1String(name)); };

    BatchParse result;
    if (!parser.parse(arguments)) {
        QStringList unknown = parser.unknownOptionNames();
        for (QString &name : unknown)
            name.prepend(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"));
        result.message = unknown.isEmpty()
            ? parser.errorText()
            : QStringLiteral("未知的选项：%1（--help 显示说明）。").arg(unknown.join(QStringLiteral("、")));
        return result;
    }
    if (isSet("help")) {
        result.outcome = BatchParse::Help;
        result.message = parser.helpText();
        return result;
    }
    if (isSet("version")) {
        result.outcome = BatchParse::Help;
        result.message = QCoreApplication::applicationName() + QLatin1Char(' ')
            + QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return result;
    }
    result.message = excluded(parser);
    if (!result.message.isEmpty())
        return result;
    // Options that only mean something beside another are refused when given without it.
    const auto needs = [&](const char *option, const char *other, const QString &besides) {
        result.message = QStringLiteral("%1 只能与 %2 一起用%3。")
                             .arg(optionName(option), optionName(other), besides);
        return result;
    };

    BatchOptions &o = result.options;
    PrintSettings &s = o.settings;
    o.searchFolder = value("folder");
    o.subfolders = isSet("subfolders");
    o.sheet = value("sheet");
    o.printTable = isSet("print-table");
    o.check = isSet("check");
    o.listPrinters = isSet("list-printers");
    o.saveJobFile = value("save-job");
    if (isSet("job")) {
        QString why;
        o.job = SavedJob::open(value("job"), &why);
        if (!o.job) {
            result.message = why;
            result.exitCode = 1;
            return result;
        }
        o.jobFile = value("job");
        s = o.job->settings;
        o.roles = o.job->roles;
        o.header = o.job->header;
        o.footer = o.job->footer;
        o.photoAreaGiven = o.textAreaGiven = true; // the job's card
        o.output = s.toImageFiles != 0            ? BatchOptions::Output::ImageFiles
            : s.printerName == PdfFilePrinterName ? BatchOptions::Output::Pdf
                                                  : BatchOptions::Output::Printer;
    }
    // Where the pages go decides which arguments are wanted; the format's value is checked with
    // the other values.
    if (isSet("printer")) {
        o.output = BatchOptions::Output::Printer;
        s.printerName = value("printer");
    } else if (isSet("format")) {
        o.output = value("format").compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0
            ? BatchOptions::Output::Pdf
            : BatchOptions::Output::ImageFiles;
    }
    QStringList positional = parser.positionalArguments();
    if (o.listPrinters) {
        if (!positional.isEmpty()) {
            result.message = QStringLiteral("用 --list-printers 时不需要其它参数。");
            return result;
        }
        result.outcome = BatchParse::Run;
        return result;
    }
    const bool wantsList = !isSet("folder") && !o.job;
    const bool wantsOutput = !o.printTable && !o.check && o.saveJobFile.isEmpty()
        && o.output != BatchOptions::Output::Printer;
    if (positional.size() != int(wantsList) + int(wantsOutput)) {
        result.message = wantsList && wantsOutput
            ? QStringLiteral("需要两个参数：清单文件和输出文件夹（--help 显示说明）。")
            : wantsList   ? QStringLiteral("需要一个参数：清单文件（--help 显示说明）。")
            : wantsOutput ? QStringLiteral("需要一个参数：输出文件夹（--help 显示说明）。")
            : o.job ? QStringLiteral("用 --job 时，与 --print-table、--check、--save-job 或 --printer 一起"
                                     "不需要其它参数（--help 显示说明）。")
                    : QStringLiteral("用 --folder 时，与 --print-table、--save-job 或 --printer 一起"
                                     "不需要其它参数（--help 显示说明）。");
        return result;
    }
    // A job saved before any printer was chosen prints nowhere until one is named.
    if (o.job && o.output == BatchOptions::Output::Printer && s.printerName.isEmpty() && !o.printTable
        && !o.check && o.saveJobFile.isEmpty()) {
        result.message = QStringLiteral("作业“%1”没有指定打印机：用 --printer 指定打印机，"
                                        "或用 --format 写成文件（--help 显示说明）。")
                             .arg(o.jobFile);
        return result;
    }
    if (o.subfolders && !isSet("folder"))
        return needs("subfolders", "folder", QString());
    for (const char *printing : {"copies", "wait"})
        if (isSet(printing) && o.output != BatchOptions::Output::Printer)
            return needs(printing, "printer", QStringLiteral("（或用送打印机的作业）"));
    if (wantsList)
        o.listFile = positional.takeFirst();
    if (wantsOutput)
        o.outputFolder = positional.takeFirst();
    if (isSet("group"))
        o.roles.groupByCategory = true;
    if (isSet("header"))
        o.header = value("header");
    if (isSet("footer"))
        o.footer = value("footer");
    o.quiet = isSet("quiet");
    if (isSet("landscape"))
        s.orientation = 1;
    if (isSet("cut-marks"))
        s.cutMarks = 1;
    // Rows and columns given beside a job of a photo size go back to rows and columns, the card
    // laid out for them.
    if (isSet("grid") && s.exactPhotoSize()) {
        s.photoWidth = s.photoHeight = 0;
        o.photoAreaGiven = o.textAreaGiven = false;
    }

    // The values are read, each into the settings it names (BatchOptionValues.h).
    result.message = readValues(parser, o);
    if (!result.message.isEmpty())
        return result;
    s.toImageFiles = o.output == BatchOptions::Output::ImageFiles ? 1 : 0;
    // PDF output is named as the desktop program's printer list names it, so that a saved job says
    // so too.
    if (o.output == BatchOptions::Output::Pdf)
        s.printerName = PdfFilePrinterName;
    result.outcome = BatchParse::Run;
    return result;
}
