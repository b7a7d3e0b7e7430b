#include "desktop/settings/CardTemplateEditor.h"

#include "core/Precision.h"
#include "core/TypedNumber.h"
#include "desktop/widgets/FocusLeaving.h"
#include "layout/DefaultCard.h"
#include "render/CanvasSurface.h"
#include "render/CaptionMeasure.h"
#include "render/CardDrawing.h"
#include "render/CardPicture.h"
#include "render/CardPictureLoader.h"
#include "render/PreviewPicture.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr int PreviewWidth = 168;  // the card picture's width for a cell wider than high
constexpr int PreviewHeight = 200; // its height otherwise
constexpr int MaxAreaSide = 1000;  // pixels of the card picture, five times its own size

const char16_t photoHint[] = u"鼠标可直接拖动照片\r\n的位置，加按Ctrl键\r\n可调整区域的大小。\r\n"
                             u"右击可缩放图片\r\n到当前位置。\r\n文字区域也一样";
const char16_t textHint[] = u"文字区域,操作同上";

QRect scaled(const CardRect &area, QSize card)
{
    return QRect(truncToInt(double(area.left) * card.width()), truncToInt(double(area.top) * card.height()),
                 truncToInt(double(area.width) * card.width()),
                 truncToInt(double(area.height) * card.height()));
}

} // namespace

CardTemplateEditor::CardTemplateEditor(CardTemplate &cardTemplate, QWidget *parent)
    : QWidget(parent)
    , m_template(cardTemplate)
    , m_photo(new CardArea(QStringLiteral("画板_名片中照片区域"), QString::fromUtf16(photoHint),
                           QPoint(5, 10), QColor(40, 90, 200), this))
    , m_text(new CardArea(QStringLiteral("画板_名片中文字区域"), QString::fromUtf16(textHint), QPoint(0, 0),
                          QColor(200, 90, 40), this))
    , m_lineHeight(captionLineHeight)
{
    setObjectName(QStringLiteral("画板_名片"));
    setAccessibleName(QStringLiteral("单张卡片"));
    m_photo->setAccessibleName(QStringLiteral("照片区"));
    m_text->setAccessibleName(QStringLiteral("文字区"));
    setGeometry(584, 16, 168, 200);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    m_photo->setGeometry(24, 8, 120, 156);
    m_text->setGeometry(32, 165, 104, 24);
    m_photo->installEventFilter(this);
    m_text->installEventFilter(this);
}

CardTemplateEditor::~CardTemplateEditor()
{
    for (QFuture<PreviewPicture> &reading : m_readings)
        reading.waitForFinished();
}

void CardTemplateEditor::setSizeBoxes(QLineEdit *photoWidth, QLineEdit *photoHeight, QLineEdit *textWidth,
                                      QLineEdit *textHeight)
{
    m_photoWidth = photoWidth;
    m_photoHeight = photoHeight;
    m_textWidth = textWidth;
    m_textHeight = textHeight;
    for (QLineEdit *box : {photoWidth, photoHeight, textWidth, textHeight})
        box->installEventFilter(this);
}

void CardTemplateEditor::deriveCardTemplate()
{
    const double w = width();
    const double h = height();
    if (w <= 0 || h <= 0)
        return; // a card of no size has no fractions
    auto fractions = [&](const QWidget *area) {
        const QRect g = area->geometry();
        return CardRect{float(g.x() / w), float(g.y() / h), float(g.width() / w), float(g.height() / h)};
    };
    m_template.photoArea = fractions(m_photo);
    m_template.textArea = fractions(m_text);
}

void CardTemplateEditor::writeSizeBoxes(CardArea *area)
{
    QLineEdit *w = area == m_photo ? m_photoWidth : m_textWidth;
    QLineEdit *h = area == m_photo ? m_photoHeight : m_textHeight;
    if (w)
        w->setText(QString::number(area->width()));
    if (h)
        h->setText(QString::number(area->height()));
}

void CardTemplateEditor::writeAllSizeBoxes()
{
    writeSizeBoxes(m_photo);
    writeSizeBoxes(m_text);
}

