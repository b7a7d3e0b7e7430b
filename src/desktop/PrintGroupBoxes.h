#pragma once

#include "core/ColumnRoles.h"

#include <QCheckBox>
#include <QLineEdit>

// The boxes of the main window's print group "打印" that a job file holds: the header and footer
// and the column roles (core/ColumnRoles.h), made by the window and read by whoever needs them.
struct PrintGroupBoxes {
    QLineEdit *header = nullptr;
    QLineEdit *footer = nullptr;
    QCheckBox *groupByCategory = nullptr;
    QLineEdit *categoryColumn = nullptr;
    QLineEdit *locationColumn = nullptr;
    QLineEdit *captionColumns = nullptr;

    // Reads the column roles as typed, afresh at each call.
    ColumnRoles roles() const
    {
        ColumnRoles roles;
        roles.locationColumn = locationColumn->text();
        roles.categoryColumn = categoryColumn->text();
        roles.captionColumns = captionColumns->text();
        roles.groupByCategory = groupByCategory->isChecked();
        return roles;
    }

    // Shows the roles in their boxes.
    void showRoles(const ColumnRoles &roles) const
    {
        locationColumn->setText(roles.locationColumn);
        categoryColumn->setText(roles.categoryColumn);
        captionColumns->setText(roles.captionColumns);
        groupByCategory->setChecked(roles.groupByCategory);
    }

    // Gives the box a role is typed into.
    QLineEdit *box(QString ColumnRoles::*role) const
    {
        return role == &ColumnRoles::locationColumn ? locationColumn
            : role == &ColumnRoles::categoryColumn  ? categoryColumn
                                                    : captionColumns;
    }
};
