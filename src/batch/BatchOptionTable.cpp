/*
 * Turns one static table of options into the texts and Qt objects the batch command line needs.
 * The table holds only templates and pointers to settings; ranges and initial values are filled in
 * when a help text is composed, so a changed setting changes the help without an edit here. From
 * an option, helpText() fills the placeholders of the help, and commandLineOption() adds the names
 * and the value's name to make a QCommandLineOption. batchDescription() draws on the same settings
 * for its summary of the defaults. The table is built on first use and is not changed afterwards,
 * so the calls need no set order.
 */
#include "batch/BatchOptionTable.h"

#include "batch/BatchOptionValues.h"
#include "core/ColumnRoles.h"
#include "core/PhotoSizes.h"
#include "output/files/ImageFormats.h"
#include "readers/folders/FolderSearch.h"

#include <QStringList>

namespace {

using PS = PrintSettings;

// Gives the settings table's entry of a member of the record or of the column roles.
template <typename Member>
const Setting *of(Member member)
{
    // The pointer is kept in the static option table, so the reference given here has to be to an
    // entry that lasts as long as the program, not to a temporary.
    return &SettingsTable::of(member);
}

// Has the plain signature that BatchOption::words points to, so that helpText() can call it when
// it meets an option with a word list.
QString imageFormatNames()
{
    return ImageFormats::names().join(QLatin1Char(' '));
}

QString photoSizeNames()
{
    QStringList names;
    // The presets are walked in their own order, so the help of --photo-size lists them in that
    // order too.
    for (const PhotoSize &size : PhotoSizes::presets())
        names << size.displayName();
    return names.join(QLatin1Char(' '));
}

// Being inside a function, the table is built at the first call and not during static
// initialisation, when the settings table its entries point into might not be ready.
const std::vector<BatchOption> &table()
{
    // Designated initialisers must follow the order in which BatchOption declares its fields:
    // name, shortName, valueName, reading, settings, help, words. Fields left out take the
    // defaults there, so an entry with neither value name nor reading is a switch. The settings of
    // an entry must stand in the order the value is typed: --margins lists top, bottom, left,
    // right, and its initial values are joined in just that order. An entry that writes {range}
    // for several settings needs them to share one range, since only the first is shown.
    static const std::vector<BatchOption> options{
        {.name = "help", .shortName = "h", .help = u"显示本说明。"},
        {.name = "version", .shortName = "v", .help = u"显示版本号。"},
        {.name = "job",
         .valueName = u"作业文件",
         .reading = Reading::Text,
         .help = u"运行保存的作业文件（.qmjob）：清单、列的用途、分类、页眉页脚、打印设置和卡片都取自它，"
                 u"不写清单文件。同时给出的其它选项代替作业中的值（如 --grid 3x3、--format pdf、--printer）；"
                 u"卡片的照片区和文字区仍按作业中的比例，除非给出 --photo-area、--text-area。"
                 u"作业写文件时要给出输出文件夹，送打印机时不写。"},
        {.name = "save-job",
         .valueName = u"作业文件",
         .reading = Reading::Text,
         .help = u"不排版输出，而把清单和其它选项描述的作业保存到这个作业文件"
                 u"（没有 .qmjob 扩展名时自动加上；已有的文件被替换）。"
                 u"清单中在作业文件所在文件夹里的图片路径保存为相对路径。"
                 u"作业可用 --job 运行，也可在桌面程序中用“打开作业…”打开。不写输出文件夹。"},
        {.name = "folder",
         .valueName = u"文件夹",
         .reading = Reading::Text,
         .help = u"不读清单文件，而是搜索这个文件夹里的图片（{words}），与桌面程序的“搜索”相同。",
         .words = &FolderSearch::pictureExtensionsText},
        {.name = "subfolders", .help = u"与 --folder 一起用：也搜索所有子文件夹。"},
        {.name = "sheet",
         .valueName = u"工作表",
         .reading = Reading::Text,
         .help = u"清单是表格文件时：读哪张工作表，写名称或序号（从 1 数）。只有一张工作表有内容时不用写。"},
        {.name = "print-table",
         .help =
             u"不排版输出，而把图片清单以表格文本（制表符分隔）写到标准输出，可在电子表格中检查或编辑后再用。"},
        {.name = "check",
         .help = u"只检查清单中的图片能否完整打印，不排版输出：把不能完整打印的行（行号、图片路径、原因）"
                 u"写到标准错误；全都能打印时退出码为 0，否则为 3。不用 --check 时，这个清单也在开始前写出；"
                 u"写入图片文件或 PDF 文件时，开始前只看文件头，要解码才看得出的问题在写完后列出，"
                 u"每张图片只解码一次。"},
        {.name = "location",
         .valueName = u"列",
         .reading = Reading::Column,
         .settings = {of(&ColumnRoles::locationColumn)},
         .help = u"图片位置所在的列（从 1 数，{range}），默认 {initial}。"},
        {.name = "category",
         .valueName = u"列",
         .reading = Reading::Column,
         .settings = {of(&ColumnRoles::categoryColumn)},
         .help = u"分类所在的列，默认 {initial}。"},
        {.name = "caption",
         .valueName = u"列,列",
         .reading = Reading::Columns,
         .settings = {of(&ColumnRoles::captionColumns)},
         .help = u"组成说明文字的列，用逗号分隔，可为空，最多 {entries} 个，默认 {initial}。"},
        {.name = "group", .help = u"按分类列分作业：每段相同分类单独成页并单独编页码；否则每页一个作业。"},
        {.name = "paper",
         .valueName = u"纸张",
         .reading = Reading::Paper,
         .settings = {of(&PS::paperWidth), of(&PS::paperHeight)},
         .help = u"纸张：{words}，或 宽x高（毫米，如 210x297，每边 {range}，0 为 A4）。",
         .words = &paperNames},
        {.name = "landscape", .help = u"横向：页面横排，保存时顺时针转 90°。"},
        {.name = "margins",
         .valueName = u"上,下,左,右",
         .reading = Reading::Millimetres,
         .settings = {of(&PS::marginTop), of(&PS::marginBottom), of(&PS::marginLeft), of(&PS::marginRight)},
         .help = u"页边距 上,下,左,右（毫米，{range}），默认 {initial}。"},
        {.name = "header-distance",
         .valueName = u"毫米",
         .reading = Reading::Millimetres,
         .settings = {of(&PS::headerOffset)},
         .help = u"页眉距纸张上边（毫米，{range}），默认 {initial}。"},
        {.name = "footer-distance",
         .valueName = u"毫米",
         .reading = Reading::Millimetres,
         .settings = {of(&PS::footerOffset)},
         .help = u"页脚距纸张下边（毫米，{range}），默认 {initial}。"},
        {.name = "grid",
         .valueName = u"行x列",
         .reading = Reading::Grid,
         .settings = {of(&PS::rows), of(&PS::columns)},
         .help = u"每页 行x列（各 {range}，0 行或 0 列按 5x5），默认 {initial}。"},
        {.name = "row-spacing",
         .valueName = u"0.1毫米",
         .reading = Reading::Number,
         .settings = {of(&PS::rowSpacing)},
         .help = u"行间距（0.1 毫米，{range}），默认 {initial}。"},
        {.name = "column-spacing",
         .valueName = u"0.1毫米",
         .reading = Reading::Number,
         .settings = {of(&PS::columnSpacing)},
         .help = u"列间距（0.1 毫米，{range}），默认 {initial}。"},
        {.name = "fit",
         .valueName = u"{min}-{max}",
         .reading = Reading::Number,
         .settings = {of(&PS::fitMode)},
         .help =
             u"照片打印方式：0 按比例缩放且居中，1 布满打印区域，2 按原始值打印且居中，3 按比例缩放且不居中，"
             u"4 按原始值打印且不居中，5 按比例裁剪布满照片区（保持比例盖满照片区，两边多出的部分裁掉），"
             u"6 自动旋转后按比例缩放且居中（照片与照片区一横一竖时先顺时针转 90 度）。默认 {initial}。"},
        {.name = "caption-align",
         .valueName = u"{min}-{max}",
         .reading = Reading::Number,
         .settings = {of(&PS::captionAlign)},
         .help = u"说明文字对齐：0 居中，1 左对齐，2 右对齐。默认 {initial}。"},
        {.name = "header-align",
         .valueName = u"{min}-{max}",
         .reading = Reading::Number,
         .settings = {of(&PS::headerAlign)},
         .help = u"页眉对齐：0 左对齐，1 居中，2 右对齐。默认 {initial}。"},
        {.name = "footer-align",
         .valueName = u"{min}-{max}",
         .reading = Reading::Number,
         .settings = {of(&PS::footerAlign)},
         .help = u"页脚对齐：0 左对齐，1 居中，2 右对齐。默认 {initial}。"},
        {.name = "header",
         .valueName = u"文字",
         .reading = Reading::Text,
         .help = u"页眉文字：&p 当前页，&a 总页数，&f 分类，&y 年 &m 月 &d 日 &h 时 &s 秒。"},
        {.name = "footer",
         .valueName = u"文字",
         .reading = Reading::Text,
         .help = u"页脚文字，占位符同页眉。"},
        {.name = "body-font",
         .valueName = u"字体",
         .reading = Reading::Font,
         .settings = {of(&PS::bodyFont)},
         .help =
             u"说明文字字体：名称,磅数（{range}）[,bold][,italic][,underline][,strikeout]，默认 {initial}。"},
        {.name = "header-font",
         .valueName = u"字体",
         .reading = Reading::Font,
         .settings = {of(&PS::headerFont)},
         .help = u"页眉字体，写法同上，默认 {initial}。"},
        {.name = "footer-font",
         .valueName = u"字体",
         .reading = Reading::Font,
         .settings = {of(&PS::footerFont)},
         .help = u"页脚字体，写法同上，默认 {initial}。"},
        {.name = "optimise",
         .valueName = u"{min}-{max}",
         .reading = Reading::Number,
         .settings = {of(&PS::optimisation)},
         .help =
             u"图片优化：0 不优化，1-5 优化到 50K-250K（大图先缩小到格子的 2 至 3 倍）。默认 {initial}。"},
        {.name = "format",
         .valueName = u"格式",
         .reading = Reading::Format,
         .settings = {of(&PS::imageFormat)},
         .help = u"输出格式：{words}（每页一个图片文件），或 pdf（每个作业一个 PDF 文件）。默认 {initial}。",
         .words = &imageFormatNames},
        {.name = "printer",
         .valueName = u"打印机",
         .reading = Reading::Text,
         .help = u"不写文件，而把每个作业作为一个文档送到这台打印机（名称见 --list-printers）。"},
        {.name = "copies",
         .valueName = u"份数",
         .reading = Reading::Number,
         .settings = {of(&PS::copies)},
         .help = u"送打印机时：打印份数（{range}，0 也打印一份），默认 {initial}。"},
        {.name = "wait",
         .valueName = u"秒",
         .reading = Reading::Number,
         .settings = {&SettingsTable::queueWait()},
         .help = u"送打印机时：打印队列已满，最多等多少秒（{range}），还送不进去就放弃。默认 {initial}。"},
        {.name = "list-printers", .help = u"列出本机的打印机（默认打印机带“*”），不做其它事。"},
        {.name = "photo-area",
         .valueName = u"左,上,宽,高",
         .reading = Reading::Area,
         .settings = {of(&PS::photoArea)},
         .help = u"照片区在格子中的位置：左,上,宽,高（格子宽高的比例，如 0,0,1,0.9；每个数 {range}）。"
                 u"默认照片在上、说明文字条在下。"},
        {.name = "text-area",
         .valueName = u"左,上,宽,高",
         .reading = Reading::Area,
         .settings = {of(&PS::textArea)},
         .help = u"文字区在格子中的位置，写法同上。"},
        {.name = "photo-size",
         .valueName = u"尺寸",
         .reading = Reading::PhotoSize,
         .settings = {of(&PS::photoWidth), of(&PS::photoHeight)},
         .help = u"照片按这个尺寸印出：{words}，或 宽x高（毫米，精确到 0.1 毫米，如 25x35）。"
                 u"每张卡片是这个尺寸的照片，下面是说明文字；每页的行数和列数按纸张、页边距和间距自动算出，"
                 u"能放多少放多少，居中排列。不能与 --grid、--photo-area、--text-area 一起用。",
         .words = &photoSizeNames},
        {.name = "cut-marks",
         .help =
             u"印出裁切线：在页边距和间距里，每张卡片的边上各有一段 0.1 毫米粗、3 毫米长的线；"
             u"间距为 0 时相邻卡片共用一条。照片打印方式为 5 且间距至少 2 毫米时，照片向间距里多印 1 毫米。"},
        {.name = "copies-each",
         .valueName = u"张数",
         .reading = Reading::Number,
         .settings = {of(&PS::copiesEach)},
         .help = u"每行的卡片连续印几张（{range}），默认 {initial}；"
                 u"清单中有“份数”一栏时，每行按该栏（0 不印），该栏空的或不是张数的行按本选项。"},
        {.name = "quiet", .help = u"不显示进度，只显示结果。"},
    };
    return options;
}

// Writes a setting's range as boxes show its numbers: "-1200 到 1200".
QString range(const Setting &setting)
{
    // Both ends go through shown(), as do the plain numbers in initialText(), so a range and its
    // initial value appear in the same unit. Both texts are passed in one arg() call, so neither
    // is searched for place markers.
    return QStringLiteral("%1 到 %2").arg(setting.shown(setting.minimum), setting.shown(setting.maximum));
}

// Writes a setting's initial value as the option's value writes it.
QString initialText(const Setting &setting)
{
    // The unit decides where the initial value is found: fonts and column roles are read from a
    // default-made record through the setting's member pointer, the others from the number in
    // setting.initial.
    switch (setting.unit) {
    case SettingUnit::Font: {
        const FontSpec font = PrintSettings::windowDefaults().*setting.font;
        // Gives only the name and the size, the two parts a font value must have; flags such as
        // bold are not written. A font named Arial of size 9 would read "Arial,9".
        return QStringLiteral("%1,%2").arg(font.name).arg(font.size);
    }
    // One column and a list of columns are both held as the text the user would type, so the same
    // member access serves both and no number is formatted.
    case SettingUnit::Column:
    case SettingUnit::Columns:
        return ColumnRoles().*setting.role;
    case SettingUnit::ImageFormat:
        // The setting stores the format as a number, but the option is typed as a name, so the
        // number is looked up to give the word the user would write.
        return QLatin1String(ImageFormats::of(setting.initial).name);
    default:
        return setting.shown(setting.initial);
    }
}

// Takes int members only, which is all batchDescription() asks of it; fonts are not ints and are
// read there from the defaults directly.
QString initial(int PS::*member)
{
    return initialText(SettingsTable::of(member));
}

} // namespace

