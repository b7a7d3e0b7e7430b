#pragma once

#include "jobs/SavedJob.h"

struct AppState;
struct DesktopState;
class PictureTable;
struct ColumnRoles;

// What the desktop program does with a job file's settings: it makes a job from what it holds,
// and takes a job's settings in as if the settings window had been confirmed with them. From
// then until that window is next confirmed or cancelled, the window shows the job's copies and
// image format too, which it otherwise leaves at their initial "1" and "jpg格式".
class JobSettings {
public:
    // The job the program holds. Once the settings window has been applied, its record and card;
    // before that, what its untouched "准备打印" would keep (the initial values with the fonts,
    // printer and image-file choice the record holds) and the default card of the first row's
    // caption.
    static SavedJob fromProgram(const AppState &state, const DesktopState &desktop,
                                const PictureTable &table, const ColumnRoles &roles,
                                const QString &header, const QString &footer);

    // The job's settings into the program: the next opening of the settings window shows them,
    // and a print starts without it. The table, roles and texts are the main window's to show.
    void applySettingsTo(const SavedJob &job, AppState &state, DesktopState &desktop);

    // The settings came from a job file and the settings window has not been confirmed or
    // cancelled since.
    bool fromJobFile() const { return m_fromJobFile; }
    // The settings window was confirmed or cancelled: from now on they are the user's.
    void settingsWindowClosed() { m_fromJobFile = false; }

private:
    bool m_fromJobFile = false;
};
