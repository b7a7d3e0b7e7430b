/*
 * Turns the bytes of a job file back into a SavedJob, or into a message saying what is wrong. open
 * checks the path, reads the file under a size limit and hands the text to fromJson, which settles
 * format and version before it reads roles, header, footer, settings and table. Those reads share
 * one Reader, whose error keeps the first fault while later reads go on with harmless values, so
 * the job may be used only after error is found empty at the end. Picture paths are resolved last,
 * since the roles name the column that holds them.
 */
#include "core/MessageText.h"
#include "core/SettingsTable.h"
#include "jobs/JobCutter.h"
#include "jobs/JobPaths.h"
#include "jobs/SavedJob.h"
#include "jobs/SavedJobFormat.h"
#include "output/files/FdDevice.h"
#include "output/files/ImageFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>

using namespace SavedJobFormat;

namespace {

// A job of 100,000 rows takes a few tens of megabytes; a larger file is not a job of ours, and
// is not read into memory whole.
constexpr qint64 MaxJobFileBytes = qint64(256) * 1024 * 1024;

// Shows what a value was, for a message: as the file writes it, cut short.
QString shown(const QJsonValue &value)
{
    return MessageText::shortened(QString::fromUtf8(compact(value)));
}

// Takes the fields of the file, each checked where it enters; the first thing wrong is kept
// and every later read gives a harmless value. A field of the settings table is named by its key
// and, after it, by the name the program gives it.
class Reader {
public:
    // Empty as long as nothing is wrong. The table loops and fromJson test it to decide whether to
    // go on.
    QString error;

    void fail(const QString &what)
    {
        // Later faults are often mere consequences: without "settings" an empty object is read in
        // its place and its fields are missing too, yet the message still names "settings".
        if (error.isEmpty())
            error = what;
    }

    QJsonValue field(const QJsonObject &object, const QString &path, const char *key)
    {
        // A missing key gives Undefined, while a null written in the file is a value; null
        // therefore passes here and is refused by the caller's check of the kind.
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            fail(QStringLiteral("缺少“%1”").arg(name(path, key)));
        return value;
    }

    QJsonObject object(const QJsonObject &in, const QString &path, const char *key,
                       const QString &called = QString())
    {
        // A value of another kind turns into an empty object here, so callers can go on reading
        // fields from it without a test of their own.
        return typed(in, path, key, called, &QJsonValue::isObject, QStringLiteral("对象 {…}")).toObject();
    }

    QJsonArray array(const QJsonObject &in, const QString &path, const char *key)
    {
        return typed(in, path, key, {}, &QJsonValue::isArray, QStringLiteral("数组 […]")).toArray();
    }

    QString text(const QJsonObject &in, const QString &path, const char *key,
                 const QString &called = QString())
    {
        return typed(in, path, key, called, &QJsonValue::isString, QStringLiteral("文字")).toString();
    }

    bool flag(const QJsonObject &in, const QString &path, const char *key, const QString &called = QString())
    {
        return typed(in, path, key, called, &QJsonValue::isBool, QStringLiteral("true 或 false")).toBool();
    }

    int integer(const QJsonObject &in, const QString &path, const char *key, int minimum, int maximum,
                const QString &called = QString(), const QString &unit = QString())
    {
        const QJsonValue value = field(in, path, key);
        // field has already told that it is missing, so the range message below is for values that
        // are there.
        if (value.isUndefined())
            return 0;
        const double number = value.toDouble();
        // The value is checked as a double first: a number beyond an int must not be converted.
        if (!value.isDouble() || !(number >= minimum && number <= maximum) || number != std::trunc(number)) {
            fail(QStringLiteral("%1应是 %2 到 %3 之间的整数%4，这里是 %5")
                     .arg(label(path, key, called))
                     .arg(minimum)
                     .arg(maximum)
                     .arg(unit, shown(value)));
            return 0;
        }
        return int(number);
    }

