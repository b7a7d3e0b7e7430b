/*
 * Saves the main window's work as a job file and puts such a file back into the window. Saving
 * checks the column roles, asks for a path, has JobSettings gather table, boxes and settings into
 * a SavedJob, and writes it. Opening runs the other way: the file is read in full, the user is
 * asked if rows would be lost, then table, boxes and settings are replaced in turn. Both refuse
 * while the shared state is busy, and both end by remembering the job's path for the next save.
 */
#include "desktop/JobFileActions.h"

#include "core/AppState.h"
#include "core/PictureTable.h"
#include "core/Prompter.h"
#include "core/SettingsTable.h"
#include "desktop/JobSettings.h"
#include "desktop/PrintGroupBoxes.h"
#include "jobs/SavedJob.h"

#include <QFileInfo>

#include <optional>

namespace {

const char16_t jobFilter[] = u"Quillmere 作业（*.qmjob） (*.qmjob)";

} // namespace

// Apart from the status hook, everything is held by reference, so the caller's objects must
// outlive this one.
JobFileActions::JobFileActions(AppState &state, DesktopState &desktop, PictureTable &table,
                               const PrintGroupBoxes &printGroup, JobSettings &jobSettings,
                               Prompter &prompter, StatusHook status)
    : m_state(state)
    , m_desktop(desktop)
    , m_table(table)
    , m_printGroup(printGroup)
    , m_jobSettings(jobSettings)
    , m_prompter(prompter)
    , m_status(std::move(status))
{}

void JobFileActions::save()
{
    // A search adds rows as it goes, and a run may have the settings window open.
    if (m_state.busy) {
        m_status(QStringLiteral("正在搜索或输出，请等它完成后再保存作业。"));
        return;
    }
    // The roles are read once, so the values checked here are the very ones written into the job.
    const ColumnRoles roles = m_printGroup.roles();
    if (const Setting *role = SettingsTable::roleOutOfRange(roles)) {
        const QString message = QStringLiteral("作业没有保存：“%1”%2，这里是“%3”，请改一下。")
                                    .arg(role->displayName(), role->rangeText(), roles.*role->role);
        m_status(message);
        m_prompter.showTimedBox(QStringLiteral("作业没有保存"), message, 0,
                                BoxStyle::OkOnly | BoxStyle::IconWarning);
        // The setting's member pointer serves twice: it picks the bad value out of the roles for
        // the message, and here the box that value was typed in.
        QLineEdit *box = m_printGroup.box(role->role);
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        return;
    }
    QString path = m_prompter.chooseFileToSave(QStringLiteral("保存作业"), QString::fromUtf16(jobFilter),
                                               QStringLiteral("qmjob"), m_jobPath);
    if (path.isEmpty())
        return;
    // The suffix is settled before writing, so the remembered path and the status text name the
    // file really written.
    path = SavedJob::withSuffix(path);
    const SavedJob job = JobSettings::fromProgram(m_state, m_desktop, m_table, roles,
                                                  m_printGroup.header->text(), m_printGroup.footer->text());
    const QString failed = job.save(path);
    if (!failed.isEmpty()) {
        m_status(failed);
        m_prompter.showTimedBox(QStringLiteral("作业没有保存"), failed, 0,
                                BoxStyle::OkOnly | BoxStyle::IconWarning);
        return;
    }
    // Reached after a successful write; a cancelled or failed save keeps the earlier path.
    m_jobPath = QFileInfo(path).absoluteFilePath();
    m_status(QStringLiteral("作业已保存到“%1”。").arg(m_jobPath));
}

void JobFileActions::open()
{
    if (m_state.busy) {
        m_status(QStringLiteral("正在搜索或输出，请等它完成后再打开作业。"));
        return;
    }
    const QString path = m_prompter.chooseFileToOpen(QStringLiteral("打开作业"),
                                                     QString::fromUtf16(jobFilter));
    if (!path.isEmpty())
        openFile(path);
}

// Gives true once the job has replaced the list, false when busy, unreadable or declined.
bool JobFileActions::openFile(const QString &path)
{
    if (m_state.busy) {
        m_status(QStringLiteral("正在搜索或输出，请等它完成后再打开作业。"));
        return false;
    }
    QString failed;
    const std::optional<SavedJob> job = SavedJob::open(path, &failed);
    if (!job) {
        m_status(failed);
        m_prompter.showTimedBox(QStringLiteral("无法打开作业"), failed, 0,
                                BoxStyle::OkOnly | BoxStyle::IconWarning);
        return false;
    }
    const int rows = m_table.rowCount();
    // An empty list is replaced without a question; any answer but OK leaves everything as it was.
    if (rows > 0
        && m_prompter.showTimedBox(QStringLiteral("打开作业"),
                                   QStringLiteral(
                                       "打开作业“%1”会替换现在的图片清单（%2 行）和打印设置，要继续吗？")
                                       .arg(path)
                                       .arg(rows),
                                   0, BoxStyle::OkCancel | BoxStyle::IconQuestion)
            != TimedBoxResult::Ok)
        return false;
    m_table.setTable(job->columns, job->rows);
    m_table.setPathFolder(QString()); // the job's paths are whole
    m_printGroup.showRoles(job->roles);
    m_printGroup.header->setText(job->header);
    m_printGroup.footer->setText(job->footer);
    m_jobSettings.applySettingsTo(*job, m_state, m_desktop);
    // A job opened through a link is saved again to the job itself, which a link would refuse.
    const QFileInfo opened(path);
    // The canonical path is empty when the file no longer exists, hence the fallback to the
    // absolute one.
    m_jobPath = opened.canonicalFilePath().isEmpty() ? opened.absoluteFilePath() : opened.canonicalFilePath();
    m_status(QStringLiteral("已打开作业“%1”：%2 行。").arg(m_jobPath).arg(job->rows.size()));
    return true;
}