// A typed size reaches the area at once, and the template only with the next mouse action.
void CardTemplateEditor::sizeBoxLeft(QLineEdit *box)
{
    // An area far larger than the card would only cost memory: a stretched picture is decoded
    // at the area's size.
    const int value = std::clamp(TypedNumber::readInt(box->text()), 0, MaxAreaSide);
    if (value != TypedNumber::readInt(box->text()))
        box->setText(QString::number(value));
    if (box == m_photoWidth)
        m_photo->resize(value, m_photo->height());
    else if (box == m_photoHeight)
        m_photo->resize(m_photo->width(), value);
    else if (box == m_textWidth)
        m_text->resize(value, m_text->height());
    else if (box == m_textHeight)
        m_text->resize(m_text->width(), value);
}

bool CardTemplateEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_photo || watched == m_text)
        return areaMouseEvent(static_cast<CardArea *>(watched), event);
    if (userLeftBox(event))
        sizeBoxLeft(static_cast<QLineEdit *>(watched));
    return QWidget::eventFilter(watched, event);
}

bool CardTemplateEditor::areaMouseEvent(CardArea *area, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            // The bottom-right corner jumps to the pointer.
            area->resize(std::max(0, mouse->position().toPoint().x()),
                         std::max(0, mouse->position().toPoint().y()));
            writeSizeBoxes(area);
            deriveCardTemplate();
            return true;
        }
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_dragged = area;
        m_pressGlobal = mouse->globalPosition().toPoint();
        m_startPos = area->pos();
        m_startSize = area->size();
        if (mouse->modifiers() & Qt::ControlModifier) {
            m_drag = Drag::ResizeArea;
            area->setCursor(Qt::SizeFDiagCursor);
        } else {
            m_drag = Drag::MoveArea;
        }
        return true;
    }
    case QEvent::MouseMove: {
        if (m_dragged != area || m_drag == Drag::None)
            return false;
        const QPoint delta = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_pressGlobal;
        if (m_drag == Drag::MoveArea)
            area->move(m_startPos + delta);
        else
            area->resize(std::max(0, m_startSize.width() + delta.x()),
                         std::max(0, m_startSize.height() + delta.y()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (m_dragged != area || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        if (m_drag == Drag::ResizeArea) {
            writeSizeBoxes(area);
            area->setCursor(Qt::SizeAllCursor);
        }
        m_drag = Drag::None;
        m_dragged = nullptr;
        deriveCardTemplate();
        return true;
    }
    default:
        return false;
    }
}

// The card itself moves within its window; the template stays.
void CardTemplateEditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_drag = Drag::MoveCard;
    m_dragged = this;
    m_pressGlobal = event->globalPosition().toPoint();
    m_startPos = pos();
}

void CardTemplateEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::MoveCard)
        move(m_startPos + event->globalPosition().toPoint() - m_pressGlobal);
}

void CardTemplateEditor::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::MoveCard && event->button() == Qt::LeftButton) {
        m_drag = Drag::None;
        m_dragged = nullptr;
    }
}

void CardTemplateEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool CardTemplateEditor::anAreaHasNoSize() const
{
    return m_photo->width() == 0 || m_photo->height() == 0 || m_text->width() == 0 || m_text->height() == 0;
}

DefaultCard CardTemplateEditor::defaultCard(const PreviewInput &input) const
{
    return ::layOutDefaultCard(input.settings, input.caption, m_lineHeight(input.settings.bodyFont));
}

void CardTemplateEditor::layOutDefaultCard(const PreviewInput &input)
{
    // A card of a photo size is the rule's alone, whatever the areas show (a card without a
    // caption has a text area of no height).
    if (!input.settings.exactPhotoSize() && anAreaHasNoSize())
        return;
    writeAllSizeBoxes();
    const DefaultCard card = defaultCard(input);
    if (card.cell.isEmpty())
        return; // margins and spacings leave no room for a card
    hide();
    resize(card.cell);
    const int photoHeight = card.cell.height() - card.captionHeight;
    m_photo->setGeometry(0, 0, card.cell.width(), std::max(0, photoHeight));
    m_text->setGeometry(0, photoHeight, card.cell.width(), card.captionHeight);
    // The card is the same as the batch command lays out: taken from the rule, not read back from
    // the areas, which cannot hold a negative height when the caption is taller than the cell.
    m_template = card.card;
    finishPreview(input, card.cell);
}