    float fraction(const QJsonObject &in, const QString &path, const char *key, const Setting &setting)
    {
        const QJsonValue value = field(in, path, key);
        if (value.isUndefined())
            return 0.0f;
        const double number = value.toDouble();
        if (!value.isDouble() || !setting.within(number)) {
            fail(QStringLiteral("%1应是 %2 到 %3 之间的数，这里是 %4")
                     .arg(label(path, key, setting.displayName()))
                     .arg(setting.minimum)
                     .arg(setting.maximum)
                     .arg(shown(value)));
            return 0.0f;
        }
        // The writer stores the shortest decimal that converts back to the same float, so 0.9 in
        // the file becomes the very float that was saved.
        return float(number);
    }

    // Reads one of the names given and gives its index.
    int choice(const QJsonObject &in, const QString &path, const char *key, const QStringList &names,
               const QString &called = QString())
    {
        const QJsonValue value = field(in, path, key);
        if (value.isUndefined())
            return 0;
        // Text that is not in the list and a value that is not text both end as -1 and share one
        // message. Names must match in letter case as well.
        const qsizetype index = value.isString() ? names.indexOf(value.toString()) : -1;
        if (index < 0) {
            fail(QStringLiteral("%1应是 %2 之一，这里是 %3")
                     .arg(label(path, key, called), names.join(QStringLiteral("、")), shown(value)));
            // Callers use the result as an index at once, before they look at error, so a failed
            // read must still give an index that a non-empty list has.
            return 0;
        }
        return int(index);
    }

    // Reads a column role: text, naming columns within its range as the print group reads them.
    QString role(const QJsonObject &in, const QString &path, const Setting &setting)
    {
        const QString typed = text(in, path, setting.key, setting.displayName());
        // Once something is wrong the text may be only a stand-by value, so its range is not
        // looked at.
        if (error.isEmpty() && !setting.roleWithin(typed)) {
            fail(
                QStringLiteral("%1%2，这里是 %3")
                    .arg(label(path, setting.key, setting.displayName()), setting.rangeText(), shown(typed)));
            return QString();
        }
        return typed;
    }

    static QString name(const QString &path, const char *key)
    {
        // Fields at the top of the file have an empty path and keep their bare key, as in
        // "header"; deeper ones are joined by dots, as in "table.columns".
        return path.isEmpty() ? QLatin1String(key) : path + QLatin1Char('.') + QLatin1String(key);
    }

