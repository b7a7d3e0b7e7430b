#include "PrinterRun.h"

#include "ImageExport.h"
#include "OutputFile.h"
#include "PrinterCatalog.h"
#include "compose/PageComposer.h"
#include "compose/PageLayout.h"
#include "compose/PrinterSurface.h"
#include "core/PrintJob.h"
#include "core/PrintSettings.h"
#include "pictures/CardPictureLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRandomGenerator>

#include <cups/cups.h>

namespace {

// The resolution of PDF files: one dot per 0.1 mm, so that pictures keep the sizes they have
// in the image files.
constexpr int PdfFileDotsPerInch = 254;

QPageSize paperOf(const PrintSettings &settings)
{
    // A size within a fraction of a millimetre of a standard one gets its name (A4, Letter), which
    // is what the printer is told to feed.
    const QSizeF millimetres(settings.paperWidth / 10.0, settings.paperHeight / 10.0);
    if (millimetres.isEmpty())
        return QPageSize(QPageSize::A4);
    return QPageSize(millimetres, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

QPageLayout::Orientation orientationOf(const PrintSettings &settings)
{
    return settings.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

struct Device {
    int dotsPerInch = PdfFileDotsPerInch;
    QMarginsF printable; // points, as the page is held
};

// Composes the job on a PDF writer the way the printer prints it.
PrintOutcome composeDocument(QIODevice &out, const Device &device, const PrintJob &job,
                             const PrintSettings &settings, const QString &title,
                             PrintRunObserver *observer, const Clock &clock)
{
    PrintOutcome outcome;
    outcome.documentName = title;
    QPdfWriter writer(&out);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Quillmere"));
    writer.setResolution(device.dotsPerInch);
    writer.setPageLayout(QPageLayout(paperOf(settings), orientationOf(settings), device.printable,
                                     QPageLayout::Point));

    const int cards = int(job.paths.size());
    const PageLayout layout = computeLayout(layoutInput(settings, RunKind::Printer),
                                            RunKind::Printer, cards);
    PrinterSurface surface(writer, settings.marginLeft, settings.marginTop);
    if (!surface.isActive()) {
        outcome.error = QStringLiteral("无法开始打印文档“%1”。").arg(title);
        return outcome;
    }
    surface.setFont(settings.bodyFont);

    const auto geometry = CardPictureSource::Geometry::of(surface, layout, settings.optimisation);
    CardPictureSource pictures(job.paths, settings, geometry);

    // After every page the user may have cancelled the document: the run then goes through its
    // remaining cards, so the progress still ends at the last card, without loading or drawing.
    struct Relay : RunObserver {
        PrintRunObserver *observer;
        PrinterSurface &surface;
        bool ended = false;
        Relay(PrintRunObserver *o, PrinterSurface &s) : observer(o), surface(s) {}
        void cardDrawn(int drawn) override
        {
            if (observer)
                observer->cardDrawn(drawn);
        }
        bool pageFinished(int page) override
        {
            const bool goOn = !observer || observer->pageFinished(page);
            if (observer && observer->cancelRequested())
                surface.stopOutput();
            ended = !goOn;
            return goOn;
        }
    } relay(observer, surface);

    outcome.pages = composePages(surface, layout, job, settings,
                                 [&](int card) {
                                     return surface.outputStopped() ? CardPicture{}
                                                                    : pictures.picture(card);
                                 },
                                 &relay, clock);
    outcome.sheets = surface.sheets();
    outcome.missingPictures = pictures.missingCount();
    outcome.unreadablePictures = pictures.unreadableCount();
    outcome.cancelled = surface.outputStopped();
    const bool finished = surface.finish();
    if (relay.ended && !outcome.cancelled)
        outcome.error = QStringLiteral("打印在完成前被中止，文档“%1”没有输出。").arg(title);
    else if (!finished && !outcome.cancelled)
        outcome.error = QStringLiteral("无法完成打印文档“%1”。").arg(title);
    return outcome;
}

void started(PrintRunObserver *observer, int cards, const QString &name)
{
    if (observer) {
        observer->runStarted(cards);
        observer->documentStarted(name);
    }
}

void ended(PrintRunObserver *observer)
{
    if (observer)
        observer->runEnded();
}

} // namespace

QString documentName(const PrintSettings &settings, const QTime &time, int random)
{
    return QString::number(time.hour() * 10000 + time.minute() * 100 + time.second())
        + QStringLiteral("_宽高：") + QString::number(settings.paperWidth) + QStringLiteral("×")
        + QString::number(settings.paperHeight) + QStringLiteral("，方向：")
        + QString::number(settings.orientation) + QLatin1Char('-') + QString::number(random);
}

PrintOutcome printJob(const PrintJob &job, const PrintSettings &settings,
                      PrintRunObserver *observer, const Clock &clock)
{
    const QString title = documentName(settings, clock().time(),
                                       int(QRandomGenerator::global()->bounded(1000, 10000)));
    const int cards = int(job.paths.size());
    started(observer, cards, title);
    PrintOutcome outcome;
    outcome.documentName = title;
    const QString name = settings.printerName;

    // Qt quietly prints to the default printer when the one named does not exist: ask first.
    const std::optional<PrinterCatalog::Device> printer =
        name.isEmpty() ? std::nullopt : PrinterCatalog::device(name, paperOf(settings));
    if (!printer) {
        outcome.error = QStringLiteral("找不到打印机“%1”，没有打印。请在打印设置中选择打印机。").arg(name);
        ended(observer);
        return outcome;
    }
    // Printers report the unprintable edges of the portrait sheet; a landscape page is that
    // sheet turned a quarter anticlockwise, so its top is the sheet's left edge.
    const QMarginsF m = printer->printable * (72 / 25.4);
    Device device;
    device.dotsPerInch = std::max(72, printer->dotsPerInch);
    device.printable = settings.orientation == 1 ? QMarginsF(m.bottom(), m.left(), m.top(), m.right()) : m;

    // The document is spooled to a file first and handed to CUPS whole, so that a refusal can be
    // told and a cancelled document never reaches the printer. The spool has no name: nothing of
    // it outlives the process, however it ends.
    const std::unique_ptr<OutputFile> spool = OutputFile::scratch();
    if (!spool->isOpen()) {
        outcome.error = QStringLiteral("无法为打印机“%1”准备打印文件：%2").arg(name, spool->error());
        ended(observer);
        return outcome;
    }
    outcome = composeDocument(spool->device(), device, job, settings, title, observer, clock);
    if (outcome.ok() && !outcome.cancelled && !spool->flush())
        outcome.error = QStringLiteral("无法为打印机“%1”准备打印文件：%2").arg(name, spool->error());
    if (outcome.ok() && !outcome.cancelled) {
        QList<QByteArray> values;
        cups_option_t *options = nullptr;
        int count = 0;
        const auto option = [&](const char *key, const QByteArray &value) {
            values.append(value);
            count = cupsAddOption(key, values.constLast().constData(), count, &options);
        };
        option("media", paperOf(settings).key().toUtf8());
        if (settings.copies > 1)
            option("copies", QByteArray::number(settings.copies));
        if (settings.orientation == 1)
            option("landscape", "true");
        const int id = cupsPrintFile(name.toUtf8().constData(),
                                     QByteArray("/proc/self/fd/" + QByteArray::number(spool->descriptor())).constData(),
                                     title.toUtf8().constData(), count, options);
        outcome.printerJob = id;
        if (id == 0)
            outcome.error = QStringLiteral("打印机“%1”没有接受打印作业：%2")
                                .arg(name, QString::fromUtf8(cupsLastErrorString()));
        cupsFreeOptions(count, options);
    }
    ended(observer);
    return outcome;
}

PrintOutcome exportPdf(const QString &folder, const PrintJob &job, const PrintSettings &settings,
                       PrintRunObserver *observer, const Clock &clock)
{
    const auto rule = outputFileRule(folder, clock(), 1, QStringLiteral(".pdf"));
    const int first = firstFreeCandidate(rule);
    const QString title = QFileInfo(rule(first)).completeBaseName();
    started(observer, int(job.paths.size()), title);
    PrintOutcome outcome;
    OutputFile out(folder);
    if (!out.isOpen()) {
        outcome.file = rule(first);
        outcome.error = out.error();
        ended(observer);
        return outcome;
    }
    outcome = composeDocument(out.device(), Device{}, job, settings, title, observer, clock);
    outcome.file = rule(first);
    if (outcome.cancelled || !outcome.ok()) {
        out.discard();
    } else if (const std::optional<QString> placed = out.place(rule, first)) {
        outcome.file = *placed;
    } else {
        outcome.error = out.error();
    }
    ended(observer);
    return outcome;
}
