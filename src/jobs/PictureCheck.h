#pragma once

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class PictureTable;
struct ColumnRoles;
struct OutputTarget;
struct PrintSettings;

// A row of the list whose card will not print whole: it comes out with its caption only, or with
// boxes for caption characters that no installed font has. A row without a path is none: its card
// has no picture on purpose (name cards, students without photos yet).
struct PictureProblem {
    int row = 0;    // counted from 1, as the list shows it
    QString path;   // as written in the table
    QString reason; // in Chinese
    // The card prints whole, but may disappoint: a picture of too few pixels for the size it is
    // printed at. Told, but no reason to hold the print up.
    bool warning = false;
    // A warning that is no picture's: what the reading of the table noted on a cell of the row
    // (PictureTable::cellNotes, such as a formula without a stored result).
    bool note = false;
    // A cell of the copies column that gives no count: the row prints as many cards as
    // "每张打印份数" says, which may not be what was meant.
    bool count = false;
};

// Fewer dots per inch than this on paper, and a photo looks soft or blocky.
inline constexpr int LowestDotsPerInch = 150;

// The check tells it as it goes how many of the pictures have been checked so far; false stops
// the check there.
using CheckProgress = std::function<bool(int checked, int total)>;
// How the check waits for the next picture's verdict while it is still being read on a worker: a
// window goes on answering meanwhile. Without it, the thread waits.
using CheckWaiting = std::function<void(QFuture<void> reading)>;

// Checks every row's picture before any paper is used, as the run for `target` will decode it:
// at the size that run draws it, under the limits it applies, with its decoder at the smallest
// scale that decoder offers (a JPEG at one eighth), so that the check and the run give one
// verdict on every file. The pictures are checked on the picture threads, a file named on many
// rows once. Each caption is looked at in the caption font, each cell of the copies column
// (JobCutter::copiesInCell) for a count it can take; a row of no cards is not looked at. A
// picture of fewer than LowestDotsPerInch where the run draws it is a warning. It gives the rows
// in table order; none when every card will print, and none when the progress stopped the check
// (the one who stopped it knows).
//
// How far the pictures are read: Decoding as above. Headers reads what the run reads before it
// decodes (the file, its header, the limits and the dots per inch from it) and decodes only the
// pictures whose headers are refused: for a run into files, whose own decoding finds the rest and
// names them after it (checkUnreadable), so that no picture is decoded twice.
enum class CheckDepth {
    Decoding,
    Headers
};
QList<PictureProblem> checkPictures(const PictureTable &table, const ColumnRoles &roles,
                                    const PrintSettings &settings, const OutputTarget &target,
                                    const CheckProgress &progress = {},
                                    CheckDepth depth = CheckDepth::Decoding,
                                    const CheckWaiting &waiting = {});

// Gives the rows of the pictures a run could not read (the paths its sources named as unreadable or
// missing), each with the check's reason, in table order: what a check at Headers depth left to
// the run, and the pictures taken away or replaced after the check. A picture that is whole again
// by now is not named.
QList<PictureProblem> checkUnreadable(const PictureTable &table, const ColumnRoles &roles,
                                      const PrintSettings &settings, const OutputTarget &target,
                                      const QSet<QString> &unreadablePaths);