    // Names a field for a message: “settings.rows”（每页行数）.
    static QString label(const QString &path, const char *key, const QString &called)
    {
        const QString quoted = QStringLiteral("“%1”").arg(name(path, key));
        return called.isEmpty() ? quoted : quoted + QStringLiteral("（%1）").arg(called);
    }

private:
    // Gives the field, told as wrong when it is there but not of the kind asked for.
    QJsonValue typed(const QJsonObject &in, const QString &path, const char *key, const QString &called,
                     bool (QJsonValue::*isKind)() const, const QString &kind)
    {
        // The value is returned even when its kind is wrong: the caller's toObject, toArray,
        // toString or toBool then turns it into an empty or false one.
        const QJsonValue value = field(in, path, key);
        if (!value.isUndefined() && !(value.*isKind)())
            fail(QStringLiteral("%1应是%2，这里是 %3").arg(label(path, key, called), kind, shown(value)));
        return value;
    }
};

FontSpec readFont(Reader &r, const QJsonObject &settings, const QString &in, const Setting &setting)
{
    // The font is an object of its own, so messages about its fields carry one more level:
    // "settings", the setting's key, then "size".
    const QString path = Reader::name(in, setting.key);
    const QJsonObject o = r.object(settings, in, setting.key, setting.displayName());
    FontSpec font;
    font.name = r.text(o, path, "name");
    // For a font setting, minimum and maximum bound the size; the writer clamps to the same two
    // numbers, so a size it wrote passes here.
    font.size = r.integer(o, path, "size", setting.minimum, setting.maximum,
                          setting.displayName() + QStringLiteral("的字号"));
    // The record keeps the four styles as numbers, the file as true or false; the writer's test
    // against 0 is the counterpart.
    font.bold = r.flag(o, path, "bold") ? 1 : 0;
    font.italic = r.flag(o, path, "italic") ? 1 : 0;
    font.underline = r.flag(o, path, "underline") ? 1 : 0;
    font.strikeOut = r.flag(o, path, "strikeOut") ? 1 : 0;
    return font;
}

CardRect readArea(Reader &r, const QJsonObject &card, const QString &in, const Setting &setting)
{
    const QString path = Reader::name(in, setting.key);
    const QJsonObject o = r.object(card, in, setting.key, setting.displayName());
    // Values in braces are evaluated from left to right, so of several wrong sides the message
    // names the first in the order left, top, width, height. All four share the bounds of the one
    // setting.
    return {r.fraction(o, path, "left", setting), r.fraction(o, path, "top", setting),
            r.fraction(o, path, "width", setting), r.fraction(o, path, "height", setting)};
}

// Reads every setting of the table from where the file keeps it: the card areas in "card", the
// others in "settings".
PrintSettings readSettings(Reader &r, const QJsonObject &top)
{
    const QString settingsPath = QStringLiteral("settings");
    const QString cardPath = QStringLiteral("card");
    const QJsonObject o = r.object(top, QString(), "settings");
    const QJsonObject card = r.object(top, QString(), "card");
    PrintSettings s;
    // Going through the same table as the writer keeps both sides in step: the unit decides how a
    // value is read and which member of the record receives it.
    for (const Setting &setting : SettingsTable::printSettings()) {
        // Only settings held as a number are excused when missing, and only if marked as added
        // later. One that is present goes through the usual checks below, and other missing
        // settings make the file refused.
        const QString called = setting.displayName();
        // A job saved before the setting was there is opened as it printed then.
        if (setting.addedLater && setting.number && !o.contains(QLatin1String(setting.key))) {
            s.*setting.number = setting.initial;
            continue;
        }
        switch (setting.unit) {
        case SettingUnit::Text:
            s.*setting.text = r.text(o, settingsPath, setting.key, called);
            break;
        case SettingUnit::Font:
            s.*setting.font = readFont(r, o, settingsPath, setting);
            break;
        case SettingUnit::Fraction:
            s.*setting.area = readArea(r, card, cardPath, setting);
            break;
        case SettingUnit::Flag:
            s.*setting.number = r.flag(o, settingsPath, setting.key, called) ? 1 : 0;
            break;
        case SettingUnit::ImageFormat:
            // The file holds the format's name, the record its number. The index found in names()
            // is used in all(), so the two lists must keep the same order; a failed choice gives
            // index 0.
            s.*setting.number = ImageFormats::all()[size_t(r.choice(o, settingsPath, setting.key,
                                                                    ImageFormats::names(), called))]
                                    .number;
            break;
        default: {
            // Lengths are stored in tenths of a millimetre, so the message adds that unit: a user
            // who meant 5 mm has to write 50.
            const bool lengths = setting.unit == SettingUnit::Millimetres
                || setting.unit == SettingUnit::Tenths;
            s.*setting.number = r.integer(o, settingsPath, setting.key, setting.minimum, setting.maximum,
                                          called, lengths ? QStringLiteral("（0.1毫米）") : QString());
        }
        }
    }
    return s;
}

ColumnRoles readRoles(Reader &r, const QJsonObject &top)
{
    const QString path = QStringLiteral("columnRoles");
    const QJsonObject o = r.object(top, QString(), "columnRoles");
    ColumnRoles roles;
    // Each entry points either to a role text or to a flag, and the pointer that is set tells
    // which kind of value the file must hold.
    for (const Setting &setting : SettingsTable::columnRoles()) {
        if (setting.role)
            roles.*setting.role = r.role(o, path, setting);
        else
            roles.*setting.roleFlag = r.flag(o, path, setting.key, setting.displayName());
    }
    return roles;
}

void readTable(Reader &r, const QJsonObject &top, SavedJob &job)
{
    const QString path = QStringLiteral("table");
    const QJsonObject table = r.object(top, QString(), "table");
    // Columns are read before rows because each row is measured against job.columns. On a fault
    // the job stays half filled, and fromJson discards it.
    const QJsonArray columns = r.array(table, path, "columns");
    for (qsizetype i = 0; i < columns.size() && r.error.isEmpty(); ++i) {
        // Messages count from 1, so the first column is told as table.columns[1], although the
        // array starts at 0.
        const QString at = QStringLiteral("table.columns[%1]").arg(i + 1);
        if (!columns.at(i).isObject()) {
            r.fail(QStringLiteral("“%1”应是对象 {…}，这里是 %2").arg(at, shown(columns.at(i))));
            break;
        }
        const QJsonObject c = columns.at(i).toObject();
        PictureTable::Column column;
        column.title = r.text(c, at, "title");
        column.width = r.integer(c, at, "width", 0, MaxColumnWidth);
        // The order must be that of Alignments (left, center, right), for choice gives an index
        // into that list: "center" is 1 and so AlignHCenter.
        const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        column.alignment = alignments[r.choice(c, at, "align", Alignments)];
        job.columns.append(column);
    }
    const QJsonArray rows = r.array(table, path, "rows");
    job.rows.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size() && r.error.isEmpty(); ++i) {
        const QString at = QStringLiteral("table.rows[%1]").arg(i + 1);
        const QJsonArray cells = rows.at(i).toArray();
        // toArray gives an empty array for a value that is no array. In a table without columns
        // its size of 0 would match, so the kind is tested as well.
        if (!rows.at(i).isArray() || cells.size() != job.columns.size()) {
            r.fail(QStringLiteral("“%1”应是 %2 个格子的数组，这里是 %3")
                       .arg(at)
                       .arg(job.columns.size())
                       .arg(shown(rows.at(i))));
            break;
        }
        QStringList row;
        row.reserve(cells.size());
        for (qsizetype k = 0; k < cells.size(); ++k) {
            if (!cells.at(k).isString()) {
                r.fail(QStringLiteral("“%1”的第 %2 格应是文字，这里是 %3")
                           .arg(at)
                           .arg(k + 1)
                           .arg(shown(cells.at(k))));
                // This leaves only the loop over the cells. The short row is still appended below,
                // but the outer loop then stops because error is set.
                break;
            }
            row.append(cells.at(k).toString());
        }
        job.rows.append(row);
    }
}