// The span looks into the static table and copies nothing. It stays valid because that vector is
// const and lives until the program ends.
std::span<const BatchOption> batchOptions()
{
    return table();
}

QString helpText(const BatchOption &option)
{
    // Works on a fresh copy, so the template in the table keeps its placeholders for the next
    // call.
    QString text = QString::fromUtf16(option.help);
    // Taking front() of an empty vector is undefined, so options without settings, such as --job,
    // skip this block. A {range} or {initial} in such an option's help would therefore stay in the
    // text as written.
    if (!option.settings.empty()) {
        const Setting &first = *option.settings.front();
        QStringList initials;
        for (const Setting *setting : option.settings)
            initials << initialText(*setting);
        // A placeholder that does not occur is simply not replaced, so all three can be tried on
        // every option with settings. Initial values 5 and 5 of a grid are joined as "5x5", while
        // four margins of 5 would give "5,5,5,5", each in the form the option itself accepts.
        text.replace(QLatin1String("{range}"), range(first))
            .replace(QLatin1String("{initial}"),
                     initials.join(QLatin1Char(option.reading == Reading::Grid ? 'x' : ',')))
            .replace(QLatin1String("{entries}"), QString::number(first.maxEntries));
    }
    // Filled in last, so the words themselves are not searched for the other placeholders. The
    // list is fetched through a function at each call and is not stored in the table.
    if (option.words)
        text.replace(QLatin1String("{words}"), option.words());
    return text;
}

