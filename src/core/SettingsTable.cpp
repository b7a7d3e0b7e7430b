/*
 * Describes the print settings, the column roles and the queue wait as constant entries, and
 * answers range questions from them. Each table entry ties a key and its bounds to a member
 * pointer, so of() finds an entry by the member it describes, and roleOutOfRange() reads a record
 * through the same pointer. Typed text passes through TypedNumber into the unit the record holds
 * before it meets the bounds. rangeText() turns those same bounds into messages, so a bound
 * changed in a table changes both the check and its wording.
 */
#include "core/SettingsTable.h"

#include "core/TypedNumber.h"

#include <algorithm>
#include <limits>

namespace {

using namespace SettingsBounds;
using U = SettingUnit;
using PS = PrintSettings;

constexpr int Alignments = 3; // left, centred, right (the caption numbers them its own way)
// Formats are numbered from 1, so this count is itself the maximum in the table; the choices are
// indexed from 0 and take their count less one.
constexpr int ImageFormats = 5;
constexpr int OptimisationLevels = 6; // none, then 50K to 250K
// A table pasted from a spreadsheet has far fewer columns; a number beyond them names no column.
constexpr int MaxColumn = 10000;
// A caption is a line per entry: a hundred lines no longer fit on any card.
constexpr int MaxCaptionEntries = 100;

// Designated initialisers have to follow the order in which Setting declares its members, and
// whatever is left out keeps its default: orientation, without .initial, starts at 0. Bounds and
// initial values are in the unit the record holds, so the paper width of 2100 is 210 mm. Each
// entry sets exactly one member pointer, and find() relies on the others being null. Moving an
// entry changes the order in which job files list the settings.
const Setting Settings[] = {
    {.key = "printer", .name = u"打印机", .unit = U::Text, .text = &PS::printerName},
    {.key = "copies",
     .name = u"打印份数",
     .unit = U::Count,
     .minimum = 0,
     .maximum = Copies,
     .initial = 1,
     .number = &PS::copies,
     .lowerTakenAsMinimum = true},
    {.key = "orientation",
     .name = u"打印方向",
     .unit = U::Choice,
     .minimum = 0,
     .maximum = 1,
     .number = &PS::orientation},
    {.key = "paperWidth",
     .name = u"纸张宽度",
     .unit = U::Millimetres,
     .minimum = 0,
     .maximum = PaperSide,
     .initial = 2100,
     .number = &PS::paperWidth},
    {.key = "paperHeight",
     .name = u"纸张高度",
     .unit = U::Millimetres,
     .minimum = 0,
     .maximum = PaperSide,
     .initial = 2970,
     .number = &PS::paperHeight},
    {.key = "marginTop",
     .name = u"上边距",
     .unit = U::Millimetres,
     .minimum = -Length,
     .maximum = Length,
     .initial = 200,
     .number = &PS::marginTop},
    {.key = "marginBottom",
     .name = u"下边距",
     .unit = U::Millimetres,
     .minimum = -Length,
     .maximum = Length,
     .initial = 180,
     .number = &PS::marginBottom},
    {.key = "marginLeft",
     .name = u"左边距",
     .unit = U::Millimetres,
     .minimum = -Length,
     .maximum = Length,
     .initial = 50,
     .number = &PS::marginLeft},
    {.key = "marginRight",
     .name = u"右边距",
     .unit = U::Millimetres,
     .minimum = -Length,
     .maximum = Length,
     .initial = 150,
     .number = &PS::marginRight},
    {.key = "headerOffset",
     .name = u"页眉距顶端",
     .unit = U::Millimetres,
     .minimum = -Length,
     .maximum = Length,
     .initial = 110,
     .number = &PS::headerOffset},
    {.key = "footerOffset",
     .name = u"页脚距底端",
     .unit = U::Millimetres,
     .minimum = -Length,
     .maximum = Length,
     .initial = 140,
     .number = &PS::footerOffset},
    {.key = "bodyFont",
     .name = u"正文字体",
     .unit = U::Font,
     .minimum = 1,
     .maximum = FontSize,
     .font = &PS::bodyFont},
    {.key = "headerFont",
     .name = u"页眉字体",
     .unit = U::Font,
     .minimum = 1,
     .maximum = FontSize,
     .font = &PS::headerFont},
    {.key = "footerFont",
     .name = u"页脚字体",
     .unit = U::Font,
     .minimum = 1,
     .maximum = FontSize,
     .font = &PS::footerFont},
    {.key = "headerAlign",
     .name = u"页眉对齐",
     .unit = U::Choice,
     .minimum = 0,
     .maximum = Alignments - 1,
     .initial = 1,
     .number = &PS::headerAlign},
    {.key = "footerAlign",
     .name = u"页脚对齐",
     .unit = U::Choice,
     .minimum = 0,
     .maximum = Alignments - 1,
     .initial = 1,
     .number = &PS::footerAlign},
    {.key = "captionAlign",
     .name = u"说明文本对齐方式",
     .unit = U::Choice,
     .minimum = 0,
     .maximum = Alignments - 1,
     .number = &PS::captionAlign},
    {.key = "fitMode",
     .name = u"照片打印方式",
     .unit = U::Choice,
     .minimum = 0,
     .maximum = FitModes - 1,
     .number = &PS::fitMode},
    {.key = "rows",
     .name = u"每页行数",
     .unit = U::Count,
     .minimum = 0,
     .maximum = Count,
     .initial = 5,
     .number = &PS::rows,
     .lowerTakenAsMinimum = true},
    {.key = "columns",
     .name = u"每页列数",
     .unit = U::Count,
     .minimum = 0,
     .maximum = Count,
     .initial = 5,
     .number = &PS::columns,
     .lowerTakenAsMinimum = true},
    {.key = "rowSpacing",
     .name = u"图片行间距",
     .unit = U::Tenths,
     .minimum = -Spacing,
     .maximum = Spacing,
     .initial = 10,
     .number = &PS::rowSpacing},
    {.key = "columnSpacing",
     .name = u"图片列间距",
     .unit = U::Tenths,
     .minimum = -Spacing,
     .maximum = Spacing,
     .initial = 10,
     .number = &PS::columnSpacing},
    {.key = "toImageFiles",
     .name = u"打印成图片",
     .unit = U::Flag,
     .minimum = 0,
     .maximum = 1,
     .number = &PS::toImageFiles},
    {.key = "imageFormat",
     .name = u"图片格式",
     .unit = U::ImageFormat,
     .minimum = 1,
     .maximum = ImageFormats,
     .initial = 2,
     .number = &PS::imageFormat},
    {.key = "optimisation",
     .name = u"图片优化",
     .unit = U::Choice,
     .minimum = 0,
     .maximum = OptimisationLevels - 1,
     .initial = 3,
     .number = &PS::optimisation},
    {.key = "photoArea",
     .name = u"照片区",
     .unit = U::Fraction,
     .minimum = -CardFraction,
     .maximum = CardFraction,
     .area = &PS::photoArea},
    {.key = "textArea",
     .name = u"文字区",
     .unit = U::Fraction,
     .minimum = -CardFraction,
     .maximum = CardFraction,
     .area = &PS::textArea},
    {.key = "photoWidth",
     .name = u"照片宽度",
     .unit = U::Millimetres,
     .minimum = 0,
     .maximum = PaperSide,
     .number = &PS::photoWidth,
     .addedLater = true},
    {.key = "photoHeight",
     .name = u"照片高度",
     .unit = U::Millimetres,
     .minimum = 0,
     .maximum = PaperSide,
     .number = &PS::photoHeight,
     .addedLater = true},
    {.key = "cutMarks",
     .name = u"裁切线",
     .unit = U::Flag,
     .minimum = 0,
     .maximum = 1,
     .number = &PS::cutMarks,
     .addedLater = true},
    {.key = "copiesEach",
     .name = u"每张打印份数",
     .unit = U::Count,
     .minimum = 0,
     .maximum = CopiesEach,
     .initial = 1,
     .number = &PS::copiesEach,
     .lowerTakenAsMinimum = true,
     .addedLater = true},
};

// Location and category must name a column, so they start at 1, while the caption accepts 0 for no
// column. The numbers are held as typed text, hence `role` instead of `number`. groupByCategory
// sets only roleFlag, and its null `role` tells loops over this table to pass it by.
const Setting Roles[] = {
    {.key = "location",
     .name = u"图片位置列",
     .unit = U::Column,
     .minimum = 1,
     .maximum = MaxColumn,
     .role = &ColumnRoles::locationColumn},
    {.key = "category",
     .name = u"图片分类列",
     .unit = U::Column,
     .minimum = 1,
     .maximum = MaxColumn,
     .role = &ColumnRoles::categoryColumn},
    {.key = "caption",
     .name = u"图片说明列",
     .unit = U::Columns,
     .minimum = 0,
     .maximum = MaxColumn,
     .role = &ColumnRoles::captionColumns,
     .maxEntries = MaxCaptionEntries},
    {.key = "groupByCategory",
     .name = u"按分类分别打印",
     .unit = U::Flag,
     .minimum = 0,
     .maximum = 1,
     .roleFlag = &ColumnRoles::groupByCategory},
};

// At most a day: a queue that has not moved for that long is not going to.
const Setting QueueWait{.key = nullptr,
                        .name = u"等待打印队列的时间",
                        .unit = U::Seconds,
                        .minimum = 1,
                        .maximum = 24 * 60 * 60,
                        .initial = 600};

// Compares one pointer field of each entry with the member asked for. Entries of another kind hold
// null in that field, which equals no real member, so they are passed over: a search for bodyFont
// in `font` skips the printer, copies and margins. The first match wins, so a member should appear
// in one entry only.
template <typename Member>
const Setting &find(std::span<const Setting> table, Member Setting::*field, Member member)
{
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const Setting &s) { return s.*field == member; });
    // A member that is looked up must have an entry. The check exists only in builds with
    // assertions on, and the result is dereferenced either way.
    Q_ASSERT(found != table.end());
    return *found;
}

} // namespace

