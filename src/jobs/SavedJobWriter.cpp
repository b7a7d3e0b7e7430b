#include "core/SettingsTable.h"
#include "jobs/JobCutter.h"
#include "jobs/JobPaths.h"
#include "jobs/SavedJob.h"
#include "jobs/SavedJobFormat.h"
#include "output/files/ImageFormats.h"
#include "output/files/OutputFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace SavedJobFormat;

namespace {

QString alignmentName(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return Alignments.at(2);
    if (alignment & Qt::AlignHCenter)
        return Alignments.at(1);
    return Alignments.at(0);
}

// Gives a card fraction as the shortest number that reads back as the same float ("0.9", not
// "0.8999999761581421"), within the bounds a file may hold.
double fractionNumber(float value, const Setting &setting)
{
    if (std::isnan(value))
        value = 0.0f;
    value = std::clamp(value, float(setting.minimum), float(setting.maximum));
    char text[64];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    double shortest = 0.0;
    const std::from_chars_result read = std::from_chars(text, written.ptr, shortest);
    if (written.ec != std::errc() || read.ec != std::errc() || float(shortest) != value)
        return double(value);
    return shortest;
}

QJsonObject fontObject(const FontSpec &font, const Setting &setting)
{
    return {{QStringLiteral("name"), font.name},
            {QStringLiteral("size"), std::clamp(font.size, setting.minimum, setting.maximum)},
            {QStringLiteral("bold"), font.bold != 0},
            {QStringLiteral("italic"), font.italic != 0},
            {QStringLiteral("underline"), font.underline != 0},
            {QStringLiteral("strikeOut"), font.strikeOut != 0}};
}

QJsonObject areaObject(const CardRect &area, const Setting &setting)
{
    return {{QStringLiteral("left"), fractionNumber(area.left, setting)},
            {QStringLiteral("top"), fractionNumber(area.top, setting)},
            {QStringLiteral("width"), fractionNumber(area.width, setting)},
            {QStringLiteral("height"), fractionNumber(area.height, setting)}};
}

// Gives one setting as the file holds it, at its bound when the record holds more (rows and columns
// of 0 or less, the same 5 × 5 grid, as 0).
QJsonValue settingValue(const PrintSettings &s, const Setting &setting)
{
    switch (setting.unit) {
    case SettingUnit::Text:
        return s.*setting.text;
    case SettingUnit::Font:
        return fontObject(s.*setting.font, setting);
    case SettingUnit::Fraction:
        return areaObject(s.*setting.area, setting);
    case SettingUnit::Flag:
        return s.*setting.number != 0;
    case SettingUnit::ImageFormat:
        // A record never confirmed holds 0: the window would show and keep "jpg格式".
        return QLatin1String(ImageFormats::of(s.*setting.number).name);
    default:
        return std::clamp(s.*setting.number, setting.minimum, setting.maximum);
    }
}

// Fills the settings and the card objects, each setting under its key.
void settingsObjects(const PrintSettings &s, QJsonObject &settings, QJsonObject &card)
{
    for (const Setting &setting : SettingsTable::printSettings())
        (setting.unit == SettingUnit::Fraction ? card : settings)
            .insert(QLatin1String(setting.key), settingValue(s, setting));
}

// Writes an object over several lines, its first line where it stands, the others indented.
QByteArray indented(const QJsonObject &object, int depth)
{
    QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented).trimmed();
    return text.replace("\n", "\n" + QByteArray(4 * depth, ' '));
}

// Writes an array with one element to a line, each element on one line: a row of the table reads as
// the row it is.
QByteArray onePerLine(const QJsonArray &array, int depth)
{
    if (array.isEmpty())
        return "[]";
    const QByteArray inner(4 * (depth + 1), ' ');
    QByteArray text = "[\n";
    for (qsizetype i = 0; i < array.size(); ++i)
        text += inner + compact(array.at(i)) + (i + 1 < array.size() ? ",\n" : "\n");
    return text + QByteArray(4 * depth, ' ') + "]";
}

} // namespace

QByteArray SavedJob::toJson(const QString &folder) const
{
    const QDir dir(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const int location = JobCutter::columnIndex(roles.locationColumn);

    QJsonArray columnArray;
    for (const PictureTable::Column &column : columns)
        columnArray.append(QJsonObject{{QStringLiteral("title"), column.title},
                                       {QStringLiteral("width"), std::clamp(column.width, 0, MaxColumnWidth)},
                                       {QStringLiteral("align"), alignmentName(column.alignment)}});
    QJsonArray rowArray;
    for (const QStringList &row : rows) {
        QJsonArray cells;
        for (qsizetype k = 0; k < columns.size(); ++k) {
            const QString cell = row.value(k);
            cells.append(k == location ? JobPaths::kept(cell, dir) : cell);
        }
        rowArray.append(cells);
    }
    QJsonObject roleObject;
    for (const Setting &role : SettingsTable::columnRoles())
        roleObject.insert(QLatin1String(role.key),
                          role.role ? QJsonValue(roles.*role.role) : QJsonValue(roles.*role.roleFlag));
    QJsonObject settingsObject;
    QJsonObject card;
    settingsObjects(settings, settingsObject, card);

    // The top is written by hand, so that the format and version come first and the table, the
    // longest part, last, each of its rows on a line of its own.
    QByteArray text = "{\n";
    const auto member = [&text](const char *key, const QByteArray &value, bool last = false) {
        text += "    \"" + QByteArray(key) + "\": " + value + (last ? "\n" : ",\n");
    };
    member("format", compact(FormatName));
    member("version", compact(QStringLiteral("%1.%2").arg(MajorVersion).arg(MinorVersion)));
    member("header", compact(header));
    member("footer", compact(footer));
    member("columnRoles", indented(roleObject, 1));
    member("settings", indented(settingsObject, 1));
    member("card", indented(card, 1));
    member("table",
           "{\n        \"columns\": " + onePerLine(columnArray, 2)
               + ",\n        \"rows\": " + onePerLine(rowArray, 2) + "\n    }",
           true);
    return text + "}\n";
}

QString SavedJob::save(const QString &path) const
{
    const QFileInfo info(path);
    const auto failed = [&path](const QString &why) {
        return QStringLiteral("作业没有保存到“%1”：%2。").arg(path, why);
    };
    if (info.isSymLink())
        return failed(QStringLiteral("这是一个链接，不往链接指向的文件里写"));
    if (info.isDir())
        return failed(QStringLiteral("这是一个文件夹"));
    // The file is written whole beside the old job and put in its place only then: a full disk or
    // any other failure leaves the old job as it was.
    OutputFile file(info.absolutePath());
    if (file.isOpen()) {
        const QByteArray text = toJson(info.absolutePath());
        file.device().write(text);
        if (file.replace(info.absoluteFilePath()))
            return QString();
    }
    return failed(file.error());
}
