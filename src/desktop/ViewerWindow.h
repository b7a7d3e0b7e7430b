#pragma once

#include "core/ColumnRoles.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class PictureListView;

// The picture viewer: shows the picture named in the list's selected row, fitted into the window.
// The arrow keys, Page Up, Page Down and Space move the list's selection and the window follows;
// it keeps no place of its own. Escape closes it.
class ViewerWindow : public QWidget {
    Q_OBJECT
public:
    // roles: the main window's column roles, read at each key for the location column.
    ViewerWindow(PictureListView *list, std::function<ColumnRoles()> roles, QWidget *parent = nullptr);

    // Shows the file named in the selected row's cell of column (from 0); a cell naming no
    // readable picture leaves the window empty.
    void showSelectedPicture(int column);

    // Gives the picture as shown: EXIF orientation applied, scaled down to the window when larger.
    QImage picture() const { return m_fitted; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitPicture();

    QPointer<PictureListView> m_list;
    std::function<ColumnRoles()> m_roles;
    QString m_path;
    QImage m_fitted; // the picture at the window's size, kept between paints
};
