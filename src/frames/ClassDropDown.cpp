/*
 * A DbTreeView that starts hidden and drops down below an anchor when asked. A double-click on a
 * row the dataset can find hides the tree and emits chosen; losing focus hides it with no choice.
 */
#include "ClassDropDown.h"

#include "data/Dataset.h"
#include "data/SlotGuard.h"

ClassDropDown::ClassDropDown(QWidget *parent) : DbTreeView(parent)
{
    hide();
    connectGuarded(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const int id = item->data(0, Qt::UserRole).toInt();
        // An id the dataset cannot find leaves the tree open and emits nothing.
        if (!dataset() || !dataset()->locate(QStringLiteral("id"), id))
            return;
        hide();
        emit chosen(id);
    });
}

void ClassDropDown::dropDownBelow(QWidget *anchor, int currentId)
{
    QWidget *area = parentWidget();
    const QPoint below = anchor->mapTo(area, QPoint(0, anchor->height()));
    // The height is the room left below the anchor, kept between 120 and 260: an area 500 high
    // with the anchor ending at 300 gives 500-300-8 = 192.
    setGeometry(below.x(), below.y(), anchor->width(), qMax(120, qMin(260, area->height() - below.y() - 8)));
    if (currentId != 0 && dataset())
        dataset()->locate(QStringLiteral("id"), currentId);
    raise();
    show();
    expandAll();
    setFocus();
}

void ClassDropDown::focusOutEvent(QFocusEvent *event)
{
    DbTreeView::focusOutEvent(event);
    hide();
}
