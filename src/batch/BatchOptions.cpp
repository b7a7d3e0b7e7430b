#include "batch/BatchOptions.h"

#include "core/MessageText.h"
#include "core/PhotoSizes.h"
#include "core/TypedNumber.h"
#include "output/files/ImageFormats.h"
#include "output/print/PrinterRun.h"
#include "readers/folders/FolderSearch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <tuple>
#include <utility>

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
// error rather than a 0. The range is the settings table's, checked by the caller.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Millimetres, with a sign where the setting takes one, as tenths (one decimal place kept).
std::optional<int> millimetres(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?\\d+(\\.\\d*)?\\s*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return TypedNumber::readTenths(text);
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

// A font as "name,size[,flags]"; its size is checked against its range by the caller.
std::optional<FontSpec> font(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2 || parts.at(0).trimmed().isEmpty())
        return std::nullopt;
    FontSpec face;
    face.name = parts.at(0).trimmed();
    const auto size = wholeNumber(parts.at(1));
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

// The help's words for a setting: its initial value, its range, and its range as a value name.
QString initial(int PrintSettings::*member)
{
    const Setting &setting = SettingsTable::of(member);
    return setting.shown(setting.initial);
}

QString range(const Setting &setting)
{
    return QStringLiteral("%1 到 %2").arg(setting.shown(setting.minimum), setting.shown(setting.maximum));
}

QString valueName(int PrintSettings::*member)
{
    const Setting &setting = SettingsTable::of(member);
    return QStringLiteral("%1-%2").arg(setting.minimum).arg(setting.maximum);
}

QString paperName(int width, int height)
{
    for (const Paper &p : papers)
        if (p.width == width && p.height == height)
            return QLatin1String(p.name);
    return QStringLiteral("%1x%2").arg(TypedNumber::tenthsText(width), TypedNumber::tenthsText(height));
}

} // namespace

