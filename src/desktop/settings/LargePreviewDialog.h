#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>

class QScreen;

// Shows the first page again, large ("窗口_整页预览"), opened by a double-click on the settings
// window's preview: drawn for the screen it is shown on, as finely as its pixels allow. It is
// destroyed when closed.
class LargePreviewDialog : public QDialog {
    Q_OBJECT
public:
    // Gives the scale, in device pixels of the screen per millimetre, at which a page of `page`
    // millimetres fills most of the screen's free room (never below one).
    static double pixelsPerMillimetre(QSize page, const QScreen *screen);

    // Shows `page`, drawn at pixelsPerMillimetre for a screen of this device-pixel ratio.
    LargePreviewDialog(const QImage &page, double devicePixelRatio, QWidget *parent);
};
