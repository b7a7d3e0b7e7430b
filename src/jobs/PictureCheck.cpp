#include "jobs/PictureCheck.h"

#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "core/PrintSettings.h"
#include "core/SettingsTable.h"
#include "jobs/JobCutter.h"
#include "output/RunGeometry.h"
#include "pictures/DecodingMemory.h"
#include "pictures/PictureInspector.h"
#include "render/CardPictureLoader.h"
#include "render/FontCoverage.h"

#include <QHash>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

QString reasonFor(PictureInspector::Verdict verdict)
{
    using V = PictureInspector::Verdict;
    switch (verdict) {
    case V::Missing:
        return QStringLiteral("找不到这个文件");
    case V::NotAFile:
        return QStringLiteral("不是文件（是文件夹或设备）");
    case V::NoAccess:
        return QStringLiteral("读不到这个文件（没有权限进入它所在的文件夹）");
    case V::Unreadable:
        return QStringLiteral("文件打不开（没有读取权限）");
    case V::NotAPicture:
        return QStringLiteral("不是图片");
    case V::Damaged:
        return QStringLiteral("图片已损坏或不完整");
    case V::TooLarge:
        return QStringLiteral("图片太大，读不进来");
    case V::Unsupported: // only HEIF files: a kind that libheif does not decode
        return QStringLiteral("这种 HEIC/HEIF 文件本机的解码库读不了");
    case V::Decodes:
        break;
    }
    return QString();
}

// What the check says of one picture: why its card would come out without it, or, when it
// prints, whether it has too few pixels for its size on paper.
struct Verdict {
    QString reason;
    bool warning = false;
};

// Judges one picture as the run reads it: the header first (the plan), then a decode to the size
// the plan gives.
Verdict verdictOn(const QString &path, const CardPictureSource::Context &context, CheckDepth depth)
{
    const CardPictureSource::Plan plan = CardPictureSource::plan(path, context);
    const bool refused = plan.missing || plan.unreadable;
    // No path, or a picture its photo area leaves nowhere to draw, is never decoded.
    if (!refused && plan.pixels.isEmpty())
        return {};
    const bool decodes = refused || depth == CheckDepth::Decoding;
    // The picture is decoded beside the process's other decodes within their memory, as the run
    // decodes it.
    const DecodingMemory::Admission admitted = decodes ? DecodingMemory::shared().admit(plan.bytes())
                                                       : DecodingMemory::Admission();
    const PictureInspector::Verdict verdict = decodes ? PictureInspector::inspect(path, plan.pixels)
                                                      : PictureInspector::Verdict::Decodes;
    if (verdict == PictureInspector::Verdict::Decodes && refused)
        return {reasonFor(PictureInspector::Verdict::Damaged)}; // its header alone is refused
    if (verdict == PictureInspector::Verdict::Decodes && plan.dotsPerInch < LowestDotsPerInch)
        return {QStringLiteral("分辨率不足：约 %1 dpi").arg(int(plan.dotsPerInch)), true};
    return {reasonFor(verdict)};
}

// Names a caption's characters that no installed font draws: each would print as the same box.
// "" when every character can be drawn.
QString captionProblem(const QString &caption, const FontSpec &font)
{
    const QList<uint> missing = charactersWithoutFont(caption, font).toUcs4();
    if (missing.isEmpty())
        return QString();
    QStringList named;
    for (const char32_t c : missing)
        named << QString::fromUcs4(&c, 1);
    return QStringLiteral("说明文字中的“%1”没有字体能显示").arg(named.join(QStringLiteral("、")));
}

} // namespace

