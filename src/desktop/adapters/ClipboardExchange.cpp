/*
 * Carries tables between the picture table and the clipboard, list files and workbooks. Text from
 * the clipboard or a list file is parsed in importText, while a workbook is read by
 * WorkbookImport; both end in the table's importBlock. The import entry points first ask
 * refusedWhileBusy, and openWorkbook then marks the program busy itself, so that no other import
 * starts while its reading lets events through. The import and choose methods ask the user,
 * whereas openListFile and openWorkbook take a path already decided on.
 */
#include "desktop/adapters/ClipboardExchange.h"

#include "core/AppState.h"
#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "core/Prompter.h"
#include "core/TableText.h"
#include "desktop/adapters/EventsThrough.h"
#include "jobs/JobPaths.h"
#include "readers/workbook/Workbook.h"
#include "readers/workbook/WorkbookImport.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// Anything but Ok means no import.
bool confirmImport(Prompter &prompter)
{
    return prompter.showTimedBox(
               QStringLiteral("准备好了吗？（复制包括表头）"),
               QStringLiteral("它将从[剪贴板]取数据并导入，你可以在excel表或其它表中进行复制（要包括表头），"
                              "然后再单击此按钮。"),
               0, BoxStyle::OkCancel | BoxStyle::IconQuestion)
        == TimedBoxResult::Ok;
}

} // namespace

ClipboardExchange::ClipboardExchange(AppState &state, PictureTable &table, Prompter &prompter,
                                     StatusHook status)
    : m_state(state)
    , m_table(table)
    , m_prompter(prompter)
    , m_status(std::move(status))
{}

bool ClipboardExchange::refusedWhileBusy()
{
    // A search fills the table between its folders; replacing its columns then would mix two
    // tables.
    if (!m_state.busy)
        return false;
    // The status hook may be empty, and calling an empty std::function throws, so it is tested
    // before each use.
    if (m_status)
        m_status(QStringLiteral("正在搜索或输出，请等它完成后再导入。"));
    return true;
}

void ClipboardExchange::importText(const QString &text, const QString &file)
{
    // The folder the text came from goes to the table with the rows; clipboard text has no file
    // and passes an empty one.
    m_table.importBlock(TableText::parse(text), file.isEmpty() ? QString() : JobPaths::folderOf(file));
}

void ClipboardExchange::importFromClipboard()
{
    // The busy check comes first, so no question is asked about an import that would be refused
    // anyway.
    if (refusedWhileBusy() || !confirmImport(m_prompter))
        return;
    // The clipboard is read only after the question is answered, so what the user copies while the
    // box is open is what gets imported.
    importText(QGuiApplication::clipboard()->text());
}

void ClipboardExchange::exportToClipboard()
{
    QGuiApplication::clipboard()->setText(TableText::write(m_table.columnTitles(), m_table.rows()));
    m_prompter.showTimedBox(QStringLiteral("处理成功，请继续。"),
                            QStringLiteral("信息已经复制到剪贴板，请在电子表格中进一步处理。"), 3000,
                            BoxStyle::OkOnly | BoxStyle::IconInformation);
}

void ClipboardExchange::importListFile()
{
    if (refusedWhileBusy())
        return;
    const QString path = m_prompter.chooseFileToOpen(QStringLiteral("打开由《Tessaly软件》生成的文本列表"),
                                                     QStringLiteral("文本文件（*.txt） (*.txt)"));
    if (path.isEmpty())
        return;
    // The file is read before the question, so an unreadable one brings its warning and no
    // question.
    const std::optional<QString> text = readListFile(path);
    if (text && confirmImport(m_prompter))
        importText(*text, path);
}

// Returns true once the text has gone into the table; after a failed read the user has already
// been warned by readListFile.
bool ClipboardExchange::openListFile(const QString &path)
{
    if (refusedWhileBusy())
        return false;
    const std::optional<QString> text = readListFile(path);
    if (text)
        importText(*text, path);
    return text.has_value();
}