// Gives a phrase that continues the setting's name and takes its numbers from the entry's own
// bounds. Only Millimetres converts them: a bound of 12000 tenths is told as 1200, while the other
// units print the number as it is held.
QString Setting::rangeText() const
{
    switch (unit) {
    case SettingUnit::Millimetres:
        return QStringLiteral("应在 %1 到 %2 毫米之间")
            .arg(TypedNumber::tenthsText(minimum), TypedNumber::tenthsText(maximum));
    case SettingUnit::Tenths:
        return QStringLiteral("应在 %1 到 %2（0.1毫米）之间").arg(minimum).arg(maximum);
    case SettingUnit::Seconds:
        return QStringLiteral("应在 %1 到 %2 秒之间").arg(minimum).arg(maximum);
    // Begins with 的字号 because the range limits the size and not the face; after the name it reads
    // 正文字体的字号应在….
    case SettingUnit::Font:
        return QStringLiteral("的字号应在 %1 到 %2 磅之间").arg(minimum).arg(maximum);
    case SettingUnit::Fraction:
        return QStringLiteral("应在 %1 到 %2 之间（格子宽高的比例）").arg(minimum).arg(maximum);
    case SettingUnit::Column:
        return QStringLiteral("应是 %1 到 %2 之间的列号").arg(minimum).arg(maximum);
    case SettingUnit::Columns:
        return QStringLiteral("应是 %1 到 %2 之间的列号，用逗号分隔，最多 %3 个")
            .arg(minimum)
            .arg(maximum)
            .arg(maxEntries);
    // Count, Choice, ImageFormat and Flag have no wording of their own. Where low input is raised
    // to the minimum, nothing typed can be too low, so a lower bound would only mislead.
    default:
        if (lowerTakenAsMinimum)
            return QStringLiteral("最多是 %1").arg(maximum);
        return QStringLiteral("应在 %1 到 %2 之间").arg(minimum).arg(maximum);
    }
}

