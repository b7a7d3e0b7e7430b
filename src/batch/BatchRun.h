#pragma once

#include <QString>

struct BatchOptions;
class QTextStream;

// Runs the batch command: reads the list, cuts it into jobs and writes every job's pages as
// image files, telling progress and the summary on `err`. Returns the process exit code:
// 0 done, 1 the list or the folder could not be used or a page could not be written.
int runBatch(const BatchOptions &options, QTextStream &err, bool progressOnOneLine = false);
