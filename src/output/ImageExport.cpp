/*
 * Composes a print job page by page and saves each page in a folder as a picture file.
 * exportImages works out one layout for the job, then composePages draws the cards on a single
 * canvas, whose page sink encodes a finished page and writes it under a name of its own. The sink
 * has to be set before composing starts. It notes successes and failures in the shared result
 * instead of throwing, and the caller learns from that result which pages were written.
 */
#include "ImageExport.h"

#include "compose/CanvasSurface.h"
#include "compose/PageComposer.h"
#include "compose/PageLayout.h"
#include "compose/RunObserver.h"
#include "core/PrintJob.h"
#include "core/PrintSettings.h"
#include "pictures/CardPictureLoader.h"
#include "pictures/ImageCodec.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

// Has to agree with imageFileExtension number by number, or a file's name would not match its
// content. A number not listed, 2 included, means JPEG in both.
ImageCodec::PictureType codecType(int imageFormat)
{
    switch (imageFormat) {
    case 1: return ImageCodec::Bmp;
    case 3: return ImageCodec::Gif;
    case 4: return ImageCodec::Tiff;
    case 5: return ImageCodec::Png;
    default: return ImageCodec::Jpeg;
    }
}

} // namespace

QString imageFileExtension(int imageFormat)
{
    switch (imageFormat) {
    case 1: return QStringLiteral(".bmp");
    case 3: return QStringLiteral(".gif");
    case 4: return QStringLiteral(".tiff");
    case 5: return QStringLiteral(".png");
    default: return QStringLiteral(".jpg");
    }
}

QString imageFileName(const QString &folder, const QDateTime &when, int page, int imageFormat)
{
    return outputFileName(folder, when, page, imageFileExtension(imageFormat));
}

QString outputFileName(const QString &folder, const QDateTime &when, int page,
                       const QString &extension)
{
    const QDate date = when.date();
    const QTime time = when.time();
    const QString separator = folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    // Date and time are packed into plain numbers, so an hour before ten has no leading zero: 5
    // March 2031, 09:05:07, page 1 gives 20310305_90507_1.
    const QString base = folder + separator
        + QString::number(date.year() * 10000 + date.month() * 100 + date.day()) + QLatin1Char('_')
        + QString::number(time.hour() * 10000 + time.minute() * 100 + time.second())
        + QLatin1Char('_') + QString::number(page);
    QString name = base + extension;
    // Files already there are kept: a taken name gets _2 before the extension, then _3, until one
    // is free.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('_') + QString::number(n) + extension;
    return name;
}

ExportResult exportImages(const QString &folder, const PrintJob &job, const PrintSettings &settings,
                          RunObserver *observer, const Clock &clock)
{
    ExportResult result;
    const int cards = int(job.paths.size());
    if (observer)
        observer->runStarted(cards);

    const PageLayout layout = computeLayout(layoutInput(settings, RunKind::ImageFiles),
                                            RunKind::ImageFiles, cards);
    CanvasSurface canvas(layout.paperWidth, layout.paperHeight, LayoutUnit::TenthMillimetre);
    canvas.setFont(settings.bodyFont);
    const bool landscape = settings.orientation == 1;
    const ImageCodec::PictureType type = codecType(settings.imageFormat);

    int page = 0;
    canvas.setPageSink([&](const QImage &composed) {
        ++page;
        const QString name = imageFileName(folder, clock(), page, settings.imageFormat);
        ImageCodec codec;
        // The copy has pixels of its own, so turning it leaves the canvas's image as it was.
        codec.setImage(composed.copy());
        codec.setYDpi(300);
        codec.setXDpi(300);
        if (landscape)
            codec.rotateRight();
        const QByteArray bytes = codec.encodeBytes(type);
        QSaveFile file(name);
        QString reason;
        // The first step that fails gives the reason and skips the rest. QSaveFile puts the file
        // under its name only at commit, so a short write leaves no half-written page there.
        if (bytes.isEmpty())
            reason = QStringLiteral("无法把这一页编码为所选的图片格式");
        else if (!file.open(QIODevice::WriteOnly))
            reason = QStringLiteral("无法在文件夹中创建文件，文件夹可能不存在或不允许写入（%1）")
                         .arg(file.errorString());
        else if (file.write(bytes) != bytes.size() || !file.commit())
            reason = QStringLiteral("写入失败，磁盘可能已满（%1）").arg(file.errorString());
        if (reason.isEmpty())
            result.written.append(name);
        else
            result.failed.append({name, reason});
    });

    const auto geometry = CardPictureSource::Geometry::of(canvas, layout, settings.optimisation);
    CardPictureSource pictures(job.paths, settings, geometry);

    result.pages = composePages(canvas, layout, job, settings,
                                [&](int card) { return pictures.picture(card); }, observer, clock);
    // Read after composing, because the pictures are asked for card by card during it.
    result.missingPictures = pictures.missingCount();
    result.unreadablePictures = pictures.unreadableCount();
    if (observer)
        observer->runEnded();
    return result;
}
