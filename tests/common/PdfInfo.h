#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QString>

// What poppler's pdfinfo says of a PDF: page count, the first page's size in points, the title.
struct PdfInfo {
    int pages = 0;
    QSize pageSize;
    QString title;
    bool ok = false;

    static PdfInfo of(const QString &file)
    {
        PdfInfo info;
        QProcess pdfinfo;
        pdfinfo.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file});
        if (!pdfinfo.waitForFinished(30000) || pdfinfo.exitCode() != 0)
            return info;
        const QString text = QString::fromUtf8(pdfinfo.readAllStandardOutput());
        const auto field = [&](const char *name) {
            const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QLatin1String(name)),
                                          QRegularExpression::MultilineOption);
            return line.match(text).captured(1).trimmed();
        };
        info.pages = field("Pages").toInt();
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("([\\d.]+) x ([\\d.]+) pts"))
                                                 .match(field("Page size"));
        info.pageSize = QSize(qRound(size.captured(1).toDouble()), qRound(size.captured(2).toDouble()));
        info.title = field("Title");
        info.ok = true;
        return info;
    }
};
