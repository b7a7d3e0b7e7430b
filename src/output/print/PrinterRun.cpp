#include "output/print/PrinterRun.h"

#include "core/PrintJob.h"
#include "core/PrintSettings.h"
#include "layout/PageLayout.h"
#include "output/OutputThread.h"
#include "output/RunGeometry.h"
#include "output/files/ImageExport.h"
#include "output/files/OutputFile.h"
#include "output/print/PdfTextLayer.h"
#include "output/print/PrinterCatalog.h"
#include "render/CardPictureLoader.h"
#include "render/PageComposer.h"
#include "render/PrinterSurface.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cups/cups.h>

namespace {

QPageLayout::Orientation orientationOf(const PrintSettings &settings)
{
    return settings.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The sheets a document is drawn for: the printer's resolution and the margins of the area it
// prints on (points, as the page is held).
struct SheetGeometry {
    int dotsPerInch = PdfFileDotsPerInch;
    QMarginsF printable;
};

// Composes the job on a PDF writer the way the printer prints it. `what` names the document in
// messages: the printer's document or the PDF file.
PrintOutcome composeDocument(QIODevice &out, const SheetGeometry &sheets, const PrintJob &job,
                             const PrintSettings &settings, const QString &title, const QString &what,
                             PrintRunObserver *observer, const Clock &clock, const JobPictures &given)
{
    PrintOutcome outcome;
    outcome.documentName = title;
    // Qt's PDF is drawn first, then copied into `out` with a text layer that reads back as drawn.
    const std::unique_ptr<OutputFile> drawn = OutputFile::scratch();
    if (!drawn->isOpen()) {
        outcome.error = QStringLiteral("无法开始%1：%2").arg(what, drawn->error());
        return outcome;
    }
    QPdfWriter writer(&drawn->device());
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Quillmere"));
    writer.setResolution(sheets.dotsPerInch);
    writer.setPageLayout(
        QPageLayout(paperOf(settings), orientationOf(settings), sheets.printable, QPageLayout::Point));

    const int cards = int(job.paths.size());
    const RunGeometry run = RunGeometry::document(settings, sheets.dotsPerInch, cards);
    const PageLayout &layout = run.layout;
    PrinterSurface surface(writer, settings.marginLeft, settings.marginTop);
    if (!surface.isActive()) {
        outcome.error = drawn->flush() ? QStringLiteral("无法开始%1。").arg(what)
                                       : QStringLiteral("无法开始%1：%2").arg(what, drawn->error());
        return outcome;
    }
    surface.setFont(settings.bodyFont);

    JobCards pictures(given, job.paths, settings, run.pictures);
    pictures.setWaiting(waitingOf(observer));

    // After every page the user may have cancelled the document: the run then goes through its
    // remaining cards, so the progress still ends at the last card, without loading or drawing.
    struct Relay : RunObserver {
        PrintRunObserver *observer;
        PrinterSurface &surface;
        bool ended = false;
        Relay(PrintRunObserver *o, PrinterSurface &s)
            : observer(o)
            , surface(s)
        {}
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

    outcome.pages = composePages(
        surface, layout, job, settings,
        [&](int card) { return surface.outputStopped() ? CardPicture{} : pictures.picture(card); }, &relay,
        clock);
    outcome.sheets = surface.sheets();
    outcome.missingPictures = pictures.missingCount();
    outcome.missingPaths = pictures.missingPaths();
    outcome.unreadablePictures = pictures.unreadableCount();
    outcome.unreadablePaths = pictures.unreadablePaths();
    outcome.cancelled = surface.outputStopped();
    const bool finished = surface.finish();
    if (relay.ended && !outcome.cancelled) {
        outcome.error = QStringLiteral("在完成前被中止，%1没有输出。").arg(what);
        return outcome;
    }
    if (outcome.cancelled)
        return outcome;
    // The writer reports no reason of its own; the spool it wrote into knows it.
    if (!drawn->flush()) {
        outcome.error = QStringLiteral("无法完成%1：%2").arg(what, drawn->error());
        return outcome;
    }
    if (!finished) {
        outcome.error = QStringLiteral("无法完成%1。").arg(what);
        return outcome;
    }
    // The copy reads and writes the whole document: on a worker, the run's thread waiting with the
    // observer, so that a window goes on answering.
    QString failed;
    onOutputThread(observer, [&] {
        failed = PdfTextLayer::copyWithTextAndIntent(drawn->descriptor(), surface.textPerSheet(), out);
    });
    if (!failed.isEmpty())
        outcome.error = QStringLiteral("无法完成%1：%2").arg(what, failed);
    return outcome;
}

// What became of a document handed to CUPS.
struct CupsJob {
    int number = 0; // the job number CUPS gave it
    QString error;  // in Chinese, naming the printer
    QString notice; // printed later, for a reason the user should know
    bool cancelled = false;
};

QString cupsError(const QString &printer)
{
    return QStringLiteral("打印机“%1”没有接受打印作业：%2")
        .arg(printer, QString::fromUtf8(cupsLastErrorString()));
}

// What CUPS says when its queue holds as many jobs as it keeps (MaxJobs), in the words it uses
// when asked in English. It gives the same status for a user's quota or job limit, which do not
// clear by waiting; only its words tell them apart.
constexpr char FullQueueMessage[] = "Too many active jobs.";

// Asks for the job once more with the answer in English, to learn whether a refusal of "not
// possible" was a full queue: its number when the queue has room by now, 0 otherwise, and in
// `full` whether the queue is full.
int askInEnglish(http_t *http, const QByteArray &queue, const QString &title, int count,
                 cups_option_t *options, bool *full)
{
    ipp_t *request = ippNewRequest(IPP_OP_CREATE_JOB);
    ipp_attribute_t *language = ippFindAttribute(request, "attributes-natural-language", IPP_TAG_LANGUAGE);
    if (language)
        ippSetString(request, &language, 0, "en");
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.toUtf8().constData());
    cupsEncodeOptions2(request, count, options, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
    ipp_t *response = cupsDoRequest(http, request, ("/printers/" + queue).constData());
    const ipp_status_t status = cupsLastError();
    *full = status == IPP_STATUS_ERROR_TOO_MANY_JOBS
        || (status == IPP_STATUS_ERROR_NOT_POSSIBLE && qstrcmp(cupsLastErrorString(), FullQueueMessage) == 0);
    int number = 0;
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (ipp_attribute_t *id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
            number = ippGetInteger(id, 0);
    }
    ippDelete(response);
    return number;
}

// Sends the spooled document to the queue as one job. "PDF/draft" names an instance of the queue
// "PDF": the job goes to the queue with the instance's own options beneath those of the settings,
// as the desktop's print dialogs send it. While the queue is full the document waits, the user
// answered meanwhile, as long as the observer allows; a cancel while it waits or is being sent
// leaves nothing at the printer.
CupsJob sendDocument(const QString &printer, OutputFile &spool, const QString &title,
                     const PrintSettings &settings, PrintRunObserver *observer)
{
    CupsJob sent;
    PrintRunObserver unwatched; // waits without limit and never cancels
    PrintRunObserver &watch = observer ? *observer : unwatched;
    const QByteArray full = printer.toUtf8();
    const qsizetype slash = full.indexOf('/');
    const QByteArray queue = slash < 0 ? full : full.left(slash);
    const QByteArray instance = slash < 0 ? QByteArray() : full.mid(slash + 1);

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
    if (settings.landscape())
        option("landscape", "true");
    // Photos at their exact size reach the paper as drawn: nothing on the way scales the page to
    // fit, whatever the printer's instance would do.
    if (settings.exactPhotoSize()) {
        option("print-scaling", "none");
        option("fit-to-page", "false");
    }
    bool paused = false;
    if (cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(),
                                             instance.isEmpty() ? nullptr : instance.constData())) {
        for (int i = 0; i < dest->num_options; ++i)
            if (!cupsGetOption(dest->options[i].name, count, options))
                option(dest->options[i].name, dest->options[i].value);
        paused = qstrcmp(cupsGetOption("printer-state", dest->num_options, dest->options), "5") == 0;
        cupsFreeDests(1, dest);
    }
    const auto freeOptions = qScopeGuard([&] { cupsFreeOptions(count, options); });

    // A connection of its own: a document cancelled in the middle is dropped with it, and the job
    // is cancelled over the default one.
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000,
                                nullptr);
    if (!http) {
        sent.error = PrinterCatalog::serviceDownMessage(printer);
        return sent;
    }
    const auto disconnect = qScopeGuard([&] { httpClose(http); });

    // This is the one wait for a full queue: a try every second, the user answered in between,
    // until the queue takes the job, the user cancels or the observer's limit has passed.
    QElapsedTimer waited;
    for (;;) {
        if (watch.cancelRequested()) {
            sent.cancelled = true;
            return sent;
        }
        sent.number = cupsCreateJob(http, queue.constData(), title.toUtf8().constData(), count, options);
        if (sent.number > 0)
            break;
        const ipp_status_t status = cupsLastError();
        const QString refused = cupsError(printer);
        bool queueFull = status == IPP_STATUS_ERROR_TOO_MANY_JOBS;
        if (status == IPP_STATUS_ERROR_NOT_POSSIBLE) {
            sent.number = askInEnglish(http, queue, title, count, options, &queueFull);
            if (sent.number > 0)
                break;
        }
        if (!queueFull) {
            sent.error = refused;
            return sent;
        }
        const int limit = watch.queueWaitLimit();
        if (!waited.isValid()) {
            waited.start();
            watch.waitingForPrinter(
                QStringLiteral("打印机“%1”的队列已满，等队列空出后继续发送……").arg(printer));
        } else if (limit > 0 && waited.elapsed() >= qint64(limit) * 1000) {
            sent.error = QStringLiteral("打印机“%1”的队列已满，等了 %2 秒仍没有空位，文档没有打印。")
                             .arg(printer)
                             .arg(limit);
            return sent;
        }
        watch.pause(1000);
    }

    const auto cancelJob = [&] { cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), sent.number, 0); };
    if (cupsStartDocument(http, queue.constData(), sent.number, title.toUtf8().constData(), CUPS_FORMAT_PDF,
                          1)
        != HTTP_STATUS_CONTINUE) {
        sent.error = cupsError(printer);
        cancelJob();
        return sent;
    }
    QIODevice &document = spool.device();
    document.seek(0);
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        if (watch.cancelRequested()) {
            cancelJob();
            sent.cancelled = true;
            return sent;
        }
        const qint64 n = document.read(chunk.data(), chunk.size());
        if (n < 0) {
            sent.error = QStringLiteral("无法读取打印文件，没有打印到“%1”：%2")
                             .arg(printer, spool.error().isEmpty() ? document.errorString() : spool.error());
            cancelJob();
            return sent;
        }
        if (n == 0)
            break;
        if (cupsWriteRequestData(http, chunk.constData(), size_t(n)) != HTTP_STATUS_CONTINUE) {
            sent.error = cupsError(printer);
            cancelJob();
            return sent;
        }
    }
    if (cupsFinishDocument(http, queue.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        sent.error = cupsError(printer);
        cancelJob();
        return sent;
    }
    if (paused)
        sent.notice = QStringLiteral("打印机“%1”已暂停：文档在打印队列中等待，打印机恢复后才会打印。")
                          .arg(printer);
    return sent;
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

PrintOutcome printJob(const PrintJob &job, const PrintSettings &settings, PrintRunObserver *observer,
                      const Clock &clock, const JobPictures &pictures)
{
    const QString title = documentName(settings, clock().time(),
                                       int(QRandomGenerator::global()->bounded(1000, 10000)));
    const int cards = int(job.paths.size());
    started(observer, cards, title);
    PrintOutcome outcome;
    outcome.documentName = title;
    const QString name = settings.printerName;

    // Qt quietly prints to the default printer when the one named does not exist, and to the
    // queue of an instance that does not: ask first.
    const std::optional<PrinterCatalog::Device> printer = name.isEmpty()
        ? std::nullopt
        : PrinterCatalog::device(name, paperOf(settings));
    if (!printer) {
        outcome.serviceDown = !PrinterCatalog::serviceReachable();
        outcome.error = outcome.serviceDown
            ? PrinterCatalog::serviceDownMessage(name)
            : QStringLiteral("找不到打印机“%1”，没有打印。请在打印设置中选择打印机。").arg(name);
        ended(observer);
        return outcome;
    }
    // Printers report the unprintable edges of the portrait sheet; a landscape page is that
    // sheet turned a quarter anticlockwise, so its top is the sheet's left edge.
    const QMarginsF m = printer->printable * (72 / 25.4);
    SheetGeometry sheets;
    sheets.dotsPerInch = documentDotsPerInch(*printer);
    sheets.printable = settings.landscape() ? QMarginsF(m.bottom(), m.left(), m.top(), m.right()) : m;

    // The document is spooled to a file first and handed to CUPS whole, so that a refusal can be
    // told and a cancelled document never reaches the printer. The spool has no name: nothing of
    // it outlives the process, however it ends.
    const std::unique_ptr<OutputFile> spool = OutputFile::scratch();
    if (!spool->isOpen()) {
        outcome.error = QStringLiteral("无法为打印机“%1”准备打印文件：%2").arg(name, spool->error());
        ended(observer);
        return outcome;
    }
    outcome = composeDocument(spool->device(), sheets, job, settings, title,
                              QStringLiteral("打印文档“%1”").arg(title), observer, clock, pictures);
    if (outcome.ok() && !outcome.cancelled && !spool->flush())
        outcome.error = QStringLiteral("无法为打印机“%1”准备打印文件：%2").arg(name, spool->error());
    if (outcome.ok() && !outcome.cancelled) {
        const CupsJob sent = sendDocument(name, *spool, title, settings, observer);
        outcome.printerJob = sent.number;
        outcome.error = sent.error;
        outcome.notice = sent.notice;
        outcome.cancelled = sent.cancelled;
        // A refusal, or a connection lost on the way, may come from a service that has stopped
        // since.
        if (!sent.error.isEmpty() && !PrinterCatalog::serviceReachable()) {
            outcome.serviceDown = true;
            outcome.error = PrinterCatalog::serviceDownMessage(name);
        }
    }
    ended(observer);
    return outcome;
}

PrintOutcome exportPdf(const QString &folder, const PrintJob &job, const PrintSettings &settings,
                       PrintRunObserver *observer, const Clock &clock, const JobPictures &pictures)
{
    const auto rule = outputFileRule(folder, clock(), 1, QStringLiteral(".pdf"));
    const int first = firstFreeCandidate(rule);
    const QString title = QFileInfo(rule(first)).completeBaseName();
    started(observer, int(job.paths.size()), title);
    PrintOutcome outcome;
    OutputFile out(folder);
    const auto notWritten = [&](const QString &file) {
        return QStringLiteral("未能写入 PDF 文件“%1”：%2").arg(file, out.error());
    };
    if (!out.isOpen()) {
        outcome.file = rule(first);
        outcome.error = notWritten(outcome.file);
        outcome.folderFailed = true;
        ended(observer);
        return outcome;
    }
    outcome = composeDocument(out.device(), SheetGeometry{}, job, settings, title,
                              QStringLiteral("PDF 文件“%1”").arg(rule(first)), observer, clock, pictures);
    outcome.file = rule(first);
    if (outcome.cancelled || !outcome.ok()) {
        out.discard();
    } else if (const std::optional<QString> placed = out.place(rule, first)) {
        outcome.file = *placed;
    } else {
        outcome.error = notWritten(outcome.file);
        outcome.folderFailed = true;
    }
    ended(observer);
    return outcome;
}
