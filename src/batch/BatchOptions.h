#pragma once

#include "core/ColumnRoles.h"
#include "core/PrintSettings.h"
#include "core/SettingsTable.h"
#include "jobs/SavedJob.h"

#include <QString>
#include <QStringList>

// What the batch command was asked to do: the list, the folder, the column roles and the
// settings, which start from the settings window's defaults, or from a saved job.
struct BatchOptions {
    QString listFile;            // the list, unless the pictures come from a folder search or a job
    QString sheet;               // --sheet: the workbook's sheet, by name or number; "" for the only one
    QString jobFile;             // --job: list, roles, texts, settings and card from this job file
    std::optional<SavedJob> job; // what it holds, read when the options are
    QString saveJobFile;         // --save-job: the job is written there instead of being run
    QString searchFolder;        // --folder: the list is the pictures found there
    bool subfolders = false;
    bool printTable = false;   // --print-table: the list goes to standard output, nothing is drawn
    bool listPrinters = false; // --list-printers: the printers go to standard output
    bool check = false;        // --check: only the rows whose pictures will not print whole
    // Where the pages go: image files or PDF files in the output folder, or a printer
    // (settings.printerName), one document per job.
    enum class Output {
        ImageFiles,
        Pdf,
        Printer
    } output = Output::ImageFiles;
    QString outputFolder;
    ColumnRoles roles;
    PrintSettings settings = PrintSettings::windowDefaults();
    QString header;
    QString footer;
    bool photoAreaGiven = false; // otherwise the default card layout is computed
    bool textAreaGiven = false;
    bool quiet = false;
    // --wait: how long a document waits for a full printer queue before the run gives up.
    int waitSeconds = SettingsTable::queueWait().initial;
};

struct BatchParse {
    enum Outcome {
        Run,
        Help,
        Error
    } outcome = Error;
    BatchOptions options;
    QString message;  // the help or version text (Help: printed, then the command ends), or what was wrong
    int exitCode = 2; // of an error: 2 for the command line, 1 for a job file that cannot be used
};

// Reads the command line (arguments[0] is the program) and the job file that --job names; options
// given beside it replace what the job holds. Every number is held to the settings table's range;
// options that cannot go together are refused, naming both. Nothing is printed and nothing exits.
BatchParse parseBatchOptions(const QStringList &arguments);
