#pragma once

#include <QString>

#include <functional>

struct AppState;
struct DesktopState;
class JobSettings;
class PictureTable;
class Prompter;
struct PrintGroupBoxes;

// The main window's job file actions: "保存作业…" and "打开作业…" of the table menu (Ctrl+S,
// Ctrl+O), and a job file opened from the command line or a drop, with their questions and
// messages. A job (jobs/SavedJob.h) holds the list, the print group's boxes, the settings and the
// card; JobSettings says which settings it takes and gives. The window hands in its table, its
// print group and its status line.
class JobFileActions {
public:
    using StatusHook = std::function<void(const QString &text)>;

    JobFileActions(AppState &state, DesktopState &desktop, PictureTable &table,
                   const PrintGroupBoxes &printGroup, JobSettings &jobSettings, Prompter &prompter,
                   StatusHook status);

    // Carries out "保存作业…": saves into a job file the user names. A column role beyond its
    // range is named first, with the cursor put in its box, and nothing is saved: such a job
    // could not be opened again.
    void save();
    // Carries out "打开作业…": opens a job file the user chooses as openFile opens it.
    void open();
    // Opens a job file: the job replaces the list, the print group's boxes and the settings, as if
    // the settings window had been confirmed with them; a list with rows is replaced only when the
    // user agrees. A file that cannot be used is named with what is wrong, and nothing changes.
    bool openFile(const QString &path);

private:
    AppState &m_state;
    DesktopState &m_desktop;
    PictureTable &m_table;
    const PrintGroupBoxes &m_printGroup;
    JobSettings &m_jobSettings;
    Prompter &m_prompter;
    StatusHook m_status;
    QString m_jobPath; // the job saved or opened last: saving starts there
};
