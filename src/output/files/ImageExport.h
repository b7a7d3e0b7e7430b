#pragma once

#include "render/CardPictureLoader.h"
#include "render/HeaderFooter.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class RunObserver;
struct PrintJob;
struct PrintSettings;

struct ExportFailure {
    QString file;
    QString reason; // in Chinese, for the user
};

struct ExportResult {
    QStringList written;         // in page order
    QList<ExportFailure> failed; // pages that could not be written, and why
    int pages = 0;
    int missingPictures = 0;       // cards whose path names no file
    QSet<QString> missingPaths;    // their paths, each once
    int unreadablePictures = 0;    // cards whose file holds no picture that can be read
    QSet<QString> unreadablePaths; // their paths, each once
    // The folder could not take a file (gone, closed, full): the run stopped there, and no more
    // work should be sent to it.
    bool folderFailed = false;

    bool ok() const { return failed.isEmpty(); }
};

// Gives the names a page saved at `when` may take: folder, one separator, yyyymmdd, "_", the time
// as h*10000 + m*100 + s, "_", the page number and the extension, for candidate 1; candidate n > 1
// gets "_n" before the extension. A file takes the first candidate at which nothing stands (a file,
// a folder, a link), also when one was taken meanwhile: nothing is ever overwritten.
std::function<QString(int)> outputFileRule(const QString &folder, const QDateTime &when, int page,
                                           const QString &extension);

// Writes one job as image files, one per page, at one pixel per 0.1 mm and 300 dots per inch:
// composed as the printer would print it, a landscape page composed wide and turned clockwise.
// Every file is written whole or not at all; the pages that could not be written are reported.
// A folder that cannot take a page ends the run there.
ExportResult exportImages(const QString &folder, const PrintJob &job, const PrintSettings &settings,
                          RunObserver *observer, const Clock &clock = systemClock(),
                          const JobPictures &pictures = {});
