#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// What the writer (SavedJobWriter.cpp) and the reader (SavedJobReader.cpp) of job files share:
// the words and bounds of the format beyond the settings table's.
namespace SavedJobFormat {

// The value of the file's "format" field: a file without it is no job of ours.
inline const QString FormatName = QStringLiteral("quillmere-job");
// A column's alignment as the file names it, in the order left, centre, right.
inline const QStringList Alignments{QStringLiteral("left"), QStringLiteral("center"),
                                    QStringLiteral("right")};
// The list view's columns are as wide as the program makes them (60 to 220 pixels); a file may
// hold anything up to this.
constexpr int MaxColumnWidth = 10000;

// Writes a value as the file does, on one line ("[\"1\",\"照片/学生0.png\"]", "\"jpg\"").
QByteArray compact(const QJsonValue &value);

} // namespace SavedJobFormat
