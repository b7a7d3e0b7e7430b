#include "output/files/ImageExport.h"

#include "core/PrintJob.h"
#include "core/PrintSettings.h"
#include "layout/PageLayout.h"
#include "output/OutputThread.h"
#include "output/RunGeometry.h"
#include "output/files/ImageFormats.h"
#include "output/files/OutputFile.h"
#include "output/files/PageTurn.h"
#include "pictures/ImageCodec.h"
#include "render/CanvasSurface.h"
#include "render/CardPictureLoader.h"
#include "render/PageComposer.h"
#include "render/RunObserver.h"

#include <QIODevice>

namespace {

// Hands an encoder's bytes on to a file in order, and takes every one, also after the file
// could not take them (a full disk): the encoder goes on to its end, and the failure is told
// once, by the file. libpng, told of a failed write, would print its own "libpng error: Write
// Error" on standard error first. For writers that never seek back (PNG).
class TakesEverything : public QIODevice {
public:
    explicit TakesEverything(QIODevice &file)
        : m_file(file)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (!m_failed)
            m_failed = m_file.write(data, size) != size;
        return size;
    }

private:
    QIODevice &m_file;
    bool m_failed = false;
};

} // namespace

std::function<QString(int)> outputFileRule(const QString &folder, const QDateTime &when, int page,
                                           const QString &extension)
{
    const QDate date = when.date();
    const QTime time = when.time();
    const QString separator = folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    const QString base = folder + separator
        + QString::number(date.year() * 10000 + date.month() * 100 + date.day()) + QLatin1Char('_')
        + QString::number(time.hour() * 10000 + time.minute() * 100 + time.second()) + QLatin1Char('_')
        + QString::number(page);
    return [base, extension](int n) {
        return n <= 1 ? base + extension : base + QLatin1Char('_') + QString::number(n) + extension;
    };
}

ExportResult exportImages(const QString &folder, const PrintJob &job, const PrintSettings &settings,
                          RunObserver *observer, const Clock &clock, const JobPictures &given)
{
    ExportResult result;
    const int cards = int(job.paths.size());
    if (observer)
        observer->runStarted(cards);

    const RunGeometry run = RunGeometry::imageFiles(settings, cards);
    const PageLayout &layout = run.layout;
    CanvasSurface canvas(layout.paperWidth, layout.paperHeight, LayoutUnit::TenthMillimetre,
                         run.pictures.devicePixelsPerUnit);
    canvas.setFont(settings.bodyFont);
    const bool landscape = settings.landscape();
    const ImageFormat &format = ImageFormats::of(settings.imageFormat);

    int page = 0;
    QImage turned; // a landscape page turned, in memory kept from page to page
    const auto writePage = [&](const QImage &composed) {
        ++page;
        const auto rule = outputFileRule(folder, clock(), page, format.extension());
        const int first = firstFreeCandidate(rule);
        // The canvas's own pixels are read where they are: no copy of the page is taken.
        QImage shown;
        if (landscape) {
            PageTurn::rotateRightInto(composed, turned);
            shown = QImage(turned.constBits(), turned.width(), turned.height(), turned.bytesPerLine(),
                           turned.format());
        } else {
            shown = QImage(composed.constBits(), composed.width(), composed.height(), composed.bytesPerLine(),
                           composed.format());
        }
        shown.setDotsPerMeterX(qRound(300 / 0.0254));
        shown.setDotsPerMeterY(qRound(300 / 0.0254));
        ImageCodec codec;
        codec.setImage(shown);
        OutputFile file(folder);
        // A writer that fails while the file takes every byte failed itself; a file that could
        // not take them is told by place() below.
        if (file.isOpen()) {
            TakesEverything sequential(file.device());
            QIODevice &into = format.type == ImageCodec::Png ? static_cast<QIODevice &>(sequential)
                                                             : file.device();
            if (!codec.encodeTo(into, format.type) && file.flush()) {
                file.discard();
                result.failed.append({rule(first), QStringLiteral("无法把这一页编码为所选的图片格式")});
                return;
            }
        }
        if (const std::optional<QString> name = file.place(rule, first)) {
            result.written.append(*name);
        } else {
            result.failed.append({rule(first), file.error()});
            result.folderFailed = true;
        }
    };
    // A page is turned, encoded and written on a worker of its own, the run's thread waiting with
    // the observer: a page of 300 dpi takes a while to encode, and a window goes on answering.
    canvas.setPageSink(
        [&](const QImage &composed) { onOutputThread(observer, [&] { writePage(composed); }); });

    // After a page the folder could not take, the run ends: the next pages would fail alike.
    struct Relay : RunObserver {
        RunObserver *observer;
        const bool &folderFailed;
        Relay(RunObserver *o, const bool &failed)
            : observer(o)
            , folderFailed(failed)
        {}
        void cardDrawn(int drawn) override
        {
            if (observer)
                observer->cardDrawn(drawn);
        }
        bool continueAfterCard(int drawn) override { return !observer || observer->continueAfterCard(drawn); }
        bool pageFinished(int page) override
        {
            const bool goOn = !observer || observer->pageFinished(page);
            return goOn && !folderFailed;
        }
    } relay(observer, result.folderFailed);

    JobCards pictures(given, job.paths, settings, run.pictures);
    pictures.setWaiting(waitingOf(observer));

    result.pages = composePages(
        canvas, layout, job, settings, [&](int card) { return pictures.picture(card); }, &relay, clock);
    result.missingPictures = pictures.missingCount();
    result.missingPaths = pictures.missingPaths();
    result.unreadablePictures = pictures.unreadableCount();
    result.unreadablePaths = pictures.unreadablePaths();
    if (observer)
        observer->runEnded();
    return result;
}