// Reads the version as "major.minor"; false, with the reason given, when the file cannot be read.
bool readVersion(Reader &r, const QJsonObject &top)
{
    // This is the first read of the Reader, so an error found after it can only concern the
    // version.
    const QString version = r.text(top, QString(), "version");
    if (!r.error.isEmpty())
        return false;
    // At most nine digits keep each part within an int: 999999999 still fits, so toInt cannot
    // overflow.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9})\\.(\\d{1,9})$"));
    const QRegularExpressionMatch m = form.match(version);
    // "1" and "0.9" are refused here: the first has no minor part, the second a major version
    // below 1.
    if (!m.hasMatch() || m.captured(1).toInt() < 1) {
        r.fail(QStringLiteral("“version”应是“%1.%2”这样的版本号，这里是 %3")
                   .arg(SavedJob::MajorVersion)
                   .arg(SavedJob::MinorVersion)
                   .arg(shown(version)));
        return false;
    }
    // Only the major version decides: with MajorVersion 1, "1.7" is read on, its unknown fields
    // ignored, while "2.0" is refused. Fields are read after this, so a newer file is told as
    // newer and not as lacking something.
    if (m.captured(1).toInt() > SavedJob::MajorVersion) {
        r.fail(QStringLiteral("这是更新的 %1 版作业文件，本程序只能打开 %2.x 版，请用更新的 Quillmere 打开")
                   .arg(version)
                   .arg(SavedJob::MajorVersion));
        return false;
    }
    return true;
}

} // namespace

