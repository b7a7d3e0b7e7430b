#include "batch/BatchRun.h"

#include "batch/BatchOptions.h"
#include "batch/ProgressReport.h"
#include "core/AppState.h"
#include "core/PictureTable.h"
#include "core/StopSignals.h"
#include "core/TableText.h"
#include "jobs/JobCutter.h"
#include "jobs/JobPaths.h"
#include "jobs/PictureCheck.h"
#include "jobs/SavedJob.h"
#include "layout/DefaultCard.h"
#include "layout/ExactCard.h"
#include "output/RunGeometry.h"
#include "output/files/ImageExport.h"
#include "output/print/PrinterCatalog.h"
#include "output/print/PrinterRun.h"
#include "readers/folders/FolderSearch.h"
#include "readers/workbook/Workbook.h"
#include "readers/workbook/WorkbookImport.h"
#include "render/CaptionMeasure.h"
#include "render/CardPictureLoader.h"
#include "render/RunObserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QTextStream>
#include <QThread>

namespace {

// Writes a row the check names, as the batch command writes it.
QString problemLine(const PictureProblem &problem)
{
    // A row without a path is named by its number alone (a note on one of its cells).
    if (problem.path.isEmpty())
        return QStringLiteral("第 %1 行：%2").arg(problem.row).arg(problem.reason);
    return QStringLiteral("第 %1 行 %2：%3").arg(problem.row).arg(problem.path, problem.reason);
}

// Gives the exit code of a run that a stop signal ended, after its message; 0 while none has
// arrived. It is checked between the phases of a run, so that each ends at the signal and nothing
// is written after it.
int stopped(QTextStream &err, const QString &left)
{
    const int signal = StopSignals::received();
    if (signal == 0)
        return 0;
    err << QStringLiteral("已中断：收到信号 %1，在完成前停止；%2").arg(signal).arg(left) << '\n';
    err.flush();
    return StopSignals::exitCode(signal);
}

bool writableFolder(const QString &folder, QString *why)
{
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("无法创建输出文件夹：%1").arg(folder);
        return false;
    }
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".quillmere-XXXXXX")));
    if (!probe.open()) {
        *why = QStringLiteral("输出文件夹不可写：%1（%2）").arg(folder, probe.errorString());
        return false;
    }
    return true;
}

// Lays out the default card of the settings window, unless the options give the areas.
void applyDefaultCard(BatchOptions &options, const QString &firstCaption)
{
    PrintSettings &s = options.settings;
    const CardTemplate card = layOutDefaultCard(s, firstCaption).card;
    if (!options.photoAreaGiven)
        s.photoArea = card.photoArea;
    if (!options.textAreaGiven)
        s.textArea = card.textArea;
}

// Carries out --save-job: writes the list and the options as a job file, and draws nothing.
int saveJob(const BatchOptions &options, const PictureTable &table, QTextStream &err)
{
    SavedJob job;
    job.columns = table.columns();
    job.rows = JobCutter::rowsWithPicturePaths(table, JobCutter::columnIndex(options.roles.locationColumn));
    job.roles = options.roles;
    job.header = options.header;
    job.footer = options.footer;
    job.settings = options.settings;
    job.settings.confirmed = 0;
    const QString path = SavedJob::withSuffix(options.saveJobFile);
    if (const int code = stopped(err, QStringLiteral("作业没有保存。")))
        return code;
    const QString failed = job.save(path);
    if (!failed.isEmpty()) {
        err << failed << '\n';
        return 1;
    }
    err << QStringLiteral("已保存作业：%1（%2 行）").arg(path).arg(table.rowCount()) << '\n';
    // A signal while it was written: the job is whole, and the run still ends as asked.
    return stopped(err, QStringLiteral("作业已经完整保存。"));
}

} // namespace