BatchParse parseBatchOptions(const QStringList &arguments)
{
    using PS = PrintSettings;
    const PrintSettings defaults = PrintSettings::windowDefaults();
    const ColumnRoles defaultRoles;
    const FontSpec defaultFont;
    const QString defaultFontText = QStringLiteral("%1,%2").arg(defaultFont.name).arg(defaultFont.size);
    const Setting &lengths = SettingsTable::of(&PS::marginTop);
    const Setting &spacings = SettingsTable::of(&PS::rowSpacing);
    const Setting &counts = SettingsTable::of(&PS::rows);
    const Setting &fonts = SettingsTable::of(&PS::bodyFont);
    const Setting &areas = SettingsTable::of(&PS::photoArea);
    const Setting &waits = SettingsTable::queueWait();
    const Setting &columnNumbers = SettingsTable::of(&ColumnRoles::locationColumn);
    const Setting &captionNumbers = SettingsTable::of(&ColumnRoles::captionColumns);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Quillmere 批量输出：按图片清单把图片排版成页，每页写成一个图片文件（300 dpi）。\n"
        "清单是表格文本（制表符或逗号分隔，第一行为列标题），与桌面程序“导入”的格式相同。\n"
        "未给出的设置取打印设置窗口的初始值：%1 纵向，页边距上 %2 下 %3 左 %4 右 %5 毫米，\n"
        "页眉 %6、页脚 %7 毫米，%8 行 %9 列，")
            .arg(paperName(defaults.paperWidth, defaults.paperHeight), initial(&PS::marginTop),
                 initial(&PS::marginBottom), initial(&PS::marginLeft), initial(&PS::marginRight),
                 initial(&PS::headerOffset), initial(&PS::footerOffset), initial(&PS::rows),
                 initial(&PS::columns))
        + QStringLiteral("间距 %1（0.1 毫米），%2 %3 磅，%4 格式，优化级别 %5。\n"
                         "数值的范围与打印设置窗口相同。\n"
                         "作业文件（.qmjob）保存一个完整的作业：清单、列的用途、页眉页脚、打印设置和卡片。\n"
                         "用 --save-job 保存，用 --job 运行，桌面程序也能打开和保存。")
              .arg(initial(&PS::rowSpacing), defaultFont.name, QString::number(defaultFont.size),
                   QLatin1String(ImageFormats::of(defaults.imageFormat).name), initial(&PS::optimisation)));
    parser.addPositionalArgument(QStringLiteral("清单文件"), QStringLiteral("图片清单：表格文本，或表格文件（xlsx ods xls csv tsv，单元格里的照片也一起打印）；其中的相对路径从清单所在的文件夹找起。用 --folder 或 --job 时不写。"));
    parser.addPositionalArgument(QStringLiteral("输出文件夹"), QStringLiteral("写入图片文件或 PDF 文件的文件夹（不存在则创建）；用 --print-table、--check、--save-job 或 --printer 时不写。"));
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("不读清单文件，而是搜索这个文件夹里的图片（%1），与桌面程序的“搜索”相同。").arg(FolderSearch::pictureExtensionsText()), QStringLiteral("文件夹"));
    const QCommandLineOption subfolders(QStringLiteral("subfolders"), QStringLiteral("与 --folder 一起用：也搜索所有子文件夹。"));
    const QCommandLineOption printTable(QStringLiteral("print-table"), QStringLiteral("不排版输出，而把图片清单以表格文本（制表符分隔）写到标准输出，可在电子表格中检查或编辑后再用。"));
    const QCommandLineOption check(QStringLiteral("check"), QStringLiteral("只检查清单中的图片能否完整打印，不排版输出：把不能完整打印的行（行号、图片路径、原因）写到标准错误；全都能打印时退出码为 0，否则为 3。不用 --check 时，这个清单也在开始前写出；写入图片文件或 PDF 文件时，开始前只看文件头，要解码才看得出的问题在写完后列出，每张图片只解码一次。"));
    const QCommandLineOption sheet(QStringLiteral("sheet"), QStringLiteral("清单是表格文件时：读哪张工作表，写名称或序号（从 1 数）。只有一张工作表有内容时不用写。"), QStringLiteral("工作表"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本说明。"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("显示版本号。"));
    const QCommandLineOption location(QStringLiteral("location"), QStringLiteral("图片位置所在的列（从 1 数，%1），默认 %2。").arg(range(columnNumbers), defaultRoles.locationColumn), QStringLiteral("列"), defaultRoles.locationColumn);
    const QCommandLineOption category(QStringLiteral("category"), QStringLiteral("分类所在的列，默认 %1。").arg(defaultRoles.categoryColumn), QStringLiteral("列"), defaultRoles.categoryColumn);
    const QCommandLineOption caption(QStringLiteral("caption"), QStringLiteral("组成说明文字的列，用逗号分隔，可为空，最多 %1 个，默认 %2。").arg(captionNumbers.maxEntries).arg(defaultRoles.captionColumns), QStringLiteral("列,列"), defaultRoles.captionColumns);
    const QCommandLineOption group(QStringLiteral("group"), QStringLiteral("按分类列分作业：每段相同分类单独成页并单独编页码；否则每页一个作业。"));
    const QCommandLineOption paper(QStringLiteral("paper"), QStringLiteral("纸张：A3 A4 A5 A6 B4 B5 Letter Legal，或 宽x高（毫米，如 210x297，每边 %1，0 为 A4）。").arg(range(SettingsTable::of(&PS::paperWidth))), QStringLiteral("纸张"), paperName(defaults.paperWidth, defaults.paperHeight));
    const QCommandLineOption landscape(QStringLiteral("landscape"), QStringLiteral("横向：页面横排，保存时顺时针转 90°。"));
    const QCommandLineOption margins(QStringLiteral("margins"), QStringLiteral("页边距 上,下,左,右（毫米，%1），默认 %2,%3,%4,%5。").arg(range(lengths), initial(&PS::marginTop), initial(&PS::marginBottom), initial(&PS::marginLeft), initial(&PS::marginRight)), QStringLiteral("上,下,左,右"));
    const QCommandLineOption headerDistance(QStringLiteral("header-distance"), QStringLiteral("页眉距纸张上边（毫米，%1），默认 %2。").arg(range(lengths), initial(&PS::headerOffset)), QStringLiteral("毫米"));
    const QCommandLineOption footerDistance(QStringLiteral("footer-distance"), QStringLiteral("页脚距纸张下边（毫米，%1），默认 %2。").arg(range(lengths), initial(&PS::footerOffset)), QStringLiteral("毫米"));
    const QCommandLineOption grid(QStringLiteral("grid"), QStringLiteral("每页 行x列（各 %1，0 行或 0 列按 5x5），默认 %2x%3。").arg(range(counts), initial(&PS::rows), initial(&PS::columns)), QStringLiteral("行x列"));
    const QCommandLineOption rowSpacing(QStringLiteral("row-spacing"), QStringLiteral("行间距（0.1 毫米，%1），默认 %2。").arg(range(spacings), initial(&PS::rowSpacing)), QStringLiteral("0.1毫米"));
    const QCommandLineOption columnSpacing(QStringLiteral("column-spacing"), QStringLiteral("列间距（0.1 毫米，%1），默认 %2。").arg(range(spacings), initial(&PS::columnSpacing)), QStringLiteral("0.1毫米"));
    const QCommandLineOption fit(QStringLiteral("fit"), QStringLiteral("照片打印方式：0 按比例缩放且居中，1 布满打印区域，2 按原始值打印且居中，3 按比例缩放且不居中，4 按原始值打印且不居中，5 按比例裁剪布满照片区（保持比例盖满照片区，两边多出的部分裁掉），6 自动旋转后按比例缩放且居中（照片与照片区一横一竖时先顺时针转 90 度）。默认 %1。").arg(initial(&PS::fitMode)), valueName(&PS::fitMode));
    const QCommandLineOption captionAlign(QStringLiteral("caption-align"), QStringLiteral("说明文字对齐：0 居中，1 左对齐，2 右对齐。默认 %1。").arg(initial(&PS::captionAlign)), valueName(&PS::captionAlign));
    const QCommandLineOption headerAlign(QStringLiteral("header-align"), QStringLiteral("页眉对齐：0 左对齐，1 居中，2 右对齐。默认 %1。").arg(initial(&PS::headerAlign)), valueName(&PS::headerAlign));
    const QCommandLineOption footerAlign(QStringLiteral("footer-align"), QStringLiteral("页脚对齐：0 左对齐，1 居中，2 右对齐。默认 %1。").arg(initial(&PS::footerAlign)), valueName(&PS::footerAlign));
    const QCommandLineOption header(QStringLiteral("header"), QStringLiteral("页眉文字：&p 当前页，&a 总页数，&f 分类，&y 年 &m 月 &d 日 &h 时 &s 秒。"), QStringLiteral("文字"));
    const QCommandLineOption footer(QStringLiteral("footer"), QStringLiteral("页脚文字，占位符同页眉。"), QStringLiteral("文字"));
    const QCommandLineOption bodyFont(QStringLiteral("body-font"), QStringLiteral("说明文字字体：名称,磅数（%1）[,bold][,italic][,underline][,strikeout]，默认 %2。").arg(range(fonts), defaultFontText), QStringLiteral("字体"));
    const QCommandLineOption headerFont(QStringLiteral("header-font"), QStringLiteral("页眉字体，写法同上，默认 %1。").arg(defaultFontText), QStringLiteral("字体"));
    const QCommandLineOption footerFont(QStringLiteral("footer-font"), QStringLiteral("页脚字体，写法同上，默认 %1。").arg(defaultFontText), QStringLiteral("字体"));
    const QCommandLineOption optimise(QStringLiteral("optimise"), QStringLiteral("图片优化：0 不优化，1-5 优化到 50K-250K（大图先缩小到格子的 2 至 3 倍）。默认 %1。").arg(initial(&PS::optimisation)), valueName(&PS::optimisation));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("输出格式：%1（每页一个图片文件），或 pdf（每个作业一个 PDF 文件）。默认 %2。").arg(ImageFormats::names().join(QLatin1Char(' ')), QLatin1String(ImageFormats::of(defaults.imageFormat).name)), QStringLiteral("格式"));
    const QCommandLineOption printer(QStringLiteral("printer"), QStringLiteral("不写文件，而把每个作业作为一个文档送到这台打印机（名称见 --list-printers）。"), QStringLiteral("打印机"));
    const QCommandLineOption copies(QStringLiteral("copies"), QStringLiteral("送打印机时：打印份数（%1，0 也打印一份），默认 %2。").arg(range(SettingsTable::of(&PS::copies)), initial(&PS::copies)), QStringLiteral("份数"));
    const QCommandLineOption wait(QStringLiteral("wait"), QStringLiteral("送打印机时：打印队列已满，最多等多少秒（%1），还送不进去就放弃。默认 %2。").arg(range(waits), waits.shown(waits.initial)), QStringLiteral("秒"));
    const QCommandLineOption listPrinters(QStringLiteral("list-printers"), QStringLiteral("列出本机的打印机（默认打印机带“*”），不做其它事。"));
    const QCommandLineOption photoArea(QStringLiteral("photo-area"), QStringLiteral("照片区在格子中的位置：左,上,宽,高（格子宽高的比例，如 0,0,1,0.9；每个数 %1）。默认照片在上、说明文字条在下。").arg(range(areas)), QStringLiteral("左,上,宽,高"));
    const QCommandLineOption textArea(QStringLiteral("text-area"), QStringLiteral("文字区在格子中的位置，写法同上。"), QStringLiteral("左,上,宽,高"));
    QStringList presetNames;
    for (const PhotoSize &size : PhotoSizes::presets())
        presetNames << size.displayName();
    const QCommandLineOption photoSize(QStringLiteral("photo-size"), QStringLiteral("照片按这个尺寸印出：%1，或 宽x高（毫米，精确到 0.1 毫米，如 25x35）。每张卡片是这个尺寸的照片，下面是说明文字；每页的行数和列数按纸张、页边距和间距自动算出，能放多少放多少，居中排列。不能与 --grid、--photo-area、--text-area 一起用。").arg(presetNames.join(QLatin1Char(' '))), QStringLiteral("尺寸"));
    const QCommandLineOption cutMarks(QStringLiteral("cut-marks"), QStringLiteral("印出裁切线：在页边距和间距里，每张卡片的边上各有一段 0.1 毫米粗、3 毫米长的线；间距为 0 时相邻卡片共用一条。照片打印方式为 5 且间距至少 2 毫米时，照片向间距里多印 1 毫米。"));
    const QCommandLineOption copiesEach(QStringLiteral("copies-each"), QStringLiteral("每行的卡片连续印几张（%1），默认 %2；清单中有“份数”一栏时，每行按该栏（空的或不是数字的印 1 张，0 不印）。").arg(range(SettingsTable::of(&PS::copiesEach)), initial(&PS::copiesEach)), QStringLiteral("张数"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("不显示进度，只显示结果。"));
    const QCommandLineOption job(QStringLiteral("job"), QStringLiteral("运行保存的作业文件（.qmjob）：清单、列的用途、分类、页眉页脚、打印设置和卡片都取自它，不写清单文件。同时给出的其它选项代替作业中的值（如 --grid 3x3、--format pdf、--printer）；卡片的照片区和文字区仍按作业中的比例，除非给出 --photo-area、--text-area。作业写文件时要给出输出文件夹，送打印机时不写。"), QStringLiteral("作业文件"));
    const QCommandLineOption saveJob(QStringLiteral("save-job"), QStringLiteral("不排版输出，而把清单和其它选项描述的作业保存到这个作业文件（没有 .qmjob 扩展名时自动加上；已有的文件被替换）。清单中在作业文件所在文件夹里的图片路径保存为相对路径。作业可用 --job 运行，也可在桌面程序中用“打开作业…”打开。不写输出文件夹。"), QStringLiteral("作业文件"));
    parser.addOptions({help, version, job, saveJob, folder, subfolders, sheet, printTable, check, location, category, caption, group, paper, landscape, margins,
                       headerDistance, footerDistance, grid, rowSpacing, columnSpacing, fit,
                       captionAlign, headerAlign, footerAlign, header, footer, bodyFont, headerFont,
                       footerFont, optimise, format, printer, copies, wait, listPrinters, photoArea,
                       textArea, photoSize, cutMarks, copiesEach, quiet});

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

    // Options that cannot go together, refused with both named before anything is read: each of
    // the things the command can do instead of drawing pages excludes the others, and those that
    // draw nothing take no option of where pages go.
    const auto optionName = [](const QCommandLineOption *option) {
        return QStringLiteral("--") + option->names().constLast();
    };
    struct Conflict {
        const QCommandLineOption *first;
        const QCommandLineOption *second;
        QString why;
    };
    QList<Conflict> conflicts{
        {&printer, &format, QStringLiteral("送打印机时不写文件，--format 只用于写文件")},
        {&job, &folder, QStringLiteral("作业里已有清单")},
        {&sheet, &folder, QStringLiteral("--sheet 只用于表格文件")},
        {&sheet, &job, QStringLiteral("--sheet 只用于表格文件")},
    };
    const QCommandLineOption *const actions[] = {&saveJob, &listPrinters, &printTable, &check};
    for (int i = 0; i < int(std::size(actions)); ++i)
        for (int k = i + 1; k < int(std::size(actions)); ++k)
            conflicts.append({actions[i], actions[k], QStringLiteral("一次只能做其中一件事")});
    for (const QCommandLineOption *drawsNothing : {&listPrinters, &printTable, &check})
        for (const QCommandLineOption *where : {&printer, &format, &copies, &wait})
            conflicts.append({drawsNothing, where, QStringLiteral("用 %1 时不排版输出").arg(optionName(drawsNothing))});
    conflicts.append({&saveJob, &wait, QStringLiteral("作业文件不保存等待的时间")});
    for (const QCommandLineOption *card : {&grid, &photoArea, &textArea})
        conflicts.append({&photoSize, card, QStringLiteral("照片尺寸定了卡片的样子，每页的行数和列数也由它算出")});
    for (const Conflict &c : conflicts) {
        if (parser.isSet(*c.first) && parser.isSet(*c.second)) {
            result.message = QStringLiteral("%1 不能与 %2 一起用：%3。").arg(optionName(c.first), optionName(c.second), c.why);
            return result;
        }
    }
    // And those that only mean something beside another.
    const auto needs = [&](const QCommandLineOption &option, const QCommandLineOption &other, const QString &besides) {
        result.message = QStringLiteral("%1 只能与 %2 一起用%3。").arg(optionName(&option), optionName(&other), besides);
        return result;
    };

    BatchOptions &o = result.options;
    PrintSettings &s = o.settings;
    o.searchFolder = parser.value(folder);
    o.subfolders = parser.isSet(subfolders);
    o.sheet = parser.value(sheet);
    o.printTable = parser.isSet(printTable);
    o.check = parser.isSet(check);
    o.listPrinters = parser.isSet(listPrinters);
    o.saveJobFile = parser.value(saveJob);
    if (parser.isSet(job)) {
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
    if (o.subfolders && !parser.isSet(folder))
        return needs(subfolders, folder, QString());
    for (const QCommandLineOption *printing : {&copies, &wait})
        if (parser.isSet(*printing) && o.output != BatchOptions::Output::Printer)
            return needs(*printing, printer, QStringLiteral("（或用送打印机的作业）"));
    if (wantsList)
        o.listFile = positional.takeFirst();
    if (wantsOutput)
        o.outputFolder = positional.takeFirst();
    if (parser.isSet(group))
        o.roles.groupByCategory = true;
    if (parser.isSet(header))
        o.header = parser.value(header);
    if (parser.isSet(footer))
        o.footer = parser.value(footer);
    o.quiet = parser.isSet(quiet);
    if (parser.isSet(landscape))
        s.orientation = 1;
    if (parser.isSet(cutMarks))
        s.cutMarks = 1;
    // Rows and columns given beside a job of a photo size go back to rows and columns, the card
    // laid out for them.
    if (parser.isSet(grid) && s.exactPhotoSize()) {
        s.photoWidth = s.photoHeight = 0;
        o.photoAreaGiven = o.textAreaGiven = false;
    }

    // The values, the first wrong one told: of the wrong form with what the option takes, beyond
    // its setting's range with that range as the settings window tells it.
    QString problem;
    const auto badValue = [&](const QCommandLineOption &option) {
        if (problem.isEmpty())
            problem = QStringLiteral("选项 --%1 的值“%2”不对：%3")
                          .arg(option.names().constLast(), MessageText::shortened(parser.value(option)),
                               option.description());
        return false;
    };
    const auto outOfRange = [&](const QCommandLineOption &option, const Setting &setting) {
        if (problem.isEmpty())
            problem = QStringLiteral("选项 --%1 的值“%2”不对：“%3”%4。")
                          .arg(option.names().constLast(), MessageText::shortened(parser.value(option)),
                               setting.displayName(), setting.rangeText());
        return false;
    };
    // One number of an option's value into `field`: its form, then its setting's range, read as
    // the settings window reads it (fewer than no rows are no rows).
    const auto take = [&](const QCommandLineOption &option, const std::optional<int> &value,
                          const Setting &setting, int &field) {
        if (!value)
            return badValue(option);
        const int taken = setting.lowerTakenAsMinimum ? std::max(setting.minimum, *value) : *value;
        if (!setting.within(taken))
            return outOfRange(option, setting);
        field = taken;
        return true;
    };

    // Without a job the roles start as the options' defaults; with one, as it holds them.
    for (auto [option, member] : {std::pair{&location, &ColumnRoles::locationColumn},
                                  std::pair{&category, &ColumnRoles::categoryColumn}}) {
        int column = 0;
        if (parser.isSet(*option) && take(*option, wholeNumber(parser.value(*option)), SettingsTable::of(member), column))
            o.roles.*member = parser.value(*option);
    }
    if (parser.isSet(caption)) {
        const QStringList entries = ColumnRoles::captionEntries(parser.value(caption));
        bool taken = entries.size() <= captionNumbers.maxEntries || outOfRange(caption, captionNumbers);
        int column = 0;
        for (const QString &entry : entries)
            taken = taken && (entry.isEmpty() || take(caption, wholeNumber(entry), captionNumbers, column));
        if (taken)
            o.roles.captionColumns = parser.value(caption);
    }

    if (parser.isSet(paper)) {
        const QString value = parser.value(paper);
        const Paper *known = std::find_if(std::begin(papers), std::end(papers), [&](const Paper &p) {
            return value.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0;
        });
        const QStringList sides = value.split(QRegularExpression(QStringLiteral("[xX×*]")));
        if (known != std::end(papers)) {
            s.paperWidth = known->width;
            s.paperHeight = known->height;
        } else if (sides.size() != 2) {
            badValue(paper);
        } else {
            take(paper, millimetres(sides.at(0)), SettingsTable::of(&PS::paperWidth), s.paperWidth)
                && take(paper, millimetres(sides.at(1)), SettingsTable::of(&PS::paperHeight), s.paperHeight);
        }
    }
    if (parser.isSet(margins)) {
        const QStringList parts = parser.value(margins).split(QLatin1Char(','));
        if (parts.size() != 4) {
            badValue(margins);
        } else {
            int PS::*const sides[] = {&PS::marginTop, &PS::marginBottom, &PS::marginLeft, &PS::marginRight};
            for (int k = 0; k < 4; ++k)
                if (!take(margins, millimetres(parts.at(k)), SettingsTable::of(sides[k]), s.*sides[k]))
                    break;
        }
    }
    for (auto [option, member] : {std::pair{&headerDistance, &PS::headerOffset},
                                  std::pair{&footerDistance, &PS::footerOffset}})
        if (parser.isSet(*option))
            take(*option, millimetres(parser.value(*option)), SettingsTable::of(member), s.*member);
    if (parser.isSet(grid)) {
        const QStringList parts = parser.value(grid).split(QRegularExpression(QStringLiteral("[xX×*]")));
        if (parts.size() != 2)
            badValue(grid);
        else
            take(grid, wholeNumber(parts.at(0)), SettingsTable::of(&PS::rows), s.rows)
                && take(grid, wholeNumber(parts.at(1)), SettingsTable::of(&PS::columns), s.columns);
    }
    for (auto [option, member] : {std::pair{&rowSpacing, &PS::rowSpacing}, std::pair{&columnSpacing, &PS::columnSpacing},
                                  std::pair{&fit, &PS::fitMode}, std::pair{&captionAlign, &PS::captionAlign},
                                  std::pair{&headerAlign, &PS::headerAlign}, std::pair{&footerAlign, &PS::footerAlign},
                                  std::pair{&optimise, &PS::optimisation}, std::pair{&copies, &PS::copies}})
        if (parser.isSet(*option))
            take(*option, wholeNumber(parser.value(*option)), SettingsTable::of(member), s.*member);
    if (parser.isSet(wait))
        take(wait, wholeNumber(parser.value(wait)), waits, o.waitSeconds);
    if (parser.isSet(copiesEach))
        take(copiesEach, wholeNumber(parser.value(copiesEach)), SettingsTable::of(&PS::copiesEach), s.copiesEach);
    if (parser.isSet(photoSize)) {
        const QString value = parser.value(photoSize);
        const QStringList sides = value.split(QRegularExpression(QStringLiteral("[xX×*]")));
        if (const PhotoSize *preset = PhotoSizes::named(value)) {
            s.photoWidth = preset->width;
            s.photoHeight = preset->height;
        } else if (sides.size() != 2) {
            badValue(photoSize);
        } else {
            int width = 0, height = 0;
            if (take(photoSize, millimetres(sides.at(0)), SettingsTable::of(&PS::photoWidth), width)
                && take(photoSize, millimetres(sides.at(1)), SettingsTable::of(&PS::photoHeight), height)) {
                if (width <= 0 || height <= 0)
                    badValue(photoSize);
                s.photoWidth = width;
                s.photoHeight = height;
            }
        }
        o.photoAreaGiven = o.textAreaGiven = false; // the card of the size, laid out for the list
    }
    for (auto [option, member] : {std::pair{&bodyFont, &PS::bodyFont}, std::pair{&headerFont, &PS::headerFont},
                                  std::pair{&footerFont, &PS::footerFont}}) {
        if (!parser.isSet(*option))
            continue;
        const auto f = font(parser.value(*option));
        const Setting &setting = SettingsTable::of(member);
        if (!f)
            badValue(*option);
        else if (!setting.within(f->size))
            outOfRange(*option, setting);
        else
            s.*member = *f;
    }
    if (parser.isSet(format)) {
        const QString value = parser.value(format).toLower();
        const ImageFormat *named = ImageFormats::named(value, true);
        if (value == QLatin1String("pdf"))
            o.output = BatchOptions::Output::Pdf;
        else if (!named)
            badValue(format);
        else
            s.imageFormat = named->number;
    }
    for (auto [option, member, given] : {std::tuple{&photoArea, &PS::photoArea, &o.photoAreaGiven},
                                         std::tuple{&textArea, &PS::textArea, &o.textAreaGiven}}) {
        if (!parser.isSet(*option))
            continue;
        const auto v = fractions(parser.value(*option), 4);
        const Setting &setting = SettingsTable::of(member);
        if (!v)
            badValue(*option);
        else if (!std::all_of(v->begin(), v->end(), [&](double x) { return setting.within(x); }))
            outOfRange(*option, setting);
        else
            s.*member = {float(v->at(0)), float(v->at(1)), float(v->at(2)), float(v->at(3))};
        *given = problem.isEmpty();
    }
    if (!problem.isEmpty()) {
        result.message = problem;
        return result;
    }
    s.toImageFiles = o.output == BatchOptions::Output::ImageFiles ? 1 : 0;
    // As the desktop program's printer list names PDF output, so that a saved job says so too.
    if (o.output == BatchOptions::Output::Pdf)
        s.printerName = PdfFilePrinterName;
    result.outcome = BatchParse::Run;
    return result;
}