std::optional<SavedJob> SavedJob::fromJson(const QByteArray &given, const QString &folder, QString *error)
{
    // QByteArray shares its data until it is changed, so the text is copied only when a byte order
    // mark has to be removed.
    QByteArray bytes = given;
    if (bytes.startsWith("\xEF\xBB\xBF")) // a byte order mark, as some editors write UTF-8
        bytes.remove(0, 3);
    // The text carries neither file name nor closing full stop; open puts both around it. A caller
    // that wants no message may pass null.
    const auto refuse = [error](const QString &what) {
        if (error)
            *error = what;
        return std::nullopt;
    };
    if (bytes.trimmed().isEmpty())
        return refuse(QStringLiteral("文件是空的"));
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError)
        return refuse(QStringLiteral("不是完整的 JSON 文本（第 %1 个字节附近有误），文件可能不完整或已损坏")
                          .arg(parsed.offset + 1));
    if (!document.isObject())
        return refuse(QStringLiteral("不是 Quillmere 作业文件（最外层应是对象 {…}）"));
    const QJsonObject top = document.object();
    // A missing or non-text "format" reads as empty text and fails the comparison too, so other
    // JSON files are turned away before their fields are judged.
    if (top.value(QLatin1String("format")).toString() != FormatName)
        return refuse(QStringLiteral("不是 Quillmere 作业文件（“format”应是 \"%1\"，这里是 %2）")
                          .arg(FormatName, shown(top.value(QLatin1String("format")))));

    Reader r;
    // Must come before the other reads, which expect the fields of a version this program knows.
    if (!readVersion(r, top))
        return refuse(r.error);
    SavedJob job;
    job.roles = readRoles(r, top);
    job.header = r.text(top, QString(), "header");
    job.footer = r.text(top, QString(), "footer");
    job.settings = readSettings(r, top);
    readTable(r, top, job);
    // The one check for everything read since the version; until here job may hold substitute
    // values.
    if (!r.error.isEmpty())
        return refuse(r.error);

    // Picture paths kept relative to the job's folder are found from wherever it now is.
    const QDir dir(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    // The column index comes from the role's text, so this waits until the roles have been
    // accepted and the rows are complete. The writer picks the column in the same way, and both
    // must agree or other cells would be changed.
    JobPaths::findAll(job.rows, JobCutter::columnIndex(job.roles.locationColumn), dir);
    return job;
}

std::optional<SavedJob> SavedJob::open(const QString &path, QString *error)
{
    const auto refuse = [&path, error](const QString &what) {
        if (error)
            *error = QStringLiteral("无法打开作业文件“%1”：%2。").arg(path, what);
        return std::nullopt;
    };
    // QFileInfo looks through links, so a link to a regular job file can be opened, although save
    // refuses to write to one.
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(QStringLiteral("找不到这个文件"));
    if (info.isDir())
        return refuse(QStringLiteral("这是一个文件夹，不是作业文件"));
    // Only a regular file is read: a pipe that happens to be called .qmjob would never end.
    if (!info.isFile())
        return refuse(QStringLiteral("不是普通文件"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(info.isReadable() ? fileErrorText(errno) : QStringLiteral("没有读取它的权限"));
    const QString tooLarge = QStringLiteral("文件太大（超过 %1 MB），不是 Quillmere 作业文件")
                                 .arg(MaxJobFileBytes / (1024 * 1024));
    // Refuses a file already known to be too large before any of it is read.
    if (file.size() > MaxJobFileBytes)
        return refuse(tooLarge);
    // The file is read a piece at a time, to one byte more than a job may have: a file that grew
    // since its size was asked is caught there, and a small job takes no more memory than it needs.
    QByteArray bytes;
    // The limit is 256 pieces of 1 MiB. A file of exactly that size leaves the loop condition
    // true, so one more byte is asked for: none comes and the job is accepted, or one comes and
    // the size check below refuses it.
    while (bytes.size() <= MaxJobFileBytes) {
        const QByteArray piece = file.read(std::min<qint64>(1 << 20, MaxJobFileBytes + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > MaxJobFileBytes)
        return refuse(tooLarge);
    QString what;
    // The file's own folder is the base for relative picture paths, so a job moved together with
    // its pictures still finds them.
    std::optional<SavedJob> job = fromJson(bytes, JobPaths::folderOf(path), &what);
    if (!job)
        return refuse(what);
    return job;
}
