#pragma once

#include "core/CardTemplate.h"
#include "core/PrintJob.h"
#include "core/PrintSettings.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPointer>

struct AppState;
struct DesktopState;
class PreviewCache;
class ProgressWindowController;

// The settings window's page preview "画板_预览": the current job's first page as the live
// settings stand, one pixel per millimetre, shown card by card as it is drawn and shrunk to the
// pane when it is larger. A double-click opens the page large, drawn anew for its screen. While
// either is drawn, the progress window shows over the settings window and its "隐藏" stops the
// drawing (render/PreviewRender.h draws the page).
class PagePreviewPane : public QLabel {
    Q_OBJECT
public:
    PagePreviewPane(AppState &state, DesktopState &desktop, ProgressWindowController &progress,
                    QWidget *window);

    // Draws the first page from the live settings, the current job and the card template. A card
    // area the drawing fills in is kept in the template, unless a card layout made meanwhile has
    // replaced it. The caller marks the preview as running (DesktopState); the pane, and the
    // window with it, may be gone when this returns.
    void drawFirstPage();
    // Opens the page drawn last, large, unless none has been drawn or a preview is running.
    void openLargePreview();

    // The page shown, as drawn; null before a preview.
    QImage page() const { return m_page; }
    // Lends the cache of the pictures the previews read: kept, and taken again while their files
    // are unchanged.
    void setPreviewCache(PreviewCache *cache) { m_previewCache = cache; }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void showPage(const QImage &page);

    AppState &m_state;
    DesktopState &m_desktop;
    ProgressWindowController &m_progress;
    PreviewCache *m_previewCache = nullptr;
    QImage m_page;
    // What the last page was drawn from, for the large view.
    PrintSettings m_drawnSettings;
    PrintJob m_drawnJob;
    CardTemplate m_drawnTemplate;
    QPointer<QDialog> m_largePreview;
};
