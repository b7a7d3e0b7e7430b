#pragma once

#include <QGroupBox>

// A group box whose frame runs through the middle of its title, so that the whole box inside is
// free for controls placed from its top edge, as the window's layout places them.
class GroupFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit GroupFrame(const QString &title, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
