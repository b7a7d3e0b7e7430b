#include "PictureCheck.h"

#include "JobCutter.h"
#include "RunGeometry.h"
#include "compose/FontCoverage.h"
#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "core/PrintSettings.h"
#include "pictures/CardPictureLoader.h"
#include "pictures/PictureInspector.h"

#include <QHash>
#include <QStringList>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace {

QString reasonFor(PictureInspector::Verdict verdict)
{
    using V = PictureInspector::Verdict;
    switch (verdict) {
    case V::Missing: return QStringLiteral("找不到这个文件");
    case V::NotAFile: return QStringLiteral("不是文件（是文件夹或设备）");
    case V::NoAccess: return QStringLiteral("读不到这个文件（没有权限进入它所在的文件夹）");
    case V::Unreadable: return QStringLiteral("文件打不开（没有读取权限）");
    case V::NotAPicture: return QStringLiteral("不是图片");
    case V::Damaged: return QStringLiteral("图片已损坏或不完整");
    case V::TooLarge: return QStringLiteral("图片太大，读不进来");
    case V::Decodes: break;
    }
    return QString();
}

// Why the card of this path would come out without its picture; empty when it prints. The run
// reads the header first (the plan), then decodes to the size the plan gives.
QString reasonFor(const QString &path, const CardPictureSource::Context &context)
{
    const CardPictureSource::Plan plan = CardPictureSource::plan(path, context);
    const bool refused = plan.missing || plan.unreadable;
    // No path, or a picture its photo area leaves nowhere to draw: never decoded.
    if (!refused && plan.pixels.isEmpty())
        return QString();
    const PictureInspector::Verdict verdict = PictureInspector::inspect(path, plan.pixels);
    if (verdict == PictureInspector::Verdict::Decodes && refused)
        return reasonFor(PictureInspector::Verdict::Damaged); // its header alone is refused
    return reasonFor(verdict);
}

// A caption with characters that no installed font draws: each would print as the same box.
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

QList<PictureProblem> checkPictures(const PictureTable &table, const ColumnRoles &roles,
                                    const PrintSettings &settings, const OutputTarget &target,
                                    const CheckProgress &progress)
{
    CardPictureSource::Context context;
    context.geometry = RunGeometry::of(target, settings).pictures;
    context.photoArea = settings.photoArea;
    context.fitMode = settings.fitMode;

    const int location = JobCutter::columnIndex(roles.locationColumn);
    QStringList paths; // each once, in the order first named
    QHash<QString, qsizetype> named;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString path = table.cellText(row, location);
        if (!named.contains(path)) {
            named.insert(path, paths.size());
            paths.append(path);
        }
    }
    QFuture<QString> checking = QtConcurrent::mapped(
        &CardPictureSource::decodingThreads(), paths,
        [context](const QString &path) { return reasonFor(path, context); });
    // The results in order, each told as it comes; the pictures not yet started are dropped
    // when the one waiting stops.
    QStringList reasons;
    reasons.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        reasons.append(checking.resultAt(int(i)));
        if (progress && !progress(int(i + 1), int(paths.size()))) {
            checking.cancel();
            checking.waitForFinished();
            return {};
        }
    }

    const QStringList captionColumns = JobCutter::captionColumnList(roles.captionColumns);
    QList<PictureProblem> problems;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString path = table.cellText(row, location);
        const QString &reason = reasons.at(named.value(path));
        if (!reason.isEmpty())
            problems.append({row + 1, path, reason});
        const QString caption = JobCutter::buildCaption(table, row, captionColumns, false);
        if (const QString problem = captionProblem(caption, settings.bodyFont); !problem.isEmpty())
            problems.append({row + 1, path, problem});
    }
    return problems;
}
