#include "PictureCheck.h"

#include "JobCutter.h"
#include "RunGeometry.h"
#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "core/PrintSettings.h"
#include "pictures/CardPictureLoader.h"
#include "pictures/PictureInspector.h"

#include <QHash>
#include <QStringList>
#include <QtConcurrent/QtConcurrentMap>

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

} // namespace

QList<PictureProblem> checkPictures(const PictureTable &table, const ColumnRoles &roles,
                                    const PrintSettings &settings, const OutputTarget &target)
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
    const QStringList reasons = QtConcurrent::blockingMapped(
        &CardPictureSource::decodingThreads(), paths,
        [context](const QString &path) { return reasonFor(path, context); });

    QList<PictureProblem> problems;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString path = table.cellText(row, location);
        const QString &reason = reasons.at(named.value(path));
        if (!reason.isEmpty())
            problems.append({row + 1, path, reason});
    }
    return problems;
}
