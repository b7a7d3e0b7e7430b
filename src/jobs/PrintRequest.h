#pragma once

#include "core/PrintSettings.h"
#include "jobs/JobCutter.h"
#include "jobs/PictureCheck.h"
#include "render/CardPictureLoader.h"

#include <QFuture>
#include <QString>

#include <optional>

struct AppState;
struct ColumnRoles;
struct PrintJob;
class PictureTable;
class PrintRunObserver;
class Prompter;

// What a print request needs from the windows in the middle of its work.
class PrintRequestHost {
public:
    virtual ~PrintRequestHost() = default;

    virtual void setStatusText(const QString &text) = 0;
    // These give the header and footer texts as they stand now, read afresh for every job.
    virtual QString headerText() = 0;
    virtual QString footerText() = 0;
    // Opens the settings window, with the job (which becomes the current job) or without, and
    // returns the settings as they stand when it has closed.
    virtual PrintSettings openPrintSettings(const PrintJob *job) = 0;
    virtual void letEventsThrough() = 0;
    // Shows the rows whose pictures will not print whole, found before any paper is used, with
    // the warnings among them, and asks: true to print anyway, false to leave the request. It is
    // asked only when there are such rows.
    virtual bool printDespiteProblems(const QList<PictureProblem> &problems) = 0;
    // Tells the rows whose cards print whole but may disappoint (warnings only); the request goes
    // on when it returns. The windows return once the user has closed the window that shows them,
    // so that no question of the request opens over it.
    virtual void pictureWarnings(const QList<PictureProblem> &warnings) { (void)warnings; }
    // Waits while a picture the check needs next is still being read on a worker; the windows go
    // on answering meanwhile. Returns when the reading has finished. (The runs wait through their
    // observer.)
    virtual void waitFor(QFuture<void> reading) { reading.waitForFinished(); }
    // Is told that the check before printing has looked at `checked` of `total` pictures (as each
    // comes, and total when it ends); false stops it. The windows show it and let events through.
    virtual bool checkingPictures(int checked, int total) = 0;
    // Shows the runs' progress and lets events through between their pages.
    virtual PrintRunObserver *runObserver() = 0;
};

// Carries out "准备打印": the whole table, cut by category or by page, each job confirmed by a
// timed box and sent to the printer, to image files or to a PDF file, with the status texts on the
// way.
class PrintRequest {
public:
    PrintRequest(AppState &state, const PictureTable &table, const ColumnRoles &roles, Prompter &prompter,
                 PrintRequestHost &host);

    void startPrinting();

    // Carries out "预览与设置": opens the settings window with the job of the first 100 rows.
    // Nothing is printed; it is refused only while an output run lets events through.
    void prepareSettingsJob();

    // Stores the job as the current job, has the settings confirmed when they are not, and runs
    // the output the settings choose. Output into files asks for the folder once, for the first
    // such job of the request; the later jobs are written there too. False when nothing was put
    // out because the user did not confirm or chose no folder.
    bool dispatchJob(const PrintJob &job);

    // Asks the user to confirm the column roles; on Cancel the status text is cleared.
    static bool confirmColumnRoles(const ColumnRoles &roles, bool grouping, Prompter &prompter,
                                   PrintRequestHost &host);

private:
    void cut(JobCutter::TableCutter::Mode mode);
    bool confirmNextJob();
    bool picturesWillPrint();
    void runOutput(const PrintJob &job, const QString &folder);
    void end(const QString &how);

    AppState &m_state;
    const PictureTable &m_table;
    const ColumnRoles &m_roles;
    Prompter &m_prompter;
    PrintRequestHost &m_host;
    QString m_failure; // the last output that went wrong, told again at the end
    QString m_notice;  // the last thing to know about an output that went well (a paused printer)
    std::optional<PrintSettings> m_checked; // the settings the pictures were last checked for
    bool m_checkRefused = false;            // the user left the request at a check
    QString m_folder;                       // where the request's files go, once asked
    bool m_folderRefused = false;           // the user chose no folder
    JobPictures m_pictures; // the request's pictures, and the next job's first card among them
};
