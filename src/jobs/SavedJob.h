#pragma once

#include "core/ColumnRoles.h"
#include "core/PictureTable.h"
#include "core/PrintSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A whole print job kept in one file (".qmjob") and opened again: the picture table, the column
// roles, the header and footer, the settings and the card template. The file is JSON in UTF-8
// with a format name and a version; its settings are those of the settings table, under its keys,
// in the record's numbers (lengths in tenths of a millimetre), and within its ranges. Picture
// paths inside the file's folder are kept relative to it (JobPaths). Written by SavedJobWriter.cpp,
// read by SavedJobReader.cpp; what both share of the format is SavedJobFormat.h.
struct SavedJob {
    QList<PictureTable::Column> columns;
    QList<QStringList> rows; // as many cells as there are columns
    ColumnRoles roles;
    QString header;
    QString footer;
    // photoArea and textArea are the card template. Neither the system's default printer nor the
    // confirmation is kept: both belong to the program run.
    PrintSettings settings;

    bool operator==(const SavedJob &) const = default;

    static constexpr int MajorVersion = 1; // a file of another major version is refused
    static constexpr int MinorVersion = 0; // a later minor version only adds what we may ignore

    // Gives "name.qmjob" for a name that does not end in ".qmjob" (letter case ignored).
    static QString withSuffix(const QString &path);
    static bool isJobFileName(const QString &path);

    // Writes the file's text. The cells of the location column are kept as JobPaths::kept keeps
    // them for `folder`. Numbers beyond the bounds a file may hold are written at the bound, rows
    // and columns of 0 or less as 0 (the same 5 × 5 grid). The column roles are written as typed:
    // whoever saves checks them first (SettingsTable::roleOutOfRange), for a role out of its range
    // has no bound to be written at, and the file would be refused.
    QByteArray toJson(const QString &folder) const;

    // Reads the job in a file's text, relative picture paths taken from `folder`; or nothing, and
    // in `error` what is wrong (without the file's name). Unknown fields are ignored. Every row
    // comes back as it was saved, also one whose picture will not print: the check before printing
    // tells those.
    static std::optional<SavedJob> fromJson(const QByteArray &bytes, const QString &folder, QString *error);

    // Saves the job: it is written whole, then put in place of what was there in one step; "" when
    // written, otherwise a message that names the file and why, the old file untouched. A link is
    // not written through.
    QString save(const QString &path) const;

    // Opens a job file, relative picture paths taken from the file's own folder
    // (JobPaths::folderOf); a message naming the file and what is wrong when it cannot be used.
    static std::optional<SavedJob> open(const QString &path, QString *error);
};
