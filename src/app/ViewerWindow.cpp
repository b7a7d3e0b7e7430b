/*
 * Shows the picture named in the list's selected row and steps through the list by key.
 * showSelectedPicture loads m_picture, fitPicture derives m_fitted from it for the current window
 * size, and paintEvent draws m_fitted alone, so a change of picture or size has to go through
 * fitPicture before the next paint. The keys move the list's own selection, and the path is then
 * read back from the list.
 */
#include "ViewerWindow.h"

#include "PictureListView.h"
#include "PictureTable.h"
#include "TypedNumber.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>

namespace {

QImage readPicture(const QString &path)
{
    // Only regular files: opening a FIFO or a device named in a cell would block or never end.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QImage();
    QImageReader reader(path);
    reader.setAutoTransform(true); // camera pictures stand as they were taken
    // A file that cannot be decoded gives a null image, which paintEvent shows as an empty window.
    return reader.read();
}

} // namespace

ViewerWindow::ViewerWindow(PictureListView *list, std::function<ColumnRoles()> roles,
                           QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_list(list)
    , m_roles(std::move(roles))
{
    setWindowTitle(QStringLiteral("可用上下左右箭头、空格等来连续显示。"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent has to fill the whole window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(486, 371);
    move(50, 50);
}

void ViewerWindow::showSelectedPicture(int column)
{
    QString path;
    if (m_list) {
        const PictureTable *table = m_list->table();
        path = table->cellText(table->selectedRow(), column);
    }
    m_picture = readPicture(path);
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
        // sendEvent returns after the list has handled the key, so the row read below is already
        // the new one.
        QKeyEvent press(QEvent::KeyPress, listKey, Qt::NoModifier);
        QCoreApplication::sendEvent(m_list, &press);
    }
    // The column is typed counting from 1, so "3" becomes 2. The roles are asked for at each key,
    // so a changed column takes effect at once.
    showSelectedPicture(TypedNumber::readInt(m_roles().locationColumn) - 1);
    event->accept();
}

void ViewerWindow::fitPicture()
{
    m_fitted = QImage();
    if (m_picture.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    // Device pixels: a 486x371 window at ratio 2 has room for 972x742, so a picture 900 wide and
    // 700 high is not scaled.
    const QSize room = size() * ratio;
    // Scaled down to fit, never up: a small picture keeps its pixels.
    if (m_picture.width() > room.width() || m_picture.height() > room.height())
        m_fitted = m_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    else
        m_fitted = m_picture;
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
    painter.drawImage(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                      m_fitted);
}
