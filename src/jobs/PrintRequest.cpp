#include "jobs/PrintRequest.h"

#include "core/AppState.h"
#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "core/Prompter.h"
#include "output/RunGeometry.h"
#include "output/files/ImageExport.h"
#include "output/print/PrinterRun.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

const QString Initialising = QStringLiteral("打印程序正在初始化....");
const QString Printing = QStringLiteral("正在打印，请稍候....");
const QString Interrupted = QStringLiteral("用户中断打印。");
const QString Finished = QStringLiteral("打印完毕！");
const QString Cancelled = QStringLiteral("打印已取消");

// Tells whether two settings draw every card's picture alike: all but the confirmation count.
bool sameForTheCheck(PrintSettings a, PrintSettings b)
{
    a.confirmed = b.confirmed = 0;
    return a == b;
}

} // namespace

PrintRequest::PrintRequest(AppState &state, const PictureTable &table, const ColumnRoles &roles,
                           Prompter &prompter, PrintRequestHost &host)
    : m_state(state)
    , m_table(table)
    , m_roles(roles)
    , m_prompter(prompter)
    , m_host(host)
{}

bool PrintRequest::confirmColumnRoles(const ColumnRoles &roles, bool grouping, Prompter &prompter,
                                      PrintRequestHost &host)
{
    const int answer = prompter.showTimedBox(QStringLiteral("你确定你刚才的输入吗？"),
                                             JobCutter::columnRolesQuestion(roles, grouping), 0,
                                             BoxStyle::OkCancel | BoxStyle::IconQuestion);
    if (answer != TimedBoxResult::Cancel)
        return true;
    host.setStatusText(QString());
    return false;
}

void PrintRequest::startPrinting()
{
    if (m_state.searching) {
        m_prompter.showTimedBox(QStringLiteral("你性子太急了！"),
                                QStringLiteral("搜索还未完成，此时打印是不是太早了点？"), 0,
                                BoxStyle::OkOnly);
        return;
    }
    // A run lets events through between its pages; a second request then would print into the
    // middle of the first.
    if (m_state.busy) {
        m_host.setStatusText(QStringLiteral("正在打印或输出，请等它完成后再打印。"));
        return;
    }
    BusyScope busy(m_state);
    if (m_state.settings.confirmed == 0) {
        // The settings window opens with the list's first rows, as "预览与设置" opens it: the
        // default card is laid out for the first caption, not for none.
        const PrintJob first = JobCutter::settingsJob(m_table, m_roles, m_host.headerText(),
                                                      m_host.footerText());
        m_state.settings = m_host.openPrintSettings(&first);
        if (m_state.settings.confirmed == 0 || m_state.quitting)
            return;
    }
    cut(m_roles.groupByCategory ? JobCutter::TableCutter::Mode::ByCategory
                                : JobCutter::TableCutter::Mode::ByPage);
}

void PrintRequest::prepareSettingsJob()
{
    // The window would change the settings under the run's feet.
    if (m_state.busy && !m_state.searching) {
        m_host.setStatusText(QStringLiteral("正在打印或输出，请等它完成后再设置。"));
        return;
    }
    if (!confirmColumnRoles(m_roles, m_roles.groupByCategory, m_prompter, m_host))
        return;
    const PrintJob job = JobCutter::settingsJob(m_table, m_roles, m_host.headerText(), m_host.footerText());
    m_host.openPrintSettings(&job);
}

void PrintRequest::cut(JobCutter::TableCutter::Mode mode)
{
    if (m_table.rowCount() == 0)
        return;
    m_host.setStatusText(Initialising);
    const bool byCategory = mode == JobCutter::TableCutter::Mode::ByCategory;
    // Every request ends with a status of its own: one the user left says so, not the status of
    // the work it had begun.
    if (!confirmColumnRoles(m_roles, byCategory, m_prompter, m_host)) {
        end(Cancelled);
        return;
    }
    // The pictures are checked before the first question about a job and before any paper is
    // used.
    if (!picturesWillPrint()) {
        if (!m_state.quitting)
            end(Cancelled);
        return;
    }

    // One source of pictures serves the whole request, so that the next job's pictures are read
    // while a job is written or sent and while its question waits (by page, every page is a
    // job). A job whose settings changed on the way reads its own.
    QStringList runPaths;
    for (JobCutter::TableCutter all(m_table, m_roles, mode, m_state.settings); !all.atEnd();)
        runPaths += all.next(QString(), QString()).paths;
    CardPictureSource pictures(runPaths, m_state.settings,
                               RunGeometry::of(OutputTarget::of(m_state.settings), m_state.settings)
                                   .pictures);
    m_pictures = {&pictures, 0};
    const auto forget = qScopeGuard([this] { m_pictures = {}; });

    JobCutter::TableCutter cutter(m_table, m_roles, mode, m_state.settings);
    while (!cutter.atEnd()) {
        if (!byCategory) {
            if (m_state.settings.confirmed == 0) {
                end(Interrupted);
                return;
            }
        }
        const PrintJob job = cutter.next(m_host.headerText(), m_host.footerText());
        // By category, the job that the table's end completes goes out without a status text
        // of its own, and nothing is asked after it.
        const bool tail = byCategory && cutter.atEnd();
        if (!tail) {
            m_host.setStatusText(Printing);
            if (!byCategory)
                m_host.letEventsThrough();
        }
        if (m_state.quitting)
            return;
        if (!confirmNextJob()) {
            end(Cancelled);
            return;
        }
        const bool dispatched = dispatchJob(job);
        m_pictures.first += int(job.paths.size());
        if (m_state.quitting)
            return;
        // Settings changed on the way and the user left at their check, or chose no folder.
        if (m_checkRefused || m_folderRefused) {
            end(Cancelled);
            return;
        }
        if (!dispatched && byCategory && m_state.settings.confirmed == 0) {
            end(Interrupted);
            return;
        }
        if (byCategory && !tail && m_state.settings.confirmed == 0) {
            end(Interrupted);
            return;
        }
    }
    end(Finished);
    m_state.settings.confirmed = 0;
}

