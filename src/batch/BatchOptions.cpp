#include "BatchOptions.h"

#include "core/TypedNumber.h"
#include "output/ImageExport.h"
#include "output/PrinterRun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct Paper {
    const char *name;
    int width, height; // tenths of a millimetre, portrait
};

const Paper papers[] = {
    {"A3", 2970, 4200}, {"A4", 2100, 2970}, {"A5", 1480, 2100}, {"A6", 1050, 1480},
    {"B4", 2500, 3530}, {"B5", 1760, 2500}, {"Letter", 2159, 2794}, {"Legal", 2159, 3556},
};

// A whole number, all of the text; command-line values are not typed into boxes, so a typo is an
// error rather than a 0.
std::optional<int> wholeNumber(const QString &text, int minimum, int maximum)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

// Millimetres with at most one decimal place kept, as tenths, up to a bound.
std::optional<int> millimetres(const QString &text, int bound = SettingsBounds::Length)
{
    static const QRegularExpression number(QStringLiteral("^\\s*\\d+(\\.\\d*)?\\s*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const int tenths = TypedNumber::readTenths(text);
    if (tenths > bound)
        return std::nullopt;
    return tenths;
}

std::optional<QList<double>> fractions(const QString &text, int count)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        return std::nullopt;
    QList<double> values;
    for (const QString &part : parts) {
        bool ok = false;
        values.append(part.trimmed().toDouble(&ok));
        if (!ok)
            return std::nullopt;
    }
    return values;
}

std::optional<FontSpec> font(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2 || parts.at(0).trimmed().isEmpty())
        return std::nullopt;
    FontSpec face;
    face.name = parts.at(0).trimmed();
    const auto size = wholeNumber(parts.at(1), 1, SettingsBounds::FontSize);
    if (!size)
        return std::nullopt;
    face.size = *size;
    for (const QString &flag : parts.mid(2)) {
        const QString f = flag.trimmed().toLower();
        if (f == QLatin1String("bold"))
            face.bold = 1;
        else if (f == QLatin1String("italic"))
            face.italic = 1;
        else if (f == QLatin1String("underline"))
            face.underline = 1;
        else if (f == QLatin1String("strikeout"))
            face.strikeOut = 1;
        else
            return std::nullopt;
    }
    return face;
}

} // namespace

