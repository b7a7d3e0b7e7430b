#pragma once

#include "core/CardTemplate.h"
#include "core/PrintSettings.h"
#include "desktop/settings/CardArea.h"
#include "layout/DefaultCard.h"
#include "render/PreviewPicture.h"

#include <QFuture>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>

class PreviewCache;
class QLineEdit;

// The card template editor "画板_名片": a small picture of one card with its photo area and text
// area. The areas are moved with the left button, resized by their bottom-right corner with Ctrl
// and the left button or with a right click, and sized through the four size boxes; the card
// itself is moved within its window with the left button. The template (in AppState, so it
// outlives the window) is derived from where the areas lie.
class CardTemplateEditor : public QWidget {
    Q_OBJECT
public:
    // What a preview lays the card out from: the settings as they stand in the window's boxes
    // and lists (paper, margins, grid, orientation, caption alignment, fit mode), the body font,
    // and the current job's first picture and caption.
    struct PreviewInput {
        PrintSettings settings;
        QString picturePath;
        QString caption;
    };

    CardTemplateEditor(CardTemplate &cardTemplate, QWidget *parent);
    // Waits for a picture still being read: the read uses the cache the editor was lent.
    ~CardTemplateEditor() override;

    // Takes the size boxes of the two areas: typed sizes reach the areas when a box loses the
    // focus, and the previews and mouse actions write the areas' sizes into them.
    void setSizeBoxes(QLineEdit *photoWidth, QLineEdit *photoHeight, QLineEdit *textWidth,
                      QLineEdit *textHeight);

    CardArea *photoArea() const { return m_photo; }
    CardArea *textArea() const { return m_text; }

    // Derives the template from where the areas lie on the card, each side a fraction of it.
    void deriveCardTemplate();

    // Carries out "默认单张预览": lays out the default card at the real cell size (the picture
    // above a caption strip as high as the first caption), makes it the template and previews it.
    void layOutDefaultCard(const PreviewInput &input);
    // Lays out that card without making it the template: with a photo size, the card a page takes.
    DefaultCard defaultCard(const PreviewInput &input) const;
    // Carries out "单张预览": lays the card out from the template and previews it; the template is
    // kept. Without a template yet, it shows the default card.
    void showCardPreview(const PreviewInput &input);

    // Replaces the caption line height rule, in tenths of a millimetre; the printed canvas's
    // measure unless replaced (tests use 41).
    void setLineHeightRule(std::function<int(const FontSpec &)> rule) { m_lineHeight = std::move(rule); }

    // Lends the cache that keeps the pictures the previews read between them.
    void setPreviewCache(PreviewCache *cache) { m_previewCache = cache; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    enum class Drag {
        None,
        MoveArea,
        ResizeArea,
        MoveCard
    };

    bool areaMouseEvent(CardArea *area, QEvent *event);
    void writeSizeBoxes(CardArea *area);
    void writeAllSizeBoxes();
    void sizeBoxLeft(QLineEdit *box);
    bool anAreaHasNoSize() const;
    void finishPreview(const PreviewInput &input, QSize cell);
    void showPicture(const PreviewInput &input);

    CardTemplate &m_template;
    CardArea *m_photo;
    CardArea *m_text;
    QLineEdit *m_photoWidth = nullptr;
    QLineEdit *m_photoHeight = nullptr;
    QLineEdit *m_textWidth = nullptr;
    QLineEdit *m_textHeight = nullptr;
    std::function<int(const FontSpec &)> m_lineHeight;
    PreviewCache *m_previewCache = nullptr;
    quint64 m_pictureRequest = 0; // the picture being read; an older one that arrives late is dropped
    QList<QFuture<PreviewPicture>> m_readings; // the reads not known to have finished

    Drag m_drag = Drag::None;
    QWidget *m_dragged = nullptr;
    QPoint m_pressGlobal;
    QPoint m_startPos;
    QSize m_startSize;
};
