#pragma once

#include <QCollator>
#include <QStringList>

// Puts file and folder names in the order a file manager shows them: letter case ignored, runs of
// digits compared as numbers ("img2" before "img10"), letters by the user's language. Names the
// collation calls equal ("a.jpg" and "A.jpg") keep a fixed order, so a listing never reorders.
class NameOrder {
public:
    NameOrder();

    void sort(QStringList &names) const;

private:
    QCollator m_collator;
};
