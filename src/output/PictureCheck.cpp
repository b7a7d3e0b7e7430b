#include "PictureCheck.h"

#include "JobCutter.h"
#include "compose/FontCoverage.h"
#include "compose/PageLayout.h"
#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "core/PrintSettings.h"
#include "pictures/CardPictureLoader.h"
#include "pictures/ImageCodec.h"

#include <QHash>

namespace {

QString reasonFor(ImageCodec::FileVerdict verdict)
{
    using V = ImageCodec::FileVerdict;
    switch (verdict) {
    case V::Missing: return QStringLiteral("找不到这个文件");
    case V::NotAFile: return QStringLiteral("不是文件（是文件夹或设备）");
    case V::Unreadable: return QStringLiteral("文件打不开（没有读取权限）");
    case V::NotAPicture: return QStringLiteral("不是图片");
    case V::Damaged: return QStringLiteral("图片已损坏或不完整");
    case V::TooLarge: return QStringLiteral("图片太大，读不进来");
    case V::Decodes: break;
    }
    return QString();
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
                                    const PrintSettings &settings)
{
    // Decoded as the image files decode it: one pixel per 0.1 mm, at the run's fit.
    const PageLayout layout = computeLayout(layoutInput(settings, RunKind::ImageFiles),
                                            RunKind::ImageFiles, 0);
    CardPictureSource::Context context;
    context.geometry = {settings.optimisation, layout.cellWidth, layout.cellHeight, 1.0, 1.0, false};
    context.photoArea = settings.photoArea;
    context.fitMode = settings.fitMode;

    const int location = JobCutter::columnIndex(roles.locationColumn);
    const QStringList captionColumns = JobCutter::captionColumnList(roles.captionColumns);
    QHash<QString, QString> reasons; // a picture named on many rows is checked once
    QList<PictureProblem> problems;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString path = table.cellText(row, location);
        auto known = reasons.constFind(path);
        if (known == reasons.constEnd()) {
            QString reason;
            if (path.trimmed().isEmpty()) {
                reason = QStringLiteral("没有写图片的位置");
            } else {
                const CardPictureSource::Plan plan = CardPictureSource::plan(path, context);
                // A picture that its photo area leaves nowhere to draw is never decoded.
                if (plan.missing || plan.unreadable || !plan.pixels.isEmpty())
                    reason = reasonFor(ImageCodec::inspectFile(path, plan.pixels));
                if (reason.isEmpty() && plan.unreadable)
                    reason = reasonFor(ImageCodec::FileVerdict::Damaged);
            }
            known = reasons.insert(path, reason);
        }
        if (!known->isEmpty())
            problems.append({row + 1, path, *known});

        const QString caption = JobCutter::buildCaption(table, row, captionColumns, false);
        if (const QString problem = captionProblem(caption, settings.bodyFont); !problem.isEmpty())
            problems.append({row + 1, path, problem});
    }
    return problems;
}
