#pragma once

#include <QWidget>

class QStackedWidget;
class QTabBar;

// A tab control whose pages cover the whole control, tab strip included, so that controls on a
// page are placed relative to the tab control itself, as the window's layout gives them.
class TabControl : public QWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget *parent = nullptr);

    QWidget *addPage(const QString &title); // the new page, to hold that tab's controls
    QTabBar *tabBar() const { return m_tabBar; }
    int currentIndex() const;
    void setCurrentIndex(int index);
    QWidget *page(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QStackedWidget *m_pages;
    QTabBar *m_tabBar;
};