void CardTemplateEditor::showCardPreview(const PreviewInput &input)
{
    // With a photo size the card is laid out by its rule: there is no arrangement to keep.
    if (input.settings.exactPhotoSize() || double(m_template.photoArea.width) - 0.00001 < -Tolerance) {
        layOutDefaultCard(input);
        return;
    }
    if (anAreaHasNoSize())
        return;
    writeAllSizeBoxes();
    const QSize cell = cardCellSize(input.settings);
    if (cell.isEmpty())
        return;
    hide();
    resize(cell);
    const int captionHeight = ::captionHeight(m_lineHeight(input.settings.bodyFont),
                                              captionLineCount(input.caption));
    m_photo->setGeometry(scaled(m_template.photoArea, cell));
    QRect text = scaled(m_template.textArea, cell);
    text.setHeight(captionHeight);
    m_text->setGeometry(text);
    finishPreview(input, cell);
}

void CardTemplateEditor::finishPreview(const PreviewInput &input, QSize cell)
{
    // The caption is drawn at the cell's scale, as the image files draw it, and kept as the area's
    // picture so that it stays readable when the card is scaled down.
    if (!input.caption.isEmpty()) {
        m_text->clear();
        const int w = std::max(1, m_text->width());
        const int h = std::max(1, m_text->height());
        CanvasSurface canvas(w, h, LayoutUnit::TenthMillimetre);
        canvas.setFont(input.settings.bodyFont);
        PrintSettings caption = input.settings;
        caption.textArea = {0, 0, 1, 1};
        drawCard(canvas, CardPicture{}, CellRect{0, 0, float(w), float(h)}, input.caption, caption);
        m_text->setPicture(canvas.image().copy(), CardArea::Placement::Centred);
    }

    const float ratio = float(double(cell.width()) / cell.height());
    const QSize card = double(ratio) - 1 > Tolerance
        ? QSize(PreviewWidth, truncToInt(PreviewWidth / double(ratio)))
        : QSize(truncToInt(double(ratio) * PreviewHeight), PreviewHeight);
    resize(card);
    m_photo->setGeometry(scaled(m_template.photoArea, card));
    QRect text = scaled(m_template.textArea, card);
    // A card of a photo size without a caption keeps a sliver of its text area: an area of no
    // height would stop every later preview, back to rows and columns too.
    if (input.settings.exactPhotoSize())
        text.setHeight(std::max(1, text.height()));
    m_text->setGeometry(text);

    showPicture(input);
    show();
}

void CardTemplateEditor::showPicture(const PreviewInput &input)
{
    const quint64 request = ++m_pictureRequest;
    if (input.picturePath.isEmpty())
        return;
    m_photo->clear();
    // The picture is read on a worker: the window answers while a large photo is read, and the
    // picture appears when it is there.
    auto *reading = new QFutureWatcher<PreviewPicture>(this);
    connect(reading, &QFutureWatcherBase::finished, this, [this, reading, request] {
        reading->deleteLater();
        const PreviewPicture picture = reading->result();
        if (request == m_pictureRequest && !picture.image.isNull())
            m_photo->setPicture(picture.image, picture.placement);
    });
    const QFuture<PreviewPicture> future = QtConcurrent::run(&CardPictureSource::decodingThreads(),
                                                             &loadPreviewPicture, input.picturePath,
                                                             input.settings.fit(), m_photo->size(),
                                                             m_previewCache);
    m_readings.removeIf([](const QFuture<PreviewPicture> &read) { return read.isFinished(); });
    m_readings.append(future);
    reading->setFuture(future);
}