// Goes the opposite way to typedValue(): 205 in Millimetres gives "20.5", which reads back as 205,
// while 10 in Tenths stays "10".
QString Setting::shown(int value) const
{
    return unit == SettingUnit::Millimetres ? TypedNumber::tenthsText(value) : QString::number(value);
}

// Gives the value in the unit of the record, ready to compare or store: "20.5" is 205 for
// Millimetres but 20 for Tenths. Only the lower side is adjusted. For rows, "-3" becomes 0, but a
// number above the maximum comes back unchanged, so that within() can still refuse it.
int Setting::typedValue(const QString &typed) const
{
    const int value = unit == SettingUnit::Millimetres ? TypedNumber::readTenths(typed)
                                                       : TypedNumber::readInt(typed);
    return lowerTakenAsMinimum ? std::max(minimum, value) : value;
}

// An empty box reads as 0, so it passes where the range includes 0 and fails where the minimum is
// 1, as for a font size or the queue wait.
bool Setting::typedWithin(const QString &typed) const
{
    return within(typedValue(typed));
}

// Meant for Column and Columns entries; any other unit would be read as a list. An empty location
// reads as 0 and is refused, its minimum being 1, while "3abc" reads as 3 and passes.
bool Setting::roleWithin(const QString &typed) const
{
    if (unit == SettingUnit::Column)
        return within(TypedNumber::readInt(typed));
    // The number of entries is compared first, so a list that is too long is refused whatever it
    // names. An empty entry reads as 0, which the caption's minimum allows.
    const QStringList entries = ColumnRoles::captionEntries(typed);
    return entries.size() <= maxEntries
        && std::all_of(entries.begin(), entries.end(),
                       [this](const QString &entry) { return within(TypedNumber::readInt(entry)); });
}

namespace SettingsTable {

// The span views a static array, so references and pointers to its entries stay valid while the
// program runs.
std::span<const Setting> printSettings()
{
    return Settings;
}

// Holds a flag beside the text roles, so check `role` for null before reading through it.
std::span<const Setting> columnRoles()
{
    return Roles;
}

// This entry stands outside both tables, with a null key and no member pointer: use its name,
// range and conversions, but never look for its value in a record.
const Setting &queueWait()
{
    return QueueWait;
}

// The member's type picks the overload, and each overload searches the field of that type. Flags
// such as cutMarks are held as int, so they are found here too.
const Setting &of(int PrintSettings::*member)
{
    return find(printSettings(), &Setting::number, member);
}

const Setting &of(FontSpec PrintSettings::*member)
{
    return find(printSettings(), &Setting::font, member);
}

const Setting &of(CardRect PrintSettings::*member)
{
    return find(printSettings(), &Setting::area, member);
}

// Searches the roles, not the print settings. The printer's name is a QString of PrintSettings and
// has no overload, as it has no range to ask for.
const Setting &of(QString ColumnRoles::*member)
{
    return find(columnRoles(), &Setting::role, member);
}

// Goes in table order, so with both location and caption out of range, location is the one
// reported. The pointer leads into the static table and gives the caller the name and range for a
// message.
const Setting *roleOutOfRange(const ColumnRoles &roles)
{
    for (const Setting &role : columnRoles())
        if (role.role && !role.roleWithin(roles.*role.role))
            return &role;
    return nullptr;
}

} // namespace SettingsTable
