#include "desktop/JobSettings.h"

#include "core/AppState.h"
#include "core/PictureTable.h"
#include "desktop/DesktopState.h"
#include "jobs/JobCutter.h"
#include "layout/DefaultCard.h"
#include "render/CaptionMeasure.h"

SavedJob JobSettings::fromProgram(const AppState &state, const DesktopState &desktop,
                                  const PictureTable &table, const ColumnRoles &roles, const QString &header,
                                  const QString &footer)
{
    SavedJob job;
    job.columns = table.columns();
    job.rows = JobCutter::rowsWithPicturePaths(table, JobCutter::columnIndex(roles.locationColumn));
    job.roles = roles;
    job.header = header;
    job.footer = footer;
    if (desktop.templateApplied) {
        job.settings = state.settings;
    } else {
        // The settings window's initial values serve; its fonts and these two choices come from
        // the record even when the window has not been applied.
        const PrintSettings &record = state.settings;
        PrintSettings s = PrintSettings::windowDefaults();
        s.printerName = record.printerName;
        s.toImageFiles = record.toImageFiles;
        s.bodyFont = record.bodyFont;
        s.headerFont = record.headerFont;
        s.footerFont = record.footerFont;
        s.repairFonts();
        // The card is the one its "准备打印" lays out, as the batch command lays it out for the
        // same list.
        const QString caption = JobCutter::buildCaption(table, 0,
                                                        JobCutter::captionColumnList(roles.captionColumns),
                                                        !roles.groupByCategory);
        const CardTemplate card = layOutDefaultCard(s, caption).card;
        s.photoArea = card.photoArea;
        s.textArea = card.textArea;
        job.settings = s;
    }
    job.settings.confirmed = 0;
    job.settings.systemDefaultPrinter.clear();
    return job;
}

void JobSettings::applySettingsTo(const SavedJob &job, AppState &state, DesktopState &desktop)
{
    const QString systemDefault = state.settings.systemDefaultPrinter;
    state.settings = job.settings;
    state.settings.systemDefaultPrinter = systemDefault;
    state.settings.confirmed = 1;
    state.cardTemplate = {job.settings.photoArea, job.settings.textArea};
    desktop.templateApplied = true;
    m_fromJobFile = true;
    state.currentJob = PrintJob{}; // it was cut from the list that the job replaces
}
