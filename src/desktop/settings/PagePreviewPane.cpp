/*
 * Draws the current job's first page at one pixel per millimetre, and on a double-click draws it
 * again for a larger window. drawFirstPage hands copies of the settings, job and template to the
 * renderer, shows the canvases it reports through showPage, and keeps what it drew from.
 * openLargePreview renders from those kept copies, so later changes to the live settings don't
 * alter the large page. The pane may be destroyed while either renders, so both check a QPointer
 * before using its members again.
 */
#include "desktop/settings/PagePreviewPane.h"

#include "core/AppState.h"
#include "desktop/DesktopState.h"
#include "desktop/progress/ProgressWindow.h"
#include "desktop/settings/LargePreviewDialog.h"
#include "render/PreviewRender.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTransform>

PagePreviewPane::PagePreviewPane(AppState &state, DesktopState &desktop, ProgressWindowController &progress,
                                 QWidget *window)
    : QLabel(window)
    , m_state(state)
    , m_desktop(desktop)
    , m_progress(progress)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setToolTip(QStringLiteral("双击可放大查看第一页。"));
    setAccessibleName(QStringLiteral("第一页预览"));
}

void PagePreviewPane::drawFirstPage()
{
    m_page = QImage();
    clear();

    // The windows answer between the cards: the settings window may close meanwhile, and this
    // pane with it.
    QPointer<PagePreviewPane> self(this);
    // The state is reached through a local reference after the drawing, because the member is gone
    // if the pane is. The copies keep edits made between two cards from mixing into this page.
    AppState &state = m_state;
    const PrintSettings drawn = state.settings;
    const PrintJob job = state.currentJob;
    const CardTemplate card = state.cardTemplate;
    const bool landscape = drawn.landscape();
    // Canvases reported along the way are turned here for a landscape page, while the finished
    // page is shown as it is returned.
    PreviewProgressObserver progress(state, m_desktop, m_progress, window(),
                                     [self, landscape](const QImage &canvas) {
                                         if (self)
                                             self->showPage(landscape
                                                                ? canvas.transformed(QTransform().rotate(90))
                                                                : canvas);
                                     });
    const PreviewPage page = renderPreviewPage(drawn, job, card, &progress, 1.0, m_previewCache);
    if (state.cardTemplate == card)
        state.cardTemplate = page.cardTemplate;
    if (self) {
        m_drawnSettings = drawn;
        m_drawnJob = job;
        m_drawnTemplate = page.cardTemplate;
        showPage(page.page);
    }
}

void PagePreviewPane::showPage(const QImage &page)
{
    m_page = page;
    QImage shown = page;
    // A page larger than the canvas (beyond 240 × 340 mm) is shrunk to fit it.
    if (shown.width() > width() - 2 || shown.height() > height() - 2)
        shown = shown.scaled(size() - QSize(2, 2), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    setPixmap(QPixmap::fromImage(shown));
}

void PagePreviewPane::mouseDoubleClickEvent(QMouseEvent *)
{
    openLargePreview();
}

// Opens the first page again, large, drawn anew for the screen it is shown on.
void PagePreviewPane::openLargePreview()
{
    if (m_page.isNull() || m_desktop.previewRunning)
        return;
    QWidget *owner = window();
    const QScreen *screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    // showPage keeps the page unshrunk at one pixel per millimetre, so its size in pixels serves
    // as its size in millimetres.
    const double pixelsPerMillimetre = LargePreviewDialog::pixelsPerMillimetre(m_page.size(), screen);

    m_desktop.previewRunning = true;
    QPointer<PagePreviewPane> self(this);
    DesktopState &desktop = m_desktop;
    PreviewProgressObserver progress(m_state, desktop, m_progress, owner);
    const PreviewPage large = renderPreviewPage(m_drawnSettings, m_drawnJob, m_drawnTemplate, &progress,
                                                pixelsPerMillimetre, m_previewCache);
    // Cleared through the local reference and before the check below; otherwise a pane closed
    // meanwhile would leave the mark set.
    desktop.previewRunning = false;
    if (!self)
        return;
    // Closing also deletes the old dialog, and the QPointer is already null if the user closed it.
    if (m_largePreview)
        m_largePreview->close();
    m_largePreview = new LargePreviewDialog(large.page, screen ? screen->devicePixelRatio() : 1.0, window());
    m_largePreview->show();
}
