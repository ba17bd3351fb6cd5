#pragma once

#include "DbTreeView.h"

// A class tree that drops down below a box: the class row of a record dialog,
// the class filter of a report. Hidden until dropDownBelow(); a double-click
// chooses a class (the dataset is then on its row) and hides the tree; losing
// the focus hides it without a choice.
class ClassDropDown : public DbTreeView
{
    Q_OBJECT
public:
    explicit ClassDropDown(QWidget *parent);

    // Shows the tree just below `anchor`, as wide as it, on the class with id
    // `currentId` (0: where the dataset is), fully expanded and focused.
    void dropDownBelow(QWidget *anchor, int currentId = 0);

signals:
    void chosen(int classId);

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