BatchParse parseBatchOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Quillmere 批量输出：按图片清单把图片排版成页，每页写成一个图片文件（300 dpi）。\n"
        "清单是表格文本（制表符或逗号分隔，第一行为列标题），与桌面程序“导入”的格式相同。\n"
        "未给出的设置取打印设置窗口的初始值：A4 纵向，页边距上 20 下 18 左 5 右 15 毫米，\n"
        "页眉 11、页脚 14 毫米，5 行 5 列，间距 10（0.1 毫米），宋体 9 磅，jpg 格式，优化级别 3。\n"
        "作业文件（.qmjob）保存一个完整的作业：清单、列的用途、页眉页脚、打印设置和卡片。\n"
        "用 --save-job 保存，用 --job 运行，桌面程序也能打开和保存。"));
    parser.addPositionalArgument(QStringLiteral("清单文件"), QStringLiteral("图片清单（表格文本）；用 --folder 或 --job 时不写。"));
    parser.addPositionalArgument(QStringLiteral("输出文件夹"), QStringLiteral("写入图片文件或 PDF 文件的文件夹（不存在则创建）；用 --print-table、--check、--save-job 或 --printer 时不写。"));
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("不读清单文件，而是搜索这个文件夹里的图片（jpg jpeg bmp gif），与桌面程序的“搜索”相同。"), QStringLiteral("文件夹"));
    const QCommandLineOption subfolders(QStringLiteral("subfolders"), QStringLiteral("与 --folder 一起用：也搜索所有子文件夹。"));
    const QCommandLineOption printTable(QStringLiteral("print-table"), QStringLiteral("不排版输出，而把图片清单以表格文本（制表符分隔）写到标准输出，可在电子表格中检查或编辑后再用。"));
    const QCommandLineOption check(QStringLiteral("check"), QStringLiteral("只检查清单中的图片能否完整打印，不排版输出：把不能完整打印的行（行号、图片路径、原因）写到标准错误；全都能打印时退出码为 0，否则为 3。不用 --check 时，这个清单也在开始前写出。"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本说明。"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("显示版本号。"));
    const QCommandLineOption location(QStringLiteral("location"), QStringLiteral("图片位置所在的列（从 1 数），默认 2。"), QStringLiteral("列"), QStringLiteral("2"));
    const QCommandLineOption category(QStringLiteral("category"), QStringLiteral("分类所在的列，默认 3。"), QStringLiteral("列"), QStringLiteral("3"));
    const QCommandLineOption caption(QStringLiteral("caption"), QStringLiteral("组成说明文字的列，用逗号分隔，可为空，默认 4。"), QStringLiteral("列,列"), QStringLiteral("4"));
    const QCommandLineOption group(QStringLiteral("group"), QStringLiteral("按分类列分作业：每段相同分类单独成页并单独编页码；否则每页一个作业。"));
    const QCommandLineOption paper(QStringLiteral("paper"), QStringLiteral("纸张：A3 A4 A5 A6 B4 B5 Letter Legal，或 宽x高（毫米，如 210x297）。"), QStringLiteral("纸张"), QStringLiteral("A4"));
    const QCommandLineOption landscape(QStringLiteral("landscape"), QStringLiteral("横向：页面横排，保存时顺时针转 90°。"));
    const QCommandLineOption margins(QStringLiteral("margins"), QStringLiteral("页边距 上,下,左,右（毫米），默认 20,18,5,15。"), QStringLiteral("上,下,左,右"));
    const QCommandLineOption headerDistance(QStringLiteral("header-distance"), QStringLiteral("页眉距纸张上边（毫米），默认 11。"), QStringLiteral("毫米"));
    const QCommandLineOption footerDistance(QStringLiteral("footer-distance"), QStringLiteral("页脚距纸张下边（毫米），默认 14。"), QStringLiteral("毫米"));
    const QCommandLineOption grid(QStringLiteral("grid"), QStringLiteral("每页 行x列，默认 5x5。"), QStringLiteral("行x列"));
    const QCommandLineOption rowSpacing(QStringLiteral("row-spacing"), QStringLiteral("行间距（0.1 毫米），默认 10。"), QStringLiteral("0.1毫米"));
    const QCommandLineOption columnSpacing(QStringLiteral("column-spacing"), QStringLiteral("列间距（0.1 毫米），默认 10。"), QStringLiteral("0.1毫米"));
    const QCommandLineOption fit(QStringLiteral("fit"), QStringLiteral("照片打印方式：0 按比例缩放且居中，1 布满打印区域，2 按原始值打印且居中，3 按比例缩放且不居中，4 按原始值打印且不居中，5 按比例裁剪布满照片区（保持比例盖满照片区，两边多出的部分裁掉），6 自动旋转后按比例缩放且居中（照片与照片区一横一竖时先顺时针转 90 度）。默认 0。"), QStringLiteral("0-6"));
    const QCommandLineOption captionAlign(QStringLiteral("caption-align"), QStringLiteral("说明文字对齐：0 居中，1 左对齐，2 右对齐。默认 0。"), QStringLiteral("0-2"));
    const QCommandLineOption headerAlign(QStringLiteral("header-align"), QStringLiteral("页眉对齐：0 左对齐，1 居中，2 右对齐。默认 1。"), QStringLiteral("0-2"));
    const QCommandLineOption footerAlign(QStringLiteral("footer-align"), QStringLiteral("页脚对齐：0 左对齐，1 居中，2 右对齐。默认 1。"), QStringLiteral("0-2"));
    const QCommandLineOption header(QStringLiteral("header"), QStringLiteral("页眉文字：&p 当前页，&a 总页数，&f 分类，&y 年 &m 月 &d 日 &h 时 &s 秒。"), QStringLiteral("文字"));
    const QCommandLineOption footer(QStringLiteral("footer"), QStringLiteral("页脚文字，占位符同页眉。"), QStringLiteral("文字"));
    const QCommandLineOption bodyFont(QStringLiteral("body-font"), QStringLiteral("说明文字字体：名称,磅数[,bold][,italic][,underline][,strikeout]，默认 宋体,9。"), QStringLiteral("字体"));
    const QCommandLineOption headerFont(QStringLiteral("header-font"), QStringLiteral("页眉字体，写法同上，默认 宋体,9。"), QStringLiteral("字体"));
    const QCommandLineOption footerFont(QStringLiteral("footer-font"), QStringLiteral("页脚字体，写法同上，默认 宋体,9。"), QStringLiteral("字体"));
    const QCommandLineOption optimise(QStringLiteral("optimise"), QStringLiteral("图片优化：0 不优化，1-5 优化到 50K-250K（大图先缩小到格子的 2 至 3 倍）。默认 3。"), QStringLiteral("0-5"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("输出格式：bmp jpg gif tiff png（每页一个图片文件），或 pdf（每个作业一个 PDF 文件）。默认 jpg。"), QStringLiteral("格式"));
    const QCommandLineOption printer(QStringLiteral("printer"), QStringLiteral("不写文件，而把每个作业作为一个文档送到这台打印机（名称见 --list-printers）。"), QStringLiteral("打印机"));
    const QCommandLineOption copies(QStringLiteral("copies"), QStringLiteral("与 --printer 一起用：打印份数，默认 1。"), QStringLiteral("份数"));
    const QCommandLineOption wait(QStringLiteral("wait"), QStringLiteral("与 --printer 一起用：打印机的队列已满时最多等多少秒（1-86400），过后放弃这个文档。默认 600。"), QStringLiteral("秒"));
    const QCommandLineOption listPrinters(QStringLiteral("list-printers"), QStringLiteral("列出本机的打印机（默认打印机带“*”），不做其它事。"));
    const QCommandLineOption photoArea(QStringLiteral("photo-area"), QStringLiteral("照片区在格子中的位置：左,上,宽,高（格子宽高的比例，如 0,0,1,0.9）。默认照片在上、说明文字条在下。"), QStringLiteral("左,上,宽,高"));
    const QCommandLineOption textArea(QStringLiteral("text-area"), QStringLiteral("文字区在格子中的位置，写法同上。"), QStringLiteral("左,上,宽,高"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("不显示进度，只显示结果。"));
    const QCommandLineOption job(QStringLiteral("job"), QStringLiteral("运行保存的作业文件（.qmjob）：清单、列的用途、分类、页眉页脚、打印设置和卡片都取自它，不写清单文件。同时给出的其它选项代替作业中的值（如 --grid 3x3、--format pdf、--printer）；卡片的照片区和文字区仍按作业中的比例，除非给出 --photo-area、--text-area。作业写文件时要给出输出文件夹，送打印机时不写。"), QStringLiteral("作业文件"));
    const QCommandLineOption saveJob(QStringLiteral("save-job"), QStringLiteral("不排版输出，而把清单和其它选项描述的作业保存到这个作业文件（没有 .qmjob 扩展名时自动加上；已有的文件被替换）。清单中在作业文件所在文件夹里的图片路径保存为相对路径。作业可用 --job 运行，也可在桌面程序中用“打开作业…”打开。不写输出文件夹。"), QStringLiteral("作业文件"));
    parser.addOptions({help, version, job, saveJob, folder, subfolders, printTable, check, location, category, caption, group, paper, landscape, margins,
                       headerDistance, footerDistance, grid, rowSpacing, columnSpacing, fit,
                       captionAlign, headerAlign, footerAlign, header, footer, bodyFont, headerFont,
                       footerFont, optimise, format, printer, copies, wait, listPrinters, photoArea,
                       textArea, quiet});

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
    if (parser.isSet(help)) {
        result.outcome = BatchParse::Help;
        result.message = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.outcome = BatchParse::Help;
        result.message = QCoreApplication::applicationName() + QLatin1Char(' ')
                         + QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return result;
    }
    BatchOptions &o = result.options;
    PrintSettings &s = o.settings;
    o.searchFolder = parser.value(folder);
    o.subfolders = parser.isSet(subfolders);
    o.printTable = parser.isSet(printTable);
    o.check = parser.isSet(check);
    o.listPrinters = parser.isSet(listPrinters);
    o.saveJobFile = parser.value(saveJob);
    if (parser.isSet(job)) {
        if (parser.isSet(folder)) {
            result.message = QStringLiteral("--job 不能与 --folder 一起用：作业里已有清单。");
            return result;
        }
        QString why;
        o.job = SavedJob::open(parser.value(job), &why);
        if (!o.job) {
            result.message = why;
            result.exitCode = 1;
            return result;
        }
        o.jobFile = parser.value(job);
        s = o.job->settings;
        o.roles = o.job->roles;
        o.header = o.job->header;
        o.footer = o.job->footer;
        o.photoAreaGiven = o.textAreaGiven = true; // the job's card
        o.output = s.toImageFiles != 0                 ? BatchOptions::Output::ImageFiles
                   : s.printerName == PdfFilePrinterName ? BatchOptions::Output::Pdf
                                                         : BatchOptions::Output::Printer;
    }
    // Where the pages go decides which arguments are wanted; the format's value is checked below.
    if (parser.isSet(printer)) {
        o.output = BatchOptions::Output::Printer;
        s.printerName = parser.value(printer);
    } else if (parser.isSet(format)) {
        o.output = parser.value(format).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0
            ? BatchOptions::Output::Pdf
            : BatchOptions::Output::ImageFiles;
    }
    QStringList positional = parser.positionalArguments();
    if (!o.saveJobFile.isEmpty() && (o.printTable || o.check || o.listPrinters)) {
        result.message = QStringLiteral("--save-job 不能与 --print-table、--check 或 --list-printers 一起用。");
        return result;
    }
    if (o.listPrinters) {
        if (!positional.isEmpty()) {
            result.message = QStringLiteral("用 --list-printers 时不需要其它参数。");
            return result;
        }
        result.outcome = BatchParse::Run;
        return result;
    }
    const bool wantsList = !parser.isSet(folder) && !o.job;
    const bool wantsOutput = !o.printTable && !o.check && o.saveJobFile.isEmpty()
        && o.output != BatchOptions::Output::Printer;
    if (positional.size() != int(wantsList) + int(wantsOutput)) {
        result.message = wantsList && wantsOutput
            ? QStringLiteral("需要两个参数：清单文件和输出文件夹（--help 显示说明）。")
            : wantsList ? QStringLiteral("需要一个参数：清单文件（--help 显示说明）。")
            : wantsOutput ? QStringLiteral("需要一个参数：输出文件夹（--help 显示说明）。")
            : o.job ? QStringLiteral("用 --job 时，与 --print-table、--check、--save-job 或 --printer 一起不需要其它参数（--help 显示说明）。")
                    : QStringLiteral("用 --folder 时，与 --print-table、--save-job 或 --printer 一起不需要其它参数（--help 显示说明）。");
        return result;
    }
    // A job saved before any printer was chosen prints nowhere until one is named.
    if (o.job && o.output == BatchOptions::Output::Printer && s.printerName.isEmpty()
        && !o.printTable && !o.check && o.saveJobFile.isEmpty()) {
        result.message = QStringLiteral("作业“%1”没有指定打印机：用 --printer 指定打印机，或用 --format 写成文件（--help 显示说明）。")
                             .arg(o.jobFile);
        return result;
    }
    if (o.subfolders && !parser.isSet(folder)) {
        result.message = QStringLiteral("--subfolders 只能与 --folder 一起用。");
        return result;
    }
    if (wantsList)
        o.listFile = positional.takeFirst();
    if (wantsOutput)
        o.outputFolder = positional.takeFirst();
    // Without a job the roles start as the options' defaults; with one, as it holds them.
    if (parser.isSet(location))
        o.roles.locationColumn = parser.value(location);
    if (parser.isSet(category))
        o.roles.categoryColumn = parser.value(category);
    if (parser.isSet(caption))
        o.roles.captionColumns = parser.value(caption);
    if (parser.isSet(group))
        o.roles.groupByCategory = true;
    if (parser.isSet(header))
        o.header = parser.value(header);
    if (parser.isSet(footer))
        o.footer = parser.value(footer);
    o.quiet = parser.isSet(quiet);
    if (parser.isSet(landscape))
        s.orientation = 1;

    const auto fail = [&](const QCommandLineOption &option, const QString &value) {
        result.message = QStringLiteral("选项 --%1 的值“%2”不对：%3")
                             .arg(option.names().constLast(), value, option.description());
        return result;
    };
    const auto columnNumber = [&](const QCommandLineOption &option) {
        return !parser.isSet(option) || wholeNumber(parser.value(option), 1, 10000).has_value();
    };
    for (const QCommandLineOption *option : {&location, &category})
        if (!columnNumber(*option))
            return fail(*option, parser.value(*option));
    for (const QString &entry : parser.value(caption).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!wholeNumber(entry, 0, 10000))
            return fail(caption, parser.value(caption));

    if (parser.isSet(paper)) {
        const QString value = parser.value(paper);
        bool known = false;
        for (const Paper &p : papers) {
            if (value.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
                s.paperWidth = p.width;
                s.paperHeight = p.height;
                known = true;
            }
        }
        const QStringList sides = value.split(QRegularExpression(QStringLiteral("[xX×*]")));
        if (!known && sides.size() == 2) {
            const auto w = millimetres(sides.at(0), SettingsBounds::PaperSide);
            const auto h = millimetres(sides.at(1), SettingsBounds::PaperSide);
            if (w && h && *w > 0 && *h > 0) {
                s.paperWidth = *w;
                s.paperHeight = *h;
                known = true;
            }
        }
        if (!known)
            return fail(paper, value);
    }
    if (parser.isSet(margins)) {
        const QStringList parts = parser.value(margins).split(QLatin1Char(','));
        QList<int> values;
        for (const QString &part : parts)
            if (const auto v = millimetres(part))
                values.append(*v);
        if (parts.size() != 4 || values.size() != 4)
            return fail(margins, parser.value(margins));
        s.marginTop = values.at(0);
        s.marginBottom = values.at(1);
        s.marginLeft = values.at(2);
        s.marginRight = values.at(3);
    }
    for (auto [option, field] : {std::pair{&headerDistance, &s.headerOffset},
                                 std::pair{&footerDistance, &s.footerOffset}}) {
        if (!parser.isSet(*option))
            continue;
        const auto v = millimetres(parser.value(*option));
        if (!v)
            return fail(*option, parser.value(*option));
        *field = *v;
    }
    if (parser.isSet(grid)) {
        const QStringList parts = parser.value(grid).split(QRegularExpression(QStringLiteral("[xX×*]")));
        const auto r = parts.size() == 2 ? wholeNumber(parts.at(0), 1, SettingsBounds::Count) : std::nullopt;
        const auto c = parts.size() == 2 ? wholeNumber(parts.at(1), 1, SettingsBounds::Count) : std::nullopt;
        if (!r || !c)
            return fail(grid, parser.value(grid));
        s.rows = *r;
        s.columns = *c;
    }
    struct Ranged {
        const QCommandLineOption *option;
        int *field;
        int minimum, maximum;
    };
    for (const Ranged &r : {Ranged{&rowSpacing, &s.rowSpacing, 0, SettingsBounds::Spacing},
                            Ranged{&columnSpacing, &s.columnSpacing, 0, SettingsBounds::Spacing},
                            Ranged{&fit, &s.fitMode, 0, SettingsBounds::FitModes - 1},
                            Ranged{&captionAlign, &s.captionAlign, 0, 2},
                            Ranged{&headerAlign, &s.headerAlign, 0, 2},
                            Ranged{&footerAlign, &s.footerAlign, 0, 2},
                            Ranged{&optimise, &s.optimisation, 0, 5}}) {
        if (!parser.isSet(*r.option))
            continue;
        const auto v = wholeNumber(parser.value(*r.option), r.minimum, r.maximum);
        if (!v)
            return fail(*r.option, parser.value(*r.option));
        *r.field = *v;
    }
    for (auto [option, field] : {std::pair{&bodyFont, &s.bodyFont}, std::pair{&headerFont, &s.headerFont},
                                 std::pair{&footerFont, &s.footerFont}}) {
        if (!parser.isSet(*option))
            continue;
        const auto f = font(parser.value(*option));
        if (!f)
            return fail(*option, parser.value(*option));
        *field = *f;
    }
    if (parser.isSet(format)) {
        const QStringList &names = imageFormatNames();
        QString value = parser.value(format).toLower();
        if (value == QLatin1String("jpeg"))
            value = QStringLiteral("jpg");
        if (value == QLatin1String("tif"))
            value = QStringLiteral("tiff");
        const qsizetype index = names.indexOf(value);
        if (value == QLatin1String("pdf")) {
            if (o.output == BatchOptions::Output::Printer)
                return fail(format, parser.value(format));
            o.output = BatchOptions::Output::Pdf;
        } else if (index < 0) {
            return fail(format, parser.value(format));
        } else {
            s.imageFormat = int(index) + 1;
        }
    }
    if (parser.isSet(copies)) {
        bool ok = false;
        s.copies = parser.value(copies).toInt(&ok);
        if (!ok || s.copies < 1 || s.copies > SettingsBounds::Copies || o.output != BatchOptions::Output::Printer)
            return fail(copies, parser.value(copies));
    }
    if (parser.isSet(wait)) {
        const auto seconds = wholeNumber(parser.value(wait), 1, 86400);
        if (!seconds || o.output != BatchOptions::Output::Printer)
            return fail(wait, parser.value(wait));
        o.waitSeconds = *seconds;
    }
    for (auto [option, area, given] : {std::tuple{&photoArea, &s.photoArea, &o.photoAreaGiven},
                                       std::tuple{&textArea, &s.textArea, &o.textAreaGiven}}) {
        if (!parser.isSet(*option))
            continue;
        const auto v = fractions(parser.value(*option), 4);
        const auto bounded = [](double x) { return std::abs(x) <= SettingsBounds::CardFraction; };
        if (!v || v->at(2) <= 0 || v->at(3) <= 0 || !std::all_of(v->begin(), v->end(), bounded))
            return fail(*option, parser.value(*option));
        *area = {float(v->at(0)), float(v->at(1)), float(v->at(2)), float(v->at(3))};
        *given = true;
    }
    s.toImageFiles = o.output == BatchOptions::Output::ImageFiles ? 1 : 0;
    // As the desktop program's printer list names PDF output, so that a saved job says so too.
    if (o.output == BatchOptions::Output::Pdf)
        s.printerName = PdfFilePrinterName;
    result.outcome = BatchParse::Run;
    return result;
}
