#pragma once

#include <QString>

#include <functional>
#include <optional>

struct AppState;
class PictureTable;
class Prompter;

// Moves the picture table to and from the clipboard and list files, for editing in a spreadsheet.
// Imports rebuild the whole table from the text's first line (the titles) and rows; nothing
// rewrites what the user has on the clipboard. Relative picture paths of a list file or a
// workbook are read from the file's own folder (PictureTable::pathFolder); the clipboard's text
// has no folder.
class ClipboardExchange {
public:
    using StatusHook = std::function<void(const QString &)>;

    ClipboardExchange(AppState &state, PictureTable &table, Prompter &prompter, StatusHook status);

    // Shows the column roles a workbook's photos ask for: the picture location's column and the
    // caption's, counted from 1 (a caption of 0 when no column will do).
    using RolesHook = std::function<void(int location, int caption)>;
    void setRolesHook(RolesHook roles) { m_roles = std::move(roles); }

    // "粘贴到表格" and "从剪贴板导入": asks, then imports the clipboard's text.
    void importFromClipboard();
    // Carries out "复制表格" and "导出到剪贴板": puts the table as text on the clipboard, then
    // shows a notice that closes itself after 3 seconds.
    void exportToClipboard();
    // Carries out "导入Tessaly文本": reads a list file directly and imports it after the same
    // question.
    void importListFile();
    // Reads and imports a list file named on the command line without the question, as the user
    // chose it when starting the program. False when it could not be read (the user is told why)
    // or other work runs.
    bool openListFile(const QString &path);

    // Carries out "打开表格文件…": opens a workbook the user chooses as openWorkbook opens it.
    void importWorkbook();
    // Opens a workbook (.xlsx, .ods, .xls, .csv, .tsv): it fills the table as a paste of its sheet
    // would, its pictures in the path column; when several sheets hold cells the user is asked
    // which. With photos, the picture location is set to their column and the caption to the
    // names (ColumnRoles::namesColumn), told in the status line; the user may change both. One that cannot be used is named with its fault and the table stays as it was. False
    // then, or when the user chose no sheet or other work runs.
    bool openWorkbook(const QString &path);

private:
    bool refusedWhileBusy();
    void importText(const QString &text, const QString &file = QString());
    std::optional<QString> readListFile(const QString &path); // nullopt: the user was told why

    AppState &m_state;
    PictureTable &m_table;
    Prompter &m_prompter;
    StatusHook m_status;
    RolesHook m_roles;
};
