#pragma once

#include "render/CardPicture.h"
#include "render/DrawingSurface.h"

#include <QList>
#include <QRect>
#include <QString>

// A surface that records what is drawn on it, with simple metrics: every character 10 units
// wide, every line 20 high, one unit per picture pixel.
class RecordingSurface : public DrawingSurface {
public:
    struct Text {
        int x, y;
        QString text;
        QString font;
    };

    QList<Text> texts;
    QList<QRect> pictures;
    QList<PictureFit> fits;
    QList<QLineF> lines;
    QStringList fonts; // every setFont, by name and size
    int pages = 0;
    int charWidth = 10;

    void setFont(const FontSpec &font) override
    {
        current = font.name + QString::number(font.size);
        fonts << current;
    }
    int textWidth(const QString &text) override { return charWidth * int(text.size()); }
    int textHeight(const QString &) override { return 20; }
    void writeText(int x, int y, const QString &text) override { texts.append({x, y, text, current}); }
    double picturePixelsPerUnit() const override { return 1.0; }
    double devicePixelsPerUnit() const override { return 1.0; }
    void drawPicture(const CardPicture &, const PictureFit &fit) override
    {
        pictures.append(fit.target);
        fits.append(fit);
    }
    void drawLine(const QLineF &line, double) override { lines.append(line); }
    void endPage() override { ++pages; }

private:
    QString current;
};