// Fills the picture list: the job's table, the list file read by the table-text rules, or the
// pictures a folder search finds, exactly as the desktop program would fill its table. A list
// file's relative paths, and a workbook's, are read from its own folder, as a job file's are.
bool fillTable(const BatchOptions &options, PictureTable &table, QTextStream &err)
{
    if (options.job) {
        table.setTable(options.job->columns, options.job->rows);
        return true;
    }
    if (!options.searchFolder.isEmpty()) {
        if (!QFileInfo(options.searchFolder).isDir()) {
            err << QStringLiteral("找不到要搜索的文件夹：%1").arg(options.searchFolder) << '\n';
            return false;
        }
        AppState state;
        QString folder = QFileInfo(options.searchFolder).absoluteFilePath();
        // Between two folders a stop signal ends the search.
        FolderSearch(state, table, [] {
            return StopSignals::received() == 0;
        }).runFolderSearch(folder, options.subfolders, true);
        return true;
    }
    if (Workbook::isWorkbookName(options.listFile) || !options.sheet.isEmpty()) {
        // Reading a workbook is a phase like the others: a stop signal ends it at once.
        const WorkbookImport read = WorkbookImport::read(options.listFile, options.sheet, nullptr,
                                                         [] { return StopSignals::received() == 0; });
        if (read.outcome == WorkbookImport::Outcome::Cancelled)
            return false;
        if (read.outcome != WorkbookImport::Outcome::Read) {
            err << read.message;
            if (read.outcome == WorkbookImport::Outcome::ChoiceNeeded)
                err << QStringLiteral("用 --sheet 名称或 --sheet 序号选一张。");
            err << '\n';
            return false;
        }
        table.importBlock(read.rows, JobPaths::folderOf(options.listFile));
        table.setCellNotes(read.cellNotes);
        if (!read.notes.isEmpty() && !options.quiet)
            err << read.notes << '\n';
        // Pictures the sheet held went into a column of their own: the command says which, when it
        // is not the one the pictures are printed from.
        if (read.pictures > 0 && JobCutter::columnIndex(options.roles.locationColumn) != read.pictureColumn
            && !options.quiet)
            err << QStringLiteral("%1（用 --location %2 打印这些照片）")
                       .arg(read.summary())
                       .arg(read.pictureColumn + 1)
                << '\n';
        return true;
    }
    QFile list(options.listFile);
    if (!QFileInfo(options.listFile).isFile() || !list.open(QIODevice::ReadOnly)) {
        err << QStringLiteral("无法读取图片清单：%1").arg(options.listFile) << '\n';
        return false;
    }
    table.importBlock(TableText::parse(TableText::decodeBytes(list.readAll())),
                      JobPaths::folderOf(options.listFile));
    return true;
}

