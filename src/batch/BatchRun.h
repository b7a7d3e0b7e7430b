#pragma once

#include <QString>

struct BatchOptions;
class QTextStream;

// Runs the batch command: reads the list (or searches the folder), cuts it into jobs and writes
// every job's pages as image files, one PDF per job, or prints one document per job, telling
// progress and the summary on `err`; or, asked to print the table or list the printers, writes
// them on `out`. Returns the process exit code: 0 done, 1 the list, a folder or the printer could
// not be used, or a page or document could not be written or printed.
int runBatch(const BatchOptions &options, QTextStream &out, QTextStream &err, bool progressOnOneLine = false);
