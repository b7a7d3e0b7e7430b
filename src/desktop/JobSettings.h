#pragma once

#include "jobs/SavedJob.h"

struct AppState;
struct DesktopState;
class PictureTable;
struct ColumnRoles;

// Handles a job file's settings for the desktop program: it makes a job from what it holds,
// and takes a job's settings in as if the settings window had been confirmed with them. From
// then until that window is next confirmed or cancelled, the window shows the job's copies and
// image format too, which it otherwise leaves at their initial "1" and "jpg格式".
class JobSettings {
public:
    // Gives the job the program holds: once the settings window has been applied, its record and
    // card; before that, what its untouched "准备打印" would keep (the initial values with the
    // record's fonts, printer and image-file choice) and the default card of the first row's
    // caption.
    static SavedJob fromProgram(const AppState &state, const DesktopState &desktop, const PictureTable &table,
                                const ColumnRoles &roles, const QString &header, const QString &footer);

    // Takes the job's settings into the program: the next opening of the settings window shows
    // them, and a print starts without it. The main window shows the table, roles and texts.
    void applySettingsTo(const SavedJob &job, AppState &state, DesktopState &desktop);

    // Tells whether the settings came from a job file and the settings window has not been
    // confirmed or cancelled since.
    bool fromJobFile() const { return m_fromJobFile; }
    // Is told that the settings window was confirmed or cancelled: from now on the settings are
    // the user's.
    void settingsWindowClosed() { m_fromJobFile = false; }

private:
    bool m_fromJobFile = false;
};
