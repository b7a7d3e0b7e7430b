#include "render/FontCoverage.h"

#include "core/FontSpec.h"
#include "core/TextLines.h"
#include "render/DrawingSurface.h"

#include <QGlyphRun>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace {

// Tells whether Qt lays the text out with a glyph that no font has: glyph 0 of whichever font it
// ended with, the box.
bool drawsABox(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns())
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                return true;
    return false;
}

// Tells the characters nothing is drawn for: controls, format characters (joiners, variation
// selectors, direction marks) and separators.
bool drawnAsNothing(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return QChar::isSpace(c);
    }
}

} // namespace

QString charactersWithoutFont(const QString &text, const FontSpec &face)
{
    const QFont font = qtFont(face, face.size);
    QList<char32_t> missing;
    for (const QString &line : textLines(text)) {
        if (line.isEmpty() || !drawsABox(line, font))
            continue;
        // Which ones is found by trying each character as its own text, and a cluster (an emoji
        // with its modifier) as one when none of its characters alone draws a box.
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, line);
        for (qsizetype start = 0, end = clusters.toNextBoundary(); end > start;
             start = end, end = clusters.toNextBoundary()) {
            const QString cluster = line.mid(start, end - start);
            if (!drawsABox(cluster, font))
                continue;
            QList<char32_t> found;
            for (const char32_t c : cluster.toUcs4())
                if (!drawnAsNothing(c) && drawsABox(QString::fromUcs4(&c, 1), font))
                    found << c;
            if (found.isEmpty())
                for (const char32_t c : cluster.toUcs4())
                    if (!drawnAsNothing(c))
                        found << c;
            for (const char32_t c : std::as_const(found))
                if (!missing.contains(c))
                    missing << c;
        }
    }
    return QString::fromUcs4(missing.constData(), missing.size());
}
