#pragma once

#include <QString>

struct BatchOptions;
class QTextStream;

// Runs the batch command: reads the list (or searches the folder), cuts it into jobs and writes
// every job's pages as image files, telling progress and the summary on `err`; or, asked to
// print the table, writes the list as table text on `out`. Returns the process exit code:
// 0 done, 1 the list or a folder could not be used or a page could not be written.
int runBatch(const BatchOptions &options, QTextStream &out, QTextStream &err,
             bool progressOnOneLine = false);