// Shows the last status text of a request. A job that went wrong is named however the request ends,
// also when the user ended it; a printer that holds the jobs is named after a request that
// went well.
void PrintRequest::end(const QString &how)
{
    if (!m_failure.isEmpty())
        m_host.setStatusText(how == Finished ? QStringLiteral("打印结束，但有作业没有完成：%1").arg(m_failure)
                                 : how == Cancelled
                                 ? QStringLiteral("打印已取消。打印结束，但有作业没有完成：%1").arg(m_failure)
                                 : how + QStringLiteral("打印结束，但有作业没有完成：%1").arg(m_failure));
    else if (how == Finished && !m_notice.isEmpty())
        m_host.setStatusText(Finished + m_notice);
    else if (!how.isEmpty())
        m_host.setStatusText(how);
}

bool PrintRequest::confirmNextJob()
{
    return m_prompter.showTimedBox(QStringLiteral("提示2秒后默认继续工作。"),
                                   QStringLiteral("将要进行新的打印作业，要继续吗？"), 2000,
                                   BoxStyle::OkCancel | BoxStyle::IconQuestion)
        != TimedBoxResult::Cancel;
}

// Runs the check before any paper is used, for the settings as they are now; true to print, with
// or without the rows it found.
bool PrintRequest::picturesWillPrint()
{
    m_checked = m_state.settings;
    const QList<PictureProblem> problems = checkPictures(
        m_table, m_roles, m_state.settings, OutputTarget::of(m_state.settings),
        [this](int checked, int total) {
            return m_host.checkingPictures(checked, total) && !m_state.quitting;
        },
        CheckDepth::Decoding, [this](QFuture<void> reading) { m_host.waitFor(reading); });
    if (m_state.quitting)
        return false;
    if (std::all_of(problems.begin(), problems.end(), [](const PictureProblem &p) { return p.warning; })) {
        if (!problems.isEmpty())
            m_host.pictureWarnings(problems);
        return true;
    }
    return m_host.printDespiteProblems(problems);
}

bool PrintRequest::dispatchJob(const PrintJob &job)
{
    m_state.currentJob = job;
    if (m_state.settings.printerName.isEmpty() || m_state.settings.confirmed == 0)
        m_state.settings = m_host.openPrintSettings(&job);
    if (m_state.settings.confirmed == 0 || m_state.quitting)
        return false;
    // Settings changed since the check (another printer or paper, image files instead, another
    // fit): what the check said may no longer hold, so it looks again.
    if (m_checked && !sameForTheCheck(*m_checked, m_state.settings) && !picturesWillPrint()) {
        m_checkRefused = true;
        return false;
    }
    const bool toFiles = m_state.settings.intoImageFiles()
        || m_state.settings.printerName == PdfFilePrinterName;
    // The folder is the user's answer for the whole request: every job of it is written there.
    if (toFiles && m_folder.isEmpty()) {
        m_folder = m_prompter.chooseFolder(QStringLiteral("请选择要保存的文件夹，文件名电脑自动起："));
        if (m_folder.isEmpty()) {
            m_folderRefused = true;
            return false;
        }
    }
    runOutput(job, toFiles ? m_folder : QString());
    return true;
}

void PrintRequest::runOutput(const PrintJob &job, const QString &folder)
{
    const PrintSettings settings = m_state.settings;
    PrintRunObserver *observer = m_host.runObserver();
    QString failure;
    if (settings.intoImageFiles()) {
        const ExportResult result = exportImages(folder, job, settings, observer, systemClock(), m_pictures);
        if (!result.ok())
            failure = QStringLiteral("%1 页没有写入（%2）")
                          .arg(result.failed.size())
                          .arg(result.failed.constFirst().reason);
    } else {
        const PrintOutcome outcome = settings.printerName == PdfFilePrinterName
            ? exportPdf(folder, job, settings, observer, systemClock(), m_pictures)
            : printJob(job, settings, observer, systemClock(), m_pictures);
        failure = outcome.error;
        if (!outcome.notice.isEmpty()) {
            m_notice = outcome.notice;
            m_host.setStatusText(outcome.notice);
        }
    }
    if (!failure.isEmpty()) {
        m_failure = failure;
        m_host.setStatusText(failure);
    }
}
