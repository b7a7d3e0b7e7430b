#pragma once

#include "core/PictureTable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Prompter;

// A workbook read into the block the picture table imports, as the window and the batch command
// both read it: the first sheet that holds cells, or the one asked for; when several hold cells
// and none is asked for, the prompter asks which (the batch command has none: it is told so),
// offering each with its rows and photos ("名单（40 行，照片 38 张）") at the sheet with the most
// photos, or without any the most rows.
struct WorkbookImport {
    enum class Outcome {
        Read,
        Refused,      // message names the file and the fault
        ChoiceNeeded, // several sheets hold cells and nobody could be asked
        Cancelled,    // the user chose no sheet, or the reading was stopped (`goingOn` said no)
    } outcome = Outcome::Refused;
    QList<QStringList> rows; // the titles first
    QString sheet;           // the sheet read
    QStringList sheetsWithCells;
    int pictures = 0;
    int pictureColumn = -1; // from 0
    QString message;
    // What the reading noted: cells whose formula has no stored result, each named by its row
    // and column in the sheet ("第 11 行 E 列的公式没有保存结果"); "" when none.
    QString notes;
    // The same cells as the table holds them, for PictureTable::setCellNotes.
    QList<PictureTable::CellNote> cellNotes;

    // Reads the sheet `wanted` of the workbook at `path`: a sheet's name, or its number among all
    // the sheets (from 1); "" for the first that holds cells.
    // `goingOn` is asked as the workbook is read (a stop signal, the user cancelling); once it
    // says no, the reading ends at once, Cancelled.
    static WorkbookImport read(const QString &path, const QString &wanted, Prompter *prompter,
                               const std::function<bool()> &goingOn = {});

    // Gives what the status line says after the reading:
    // "工作表“一班”：40 行，照片 38 张在第 5 列“图片名全称”" (the notes are told after it).
    QString summary() const;
};