int runBatch(const BatchOptions &given, QTextStream &out, QTextStream &err, bool progressOnOneLine)
{
    QElapsedTimer clock;
    clock.start();
    BatchOptions options = given;

    if (options.listPrinters) {
        const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
        for (const QString &name : QPrinterInfo::availablePrinterNames())
            out << (name == defaultPrinter ? QStringLiteral("* ") : QStringLiteral("  ")) << name << '\n';
        out.flush();
        return 0;
    }

    const QString nothingWritten = QStringLiteral("什么也没有写。");
    if (const int code = stopped(err, nothingWritten)) // while the options or the job were read
        return code;
    PictureTable table;
    if (!fillTable(options, table, err)) {
        if (const int code = stopped(err, nothingWritten))
            return code;
        return 1;
    }
    if (const int code = stopped(err, nothingWritten))
        return code;
    if (options.printTable) {
        out << TableText::write(table.columnTitles(), table.rows()) << '\n';
        out.flush();
        return 0;
    }
    const auto mode = options.roles.groupByCategory ? JobCutter::TableCutter::Mode::ByCategory
                                                    : JobCutter::TableCutter::Mode::ByPage;
    applyDefaultCard(options,
                     JobCutter::buildCaption(table, 0,
                                             JobCutter::captionColumnList(options.roles.captionColumns),
                                             mode == JobCutter::TableCutter::Mode::ByPage));
    if (options.settings.exactPhotoSize() && !exactGrid(options.settings).fits()) {
        if (!options.jobFile.isEmpty())
            err << QStringLiteral("作业“%1”：").arg(options.jobFile);
        err << notEvenOneCard(options.settings) << '\n';
        return 1;
    }
    if (!options.saveJobFile.isEmpty())
        return saveJob(options, table, err);
    if (table.rowCount() == 0) {
        err << QStringLiteral("清单中没有图片：%1")
                   .arg(!options.jobFile.isEmpty()           ? options.jobFile
                            : options.searchFolder.isEmpty() ? options.listFile
                                                             : options.searchFolder)
            << '\n';
        return 1;
    }

    // The rows whose pictures will not print whole are found for the output the options set: image
    // files, PDF files or a printer. Only --check decodes them now: a run goes on whatever this
    // finds (a script that must not waste paper checks first), so the run's own decoding finds the
    // rest and names it after it, each picture decoded once.
    const bool toPrinter = options.output == BatchOptions::Output::Printer;
    const OutputTarget target = OutputTarget::of(options.settings);
    const QList<PictureProblem> problems = checkPictures(
        table, options.roles, options.settings, target, [](int, int) { return StopSignals::received() == 0; },
        options.check ? CheckDepth::Decoding : CheckDepth::Headers);
    if (const int code = stopped(err, options.check ? QStringLiteral("检查没有做完。") : nothingWritten))
        return code;
    int warnings = 0, notes = 0; // the notes are warnings too
    QSet<QString> told;
    for (const PictureProblem &problem : problems) {
        told.insert(problemLine(problem));
        err << problemLine(problem) << '\n';
        warnings += problem.warning ? 1 : 0;
        notes += problem.note ? 1 : 0;
    }
    if (options.check) {
        // Warnings do not hold a print up: a list of them alone passes.
        const qsizetype failing = problems.size() - warnings;
        err << (failing == 0 ? QStringLiteral("检查了 %1 行：图片都能完整打印").arg(table.rowCount())
                             : QStringLiteral("检查了 %1 行：%2 行的图片不能完整打印")
                                   .arg(table.rowCount())
                                   .arg(failing))
            << (warnings == notes
                    ? QString()
                    : QStringLiteral("；%1 张图片分辨率不足，印出来会模糊").arg(warnings - notes))
            << (notes == 0 ? QString() : QStringLiteral("；%1 个单元格在表格文件里就是空的").arg(notes))
            << QStringLiteral("。") << '\n';
        err.flush();
        return failing == 0 ? 0 : 3;
    }

    QString why;
    if (!toPrinter && !writableFolder(options.outputFolder, &why)) {
        err << why << '\n';
        return 1;
    }
    if (toPrinter && !PrinterCatalog::exists(options.settings.printerName)) {
        err << (PrinterCatalog::serviceReachable()
                    ? QStringLiteral("找不到打印机“%1”（--list-printers 列出本机的打印机）。")
                          .arg(options.settings.printerName)
                    : PrinterCatalog::serviceDownMessage(options.settings.printerName))
            << '\n';
        return 1;
    }

    const PrintSettings &s = options.settings;
    JobCutter::TableCutter cutter(table, options.roles, mode, s);
    const int jobCount = cutter.jobCount();
    // One source of pictures serves the whole run, so that the next job's pictures are read while
    // a job's file is written or its document sent (by page, every page is a job).
    QList<PrintJob> jobs;
    QStringList runPaths;
    while (!cutter.atEnd()) {
        jobs.append(cutter.next(options.header, options.footer));
        runPaths += jobs.last().paths;
    }
    CardPictureSource runPictures(runPaths, s, RunGeometry::of(target, s).pictures);
    ProgressReport progress(err, progressOnOneLine, options.quiet, jobCount, options.waitSeconds);
    ProgressReport *observer = &progress;
    int pages = 0, files = 0, missing = 0, unreadable = 0;
    QSet<QString> unreadablePaths; // and missing: each named after the run, as the check names it
    int folderFailedAt = 0;        // the job whose file the output folder could not take
    int serviceDownAt = 0;         // the job the print service could not be reached for
    QList<ExportFailure> failures;
    QStringList notices;
    int firstCard = 0;
    for (int j = 1; j <= jobs.size() && StopSignals::received() == 0; ++j) {
        const PrintJob &job = jobs.at(j - 1);
        const JobPictures pictures{&runPictures, firstCard};
        firstCard += int(job.paths.size());
        progress.startJob(j);
        if (options.output == BatchOptions::Output::ImageFiles) {
            const ExportResult result = exportImages(options.outputFolder, job, options.settings, observer,
                                                     systemClock(), pictures);
            pages += result.pages;
            files += int(result.written.size());
            missing += result.missingPictures;
            unreadable += result.unreadablePictures;
            unreadablePaths += result.unreadablePaths + result.missingPaths;
            failures += result.failed;
            if (result.folderFailed) {
                folderFailedAt = j;
                break;
            }
            continue;
        }
        const PrintOutcome result = toPrinter
            ? printJob(job, options.settings, observer, systemClock(), pictures)
            : exportPdf(options.outputFolder, job, options.settings, observer, systemClock(), pictures);
        pages += result.pages;
        files += result.ok() && !result.cancelled ? 1 : 0;
        missing += result.missingPictures;
        unreadable += result.unreadablePictures;
        unreadablePaths += result.unreadablePaths + result.missingPaths;
        if (result.serviceDown) {
            serviceDownAt = j; // told once below, not for every job left
            break;
        }
        if (!result.ok())
            failures.append({QString(), result.error}); // the message names the document itself
        if (!result.notice.isEmpty() && !notices.contains(result.notice))
            notices << result.notice;
        if (result.folderFailed) {
            folderFailedAt = j;
            break;
        }
    }
    progress.finish();
    // A folder that could not take a file takes no more: said once, not for every job left.
    if (folderFailedAt > 0 && folderFailedAt < jobCount)
        notices << QStringLiteral("文件夹“%1”不能再写入，后面的 %2 个作业没有输出。")
                       .arg(options.outputFolder)
                       .arg(jobCount - folderFailedAt);
    // A print service that stopped takes no more: said once, with the documents it did not get.
    if (serviceDownAt > 0)
        failures.append(
            {QString(),
             QStringLiteral(
                 "无法连接打印服务（打印服务已停止，或连接不上）：从第 %1 个作业起，%2 个文档没有打印到“%3”。")
                 .arg(serviceDownAt)
                 .arg(jobCount - serviceDownAt + 1)
                 .arg(options.settings.printerName)});

    // The pictures the run could not read or did not find, and that the check before it did not
    // name (damage only decoding shows; a picture taken away or replaced since), are named now;
    // not after a stop signal, which ends the command rather than starting more reading.
    if (StopSignals::received() == 0)
        for (const PictureProblem &problem :
             checkUnreadable(table, options.roles, options.settings, target, unreadablePaths))
            if (const QString line = problemLine(problem); !told.contains(line))
                err << line << '\n';
    for (const ExportFailure &failure : std::as_const(failures)) {
        if (failure.file.isEmpty())
            err << failure.reason << '\n';
        else
            err << QStringLiteral("未能写入 %1：%2").arg(failure.file, failure.reason) << '\n';
    }
    err << QStringLiteral(
               "完成：作业 %1 个，页 %2 页，%3 %4 个，缺少图片 %5 张，无法读取的图片 %6 张，用时 %7 秒。")
               .arg(jobCount)
               .arg(pages)
               .arg(toPrinter ? QStringLiteral("打印文档") : QStringLiteral("文件"))
               .arg(files)
               .arg(missing)
               .arg(unreadable)
               .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
        << '\n';
    for (const QString &notice : std::as_const(notices))
        err << notice << '\n';
    if (const int code = stopped(err,
                                 QStringLiteral("已经写完的文件保留，没有写完的文件和打印作业都已删除。")))
        return code;
    err.flush();
    return failures.isEmpty() ? 0 : 1;
}