QCommandLineOption commandLineOption(const BatchOption &option)
{
    QStringList names{QLatin1String(option.name)};
    // The short name goes in front, giving "h", "help" for the help option; Qt treats both as
    // names of the same option.
    if (option.shortName)
        names.prepend(QLatin1String(option.shortName));
    // What makes a switch for Qt is the missing value name, not the reading. An option that takes
    // a value must have a value name, or Qt would not accept one for it.
    if (!option.valueName)
        return QCommandLineOption(names, helpText(option));
    QString valueName = QString::fromUtf16(option.valueName);
    // Options such as --folder have a value name but no settings, so their name is used unchanged
    // and front() is not reached.
    if (!option.settings.empty()) {
        const Setting &first = *option.settings.front();
        // These are the stored numbers, not the shown() form that {range} uses, because the value
        // name is a compact hint: a range of 0 to 6 turns "{min}-{max}" into "0-6".
        valueName.replace(QLatin1String("{min}"), QString::number(first.minimum))
            .replace(QLatin1String("{max}"), QString::number(first.maximum));
    }
    return QCommandLineOption(names, helpText(option), valueName);
}

QString batchDescription()
{
    // The paper and the font come from this record, while the numbers below come from the settings
    // table through initial(). The two sources have to agree for the description to be true.
    const PrintSettings defaults = PrintSettings::windowDefaults();
    const FontSpec font = defaults.bodyFont;
    // Each of the two strings has its own arg() call, so the markers run from %1 to %9 in the
    // first and start again at %1 in the second. The order of the arguments must follow the
    // markers when the text is edited. The spacing told is that of the rows.
    return QStringLiteral(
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
              .arg(initial(&PS::rowSpacing), font.name, QString::number(font.size), initial(&PS::imageFormat),
                   initial(&PS::optimisation));
}

std::span<const BatchArgument> batchArguments()
{
    // Static, because the returned span only points at the array and would dangle if it were a
    // local. The order is that of the command line: the list first, then the output folder.
    static const BatchArgument arguments[] = {
        {u"清单文件",
         u"图片清单：表格文本，或表格文件（xlsx ods xls csv tsv，单元格里的照片也一起打印）；"
         u"其中的相对路径从清单所在的文件夹找起。用 --folder 或 --job 时不写。"},
        {u"输出文件夹",
         u"写入图片文件或 PDF 文件的文件夹（不存在则创建）；"
         u"用 --print-table、--check、--save-job 或 --printer 时不写。"},
    };
    return arguments;
}
