#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>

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

// The text of a PDF as poppler's pdftotext reads it, line by line (empty lines and page breaks
// left out): in the order the pages draw it, or, as laid out, as a reader shows the page (it
// marks runs of right-to-left text with embedding marks, left out here).
enum class PdfTextOrder {
    Drawn,
    LaidOut
};
inline QStringList pdfTextLines(const QString &file, PdfTextOrder order = PdfTextOrder::Drawn)
{
    QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")};
    if (order == PdfTextOrder::Drawn)
        arguments.prepend(QStringLiteral("-raw"));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), arguments);
    if (!pdftotext.waitForFinished(30000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput())
        .remove(QRegularExpression(QStringLiteral("[\\f\\x{202A}-\\x{202E}]")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
