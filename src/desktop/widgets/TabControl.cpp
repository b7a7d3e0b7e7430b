/*
 * Stacks a tab bar over a set of pages that fill the whole widget. The tab bar holds the current
 * index: setCurrentIndex goes to the bar, whose signal then switches the pages. The frame is
 * painted by this widget, underneath both children.
 */
#include "desktop/widgets/TabControl.h"

#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

TabControl::TabControl(QWidget *parent)
    : QWidget(parent)
    , m_pages(new QStackedWidget(this))
    , m_tabBar(new QTabBar(this)) // created after the pages, so it stays on top of them
{
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    connect(m_tabBar, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
}

QWidget *TabControl::addPage(const QString &title)
{
    auto *page = new QWidget(m_pages);
    // The page goes in before its tab, because the first tab makes the bar emit currentChanged,
    // and the index must already have a page.
    m_pages->addWidget(page);
    m_tabBar->addTab(title);
    // No layout manages the bar, so it has to grow here with each title.
    m_tabBar->resize(m_tabBar->sizeHint());
    return page;
}

int TabControl::currentIndex() const
{
    return m_tabBar->currentIndex();
}

void TabControl::setCurrentIndex(int index)
{
    m_tabBar->setCurrentIndex(index);
}

QWidget *TabControl::page(int index) const
{
    return m_pages->widget(index);
}

void TabControl::resizeEvent(QResizeEvent *)
{
    m_pages->setGeometry(rect());
    m_tabBar->setGeometry(QRect(QPoint(2, 0), m_tabBar->sizeHint()));
}

void TabControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The frame starts one pixel above the bar's lower edge, so the two overlap: a bar 24 high
    // gives 23.
    const int top = m_tabBar->sizeHint().height() - 1;
    frame.rect = rect().adjusted(0, top, 0, 0);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = m_tabBar->sizeHint();
    frame.tabBarRect = m_tabBar->geometry();
    // tabRect counts from the bar's corner; the style needs the place within this widget.
    frame.selectedTabRect = m_tabBar->tabRect(m_tabBar->currentIndex()).translated(m_tabBar->pos());
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}
