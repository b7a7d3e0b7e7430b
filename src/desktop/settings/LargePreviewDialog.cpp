/*
 * Works out how finely a page must be drawn to fill most of a screen, then shows the drawn picture
 * at that screen's pixel ratio.
 */
#include "desktop/settings/LargePreviewDialog.h"

#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

double LargePreviewDialog::pixelsPerMillimetre(QSize page, const QScreen *screen)
{
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    // An empty page would make the divisions below divide by zero.
    if (page.isEmpty())
        return 1.0;
    // Room is left for the window's frame and title bar.
    const double scale = std::min(room.width() * 0.9 / page.width(), room.height() * 0.85 / page.height());
    // A 210 × 297 page in a 1920 × 1040 room gives min(8.23, 2.98), and a ratio of 1.5 makes that
    // about 4.46.
    return std::max(1.0, scale * ratio);
}

LargePreviewDialog::LargePreviewDialog(const QImage &page, double devicePixelRatio, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("窗口_整页预览"));
    setWindowTitle(QStringLiteral("整页预览（第一页）"));
    setAttribute(Qt::WA_DeleteOnClose);
    QImage shown = page;
    shown.setDevicePixelRatio(devicePixelRatio);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("画板_整页预览"));
    label->setPixmap(QPixmap::fromImage(shown));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