namespace {

// Checks the rows whose path `wanted` takes; a filter of the run's unreadable paths
// leaves out the captions and counts, which the check before the run told.
QList<PictureProblem> check(const PictureTable &table, const ColumnRoles &roles,
                            const PrintSettings &settings, const OutputTarget &target,
                            const CheckProgress &progress, CheckDepth depth, const QSet<QString> *only,
                            const CheckWaiting &waiting = {})
{
    CardPictureSource::Context context;
    context.geometry = RunGeometry::of(target, settings).pictures;
    context.photoArea = settings.photoArea;
    context.fitMode = settings.fitMode;

    const int location = JobCutter::columnIndex(roles.locationColumn);
    const int copies = JobCutter::copiesColumn(table);
    const auto printed = [&](int row) {
        return JobCutter::rowCopies(table, row, copies, settings.copiesEach) > 0;
    };
    QStringList paths; // each once, in the order first named
    QHash<QString, qsizetype> named;
    for (int row = 0; row < table.rowCount(); ++row) {
        if (!printed(row))
            continue;
        const QString path = JobCutter::picturePath(table, row, location);
        if (only && !only->contains(path))
            continue;
        if (!named.contains(path)) {
            named.insert(path, paths.size());
            paths.append(path);
        }
    }
    // A reading of its own for every file, so that the one waiting for the next verdict can wait
    // for that one alone (a window answering meanwhile).
    QList<QFuture<Verdict>> checking;
    checking.reserve(paths.size());
    for (const QString &path : std::as_const(paths))
        checking.append(QtConcurrent::run(&CardPictureSource::decodingThreads(), [context, depth, path] {
            return verdictOn(path, context, depth);
        }));
    // The results in order, each told as it comes; the pictures not yet started are dropped
    // when the one waiting stops.
    QList<Verdict> verdicts;
    verdicts.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QFuture<Verdict> &reading = checking[i];
        if (waiting && !reading.isFinished())
            waiting(QFuture<void>(reading));
        verdicts.append(reading.result());
        if (progress && !progress(int(i + 1), int(paths.size()))) {
            for (QFuture<Verdict> &rest : checking)
                rest.cancel();
            for (QFuture<Verdict> &rest : checking)
                rest.waitForFinished();
            return {};
        }
    }

    const QStringList captionColumns = JobCutter::captionColumnList(roles.captionColumns);
    QHash<int, QStringList> notesOfRow;
    for (const PictureTable::CellNote &note : table.cellNotes())
        notesOfRow[note.row].append(note.text);
    QList<PictureProblem> problems;
    for (int row = 0; row < table.rowCount(); ++row) {
        bool badCount = false;
        const QString count = copies >= 0 ? table.cellText(row, copies) : QString();
        JobCutter::copiesInCell(count, &badCount);
        const QString opened = JobCutter::picturePath(table, row, location);
        const QString path = table.cellText(row, location); // as the list shows it
        if (only) {
            if (printed(row) && only->contains(opened)) {
                const Verdict &verdict = verdicts.at(named.value(opened));
                if (!verdict.reason.isEmpty() && !verdict.warning)
                    problems.append({row + 1, path, verdict.reason});
            }
            continue;
        }
        // What the reading of the table noted on a cell of the row: told, not holding the print up.
        for (const QString &note : notesOfRow.value(row))
            problems.append({row + 1, path, note, true, true});
        if (badCount)
            problems.append(
                {row + 1, path,
                 QStringLiteral("“%1”一栏的“%2”不是 0 到 %3 之间的整数，按“每张打印份数”打印 %4 张")
                     .arg(JobCutter::CopiesTitle, count.trimmed())
                     .arg(SettingsTable::of(&PrintSettings::copiesEach).maximum)
                     .arg(std::max(1, settings.copiesEach)),
                 false, false, true});
        if (!printed(row))
            continue;
        const Verdict &verdict = verdicts.at(named.value(opened));
        if (!verdict.reason.isEmpty())
            problems.append({row + 1, path, verdict.reason, verdict.warning});
        const QString caption = JobCutter::buildCaption(table, row, captionColumns, false);
        if (const QString problem = captionProblem(caption, settings.bodyFont); !problem.isEmpty())
            problems.append({row + 1, path, problem});
    }
    return problems;
}

} // namespace

QList<PictureProblem> checkPictures(const PictureTable &table, const ColumnRoles &roles,
                                    const PrintSettings &settings, const OutputTarget &target,
                                    const CheckProgress &progress, CheckDepth depth,
                                    const CheckWaiting &waiting)
{
    return check(table, roles, settings, target, progress, depth, nullptr, waiting);
}

QList<PictureProblem> checkUnreadable(const PictureTable &table, const ColumnRoles &roles,
                                      const PrintSettings &settings, const OutputTarget &target,
                                      const QSet<QString> &unreadablePaths)
{
    if (unreadablePaths.isEmpty())
        return {};
    return check(table, roles, settings, target, {}, CheckDepth::Decoding, &unreadablePaths);
}
