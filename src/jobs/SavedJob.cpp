/*
 * Serves both directions of the job format: it puts a JSON value on one line and tells and
 * completes the name of a job file.
 */
#include "jobs/SavedJob.h"

#include "jobs/SavedJobFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The writer is SavedJobWriter.cpp, the reader SavedJobReader.cpp.

QByteArray SavedJobFormat::compact(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // QJsonDocument holds just an object or an array, so a lone value is written inside an array
    // and the brackets cut off: ["jpg"] gives "jpg".
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QString SavedJob::withSuffix(const QString &path)
{
    return isJobFileName(path) ? path : path + QStringLiteral(".qmjob");
}

bool SavedJob::isJobFileName(const QString &path)
{
    return path.endsWith(QLatin1String(".qmjob"), Qt::CaseInsensitive);
}