std::optional<QString> ClipboardExchange::readListFile(const QString &path)
{
    QFile file(path);
    // Only a regular file is opened: a pipe that happens to be called .txt would never return.
    const QFileInfo info(path);
    // The order matters: open is not tried unless the path is a regular file, and errorString
    // below is used only when open itself failed.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        const QString reason = !info.exists() ? QStringLiteral("文件不存在")
            : !info.isFile()                  ? QStringLiteral("不是普通文件")
                                              : file.errorString();
        m_prompter.showTimedBox(QStringLiteral("无法打开文件"),
                                QStringLiteral("无法读取“%1”：%2").arg(path, reason), 0,
                                BoxStyle::OkOnly | BoxStyle::IconWarning);
        return std::nullopt;
    }
    return TableText::decodeBytes(file.readAll());
}

void ClipboardExchange::importWorkbook()
{
    if (refusedWhileBusy())
        return;
    const QString path = m_prompter.chooseFileToOpen(QStringLiteral("打开表格文件"), Workbook::fileFilter());
    if (!path.isEmpty())
        openWorkbook(path);
}

// Returns true only when the rows are in the table. Refused, cancelled and busy calls all leave
// before importBlock, so the old table stays.
bool ClipboardExchange::openWorkbook(const QString &path)
{
    if (refusedWhileBusy())
        return false;
    // Reading a large workbook takes a while: events go through as it reads, so that "停止", or
    // closing the window, ends it (the table stays as it was), and other work is refused meanwhile.
    BusyScope busy(m_state);
    // A stop left over from earlier work would otherwise end this reading at its first callback.
    m_state.stopRequested = false;
    if (m_status)
        m_status(QStringLiteral("正在打开“%1”……（按“停止”可以取消）").arg(QFileInfo(path).fileName()));
    QElapsedTimer sinceEvents;
    const WorkbookImport read = WorkbookImport::read(path, QString(), &m_prompter, [this, &sinceEvents] {
        // The timer is invalid until first started, so the first call lets events through at once,
        // and later ones do so when 50 ms have passed. With calls at 0, 20 and 60 ms, events go
        // through at 0 and 60, but the stop flags are tested at each call, and false ends the
        // reading.
        if (!sinceEvents.isValid() || sinceEvents.elapsed() >= 50) {
            letEventsThrough();
            sinceEvents.start();
        }
        return !m_state.stopRequested && !m_state.quitting;
    });
    // A cancellation without a stop or quit clears the status, so the "opening" text does not
    // linger.
    if (read.outcome == WorkbookImport::Outcome::Cancelled && m_status)
        m_status(m_state.quitting || m_state.stopRequested
                     ? QStringLiteral("已停止打开“%1”。").arg(QFileInfo(path).fileName())
                     : QString());
    if (read.outcome == WorkbookImport::Outcome::Refused) {
        if (m_status)
            m_status(read.message);
        m_prompter.showTimedBox(QStringLiteral("无法打开表格文件"), read.message, 0,
                                BoxStyle::OkOnly | BoxStyle::IconWarning);
        return false;
    }
    if (read.outcome != WorkbookImport::Outcome::Read)
        return false;
    m_table.importBlock(read.rows, JobPaths::folderOf(path));
    // The notes belong to the cells just imported, so they follow importBlock.
    m_table.setCellNotes(read.cellNotes);
    QString told = QStringLiteral("已打开“%1”的%2").arg(QFileInfo(path).fileName(), read.summary());
    // The workbook says where its photos are: the cards print them, captioned with the names.
    if (read.pictures > 0 && m_roles) {
        const int names = ColumnRoles::namesColumn(read.rows, read.pictureColumn);
        // Columns count from 0 here but from 1 in the roles and the status text: pictures in
        // column 2 and names in column 0 are passed as 3 and 1. A negative names means no caption
        // column was found.
        m_roles(read.pictureColumn + 1, names + 1);
        told += names >= 0
            ? QStringLiteral("，说明用第 %1 列“%2”").arg(names + 1).arg(read.rows.value(0).value(names))
            : QStringLiteral("，没有说明文字");
    }
    told += QStringLiteral("。");
    // The notes come after the full stop, as a sentence of their own.
    if (!read.notes.isEmpty())
        told += read.notes + QStringLiteral("。");
    if (m_status)
        m_status(told);
    return true;
}
