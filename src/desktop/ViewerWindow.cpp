#include "desktop/ViewerWindow.h"

#include "core/PictureTable.h"
#include "core/TypedNumber.h"
#include "desktop/widgets/PictureListView.h"
#include "jobs/JobCutter.h"
#include "pictures/ImageCodec.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

ViewerWindow::ViewerWindow(PictureListView *list, std::function<ColumnRoles()> roles, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_list(list)
    , m_roles(std::move(roles))
{
    setWindowTitle(QStringLiteral("可用上下左右箭头、空格等来连续显示。"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(486, 371);
    move(50, 50);
}

void ViewerWindow::showSelectedPicture(int column)
{
    QString path;
    if (m_list) {
        const PictureTable *table = m_list->table();
        path = JobCutter::picturePath(*table, table->selectedRow(), column);
    }
    m_path = path;
    fitPicture();
    update();
}

void ViewerWindow::keyPressEvent(QKeyEvent *event)
{
    int listKey = 0;
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        listKey = Qt::Key_Up;
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        listKey = Qt::Key_Down;
        break;
    default:
        break;
    }
    // The list moves as for its own arrow keys: one row, no wrap-around.
    if (listKey && m_list) {
        QKeyEvent press(QEvent::KeyPress, listKey, Qt::NoModifier);
        QCoreApplication::sendEvent(m_list, &press);
    }
    showSelectedPicture(TypedNumber::readInt(m_roles().locationColumn) - 1);
    event->accept();
}

void ViewerWindow::fitPicture()
{
    // The picture is read afresh at the size it is shown: a 12-megapixel photo is decoded at a
    // fraction of its size (libjpeg scales while it decodes), so stepping through a folder stays
    // quick. The codec reads only regular files and applies the EXIF orientation.
    m_fitted = QImage();
    const auto header = ImageCodec::readHeader(m_path);
    if (!header || header->size.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize room = size() * ratio;
    ImageCodec codec;
    const bool larger = header->size.width() > room.width() || header->size.height() > room.height();
    // It is scaled down to fit, never up: a small picture keeps its pixels.
    if (!(larger ? codec.decodeFileScaled(m_path, header->size.scaled(room, Qt::KeepAspectRatio))
                 : codec.decodeFile(m_path)))
        return;
    m_fitted = codec.image();
    m_fitted.setDevicePixelRatio(ratio);
}

void ViewerWindow::resizeEvent(QResizeEvent *event)
{
    fitPicture();
    QWidget::resizeEvent(event);
}

void ViewerWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (m_fitted.isNull())
        return;
    const QSize shown = m_fitted.deviceIndependentSize().toSize();
    painter.drawImage(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), m_fitted);
}
