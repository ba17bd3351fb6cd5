/*
 * Builds the grid's group-by strip and the header drag that feeds it. GroupByBox shows either a
 * hint label or a chip with the grouped caption, switched by setGroupCaption; its buttons and
 * context menus only emit request signals, which the owner handles and answers by setting the
 * caption again. HeaderGroupDrag filters the mouse events of a header's viewport. A left press
 * records the column; a move above the header starts a drag with a floating label; later moves
 * carry the label and highlight the box; a release over the box emits dropped. Before the drag
 * starts, the header's own press is ended by replaying events, so no column is moved or sorted.
 */
#include "GroupByBox.h"

#include "data/SlotGuard.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

// --- GroupByBox ----------------------------------------------------------------

GroupByBox::GroupByBox(QWidget *parent) : QFrame(parent)
{
    // The object name is what the "#groupBox" selectors below match, so these rules apply to this
    // frame and not to its children.
    setObjectName(QStringLiteral("groupBox"));
    // The dropTarget rule only takes effect once setDropHighlight sets the property and repolishes
    // the box.
    setStyleSheet(QStringLiteral("#groupBox { background: #F3F5F8; border: 1px solid #C8CED8; }"
                                 "#groupBox[dropTarget=\"true\"] { background: #DCE8F8; border: 1px dashed #3A78C8; }"
                                 "#groupHint { color: #7A8494; }"
                                 "#groupChip { background: #FFFFFF; border: 1px solid #9AA8BC; border-radius: 3px; }"
                                 "#groupChipClose { border: none; padding: 0 2px; color: #5A6474; }"
                                 "#groupChipClose:hover { color: #C02020; }"));

    m_hint = new QLabel(QStringLiteral("拖动列标题到此处，按该列分组"), this);
    m_hint->setObjectName(QStringLiteral("groupHint"));

    m_chip = new QFrame(this);
    m_chip->setObjectName(QStringLiteral("groupChip"));
    m_chipCaption = new QLabel(m_chip);
    auto *close = new QToolButton(m_chip);
    close->setObjectName(QStringLiteral("groupChipClose"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("取消分组"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    // The box does not change its own caption on this click; the owner has to call setGroupCaption
    // after ungrouping.
    connect(close, &QToolButton::clicked, this, &GroupByBox::ungroupRequested);
    auto *chipLayout = new QHBoxLayout(m_chip);
    chipLayout->setContentsMargins(8, 2, 2, 2);
    chipLayout->setSpacing(4);
    chipLayout->addWidget(m_chipCaption);
    chipLayout->addWidget(close);

    // The actions are parented to the chip and shown through its ActionsContextMenu, so a right
    // click on the chip offers expand and collapse while the rest of the box shows the column
    // menu.
    auto *expand = new QAction(QStringLiteral("全部展开"), m_chip);
    auto *collapse = new QAction(QStringLiteral("全部折叠"), m_chip);
    connect(expand, &QAction::triggered, this, &GroupByBox::expandAllRequested);
    connect(collapse, &QAction::triggered, this, &GroupByBox::collapseAllRequested);
    m_chip->addActions({expand, collapse});
    m_chip->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The rest of the box offers the columns to group by.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built anew at each request, so it reflects the current choices and grouping.
    // WA_DeleteOnClose frees it after it closes, since popup returns at once.
    connectGuarded(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu *menu = createMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(pos));
    });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_hint);
    layout->addWidget(m_chip);
    layout->addStretch(1);
    // Starts ungrouped, with the hint shown and the chip hidden.
    setGroupCaption(QString());
    // As high with the hint as with the chip, so the grid does not jump when grouping.
    setMinimumHeight(m_chip->sizeHint().height() + layout->contentsMargins().top() +
                     layout->contentsMargins().bottom() + 2);
}

// One action per entry of choices, each capturing its logical column for groupRequested. With
// choices unset and nothing grouped, the menu is empty. The menu is parented to the box.
QMenu *GroupByBox::createMenu()
{
    auto *menu = new QMenu(this);
    const QList<QPair<int, QString>> columns = choices ? choices() : QList<QPair<int, QString>>();
    for (const auto &[column, caption] : columns)
        menu->addAction(QStringLiteral("按“%1”分组").arg(caption), this,
                        [this, column] { emit groupRequested(column); });
    // Whether anything is grouped is read back from the chip caption, the same state
    // setGroupCaption writes.
    if (!m_chipCaption->text().isEmpty()) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("取消分组"), this, &GroupByBox::ungroupRequested);
    }
    return menu;
}

void GroupByBox::setGroupCaption(const QString &caption)
{
    m_chipCaption->setText(caption);
    // Chip and hint are never shown together.
    m_chip->setVisible(!caption.isEmpty());
    m_hint->setVisible(caption.isEmpty());
}

void GroupByBox::setDropHighlight(bool on)
{
    // follow calls this on every mouse move, so unchanged values return before any repolish.
    if (m_highlight == on)
        return;
    m_highlight = on;
    setProperty("dropTarget", on);
    style()->unpolish(this); // the style sheet reads the property when polishing
    style()->polish(this);
    update();
}

// --- HeaderGroupDrag -----------------------------------------------------------

HeaderGroupDrag::HeaderGroupDrag(QHeaderView *header, GroupByBox *box) : QObject(header), m_header(header), m_box(box)
{
    // The viewport is what receives the header's mouse events. The filter object is parented to
    // the header and lives as long as it does.
    header->viewport()->installEventFilter(this);
}

bool HeaderGroupDrag::eventFilter(QObject *watched, QEvent *event)
{
    // While cancelHeaderPress replays events, they must reach the header untouched instead of
    // being read as a new press or move.
    if (m_replaying || watched != m_header->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // Only a left press records a column; logicalIndexAt gives -1 outside any section, so no
        // drag can start from there. The press is not consumed, so the header still handles it.
        m_pressedColumn = e->button() == Qt::LeftButton ? m_header->logicalIndexAt(e->position().toPoint()) : -1;
        m_pressPos = e->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        const QPoint global = e->globalPosition().toPoint();
        if (isDragging()) {
            follow(global);
            // Once dragging, moves are consumed so the header never sees them.
            return true;
        }
        // Only upwards, towards the box: sideways the header moves the column.
        const bool leftUpwards = e->position().y() < -QApplication::startDragDistance();
        // An unset canGroup lets every column be grouped. A hidden box starts no drag.
        if ((e->buttons() & Qt::LeftButton) && m_pressedColumn >= 0 && leftUpwards && m_box->isVisible() &&
            (!canGroup || canGroup(m_pressedColumn))) {
            begin(global);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        // Cleared on every release, so a later move with no new press cannot start a drag.
        m_pressedColumn = -1;
        if (!isDragging())
            return false;
        finish(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    default:
        return false;
    }
}

void HeaderGroupDrag::begin(const QPoint &globalPos)
{
    // The column is taken before the header press is ended.
    m_dragColumn = m_pressedColumn;
    cancelHeaderPress();
    QWidget *window = m_box->window();
    // The label belongs to the box's top-level window so it can float over both header and box.
    // Its text is the header caption of the dragged column.
    m_ghost = new QLabel(m_header->model()->headerData(m_dragColumn, Qt::Horizontal).toString(), window);
    m_ghost->setStyleSheet(
        QStringLiteral("background: #FFFFFF; border: 1px solid #3A78C8; padding: 2px 8px; color: #1E2A3A;"));
    // Keeps the label from taking mouse events meant for the widgets beneath it.
    m_ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ghost->adjustSize();
    m_ghost->show();
    m_ghost->raise();
    follow(globalPos);
}

void HeaderGroupDrag::follow(const QPoint &globalPos)
{
    if (m_ghost)
        m_ghost->move(m_ghost->parentWidget()->mapFromGlobal(globalPos) + QPoint(8, 8));
    m_box->setDropHighlight(overBox(globalPos));
}

void HeaderGroupDrag::finish(const QPoint &globalPos)
{
    // The column is saved for the signal before m_dragColumn is cleared, which ends isDragging. A
    // release outside the box ends the drag with no signal.
    const int column = m_dragColumn;
    m_dragColumn = -1;
    delete m_ghost;
    m_ghost = nullptr;
    m_box->setDropHighlight(false);
    if (overBox(globalPos))
        emit dropped(column);
}

// The header took the press as the start of a column move (or a click that
// sorts). Moving back to where it started and releasing there with clicks
// switched off ends that without moving or sorting anything.
void HeaderGroupDrag::cancelHeaderPress()
{
    QWidget *viewport = m_header->viewport();
    const QPointF local(m_pressPos);
    const QPointF global(viewport->mapToGlobal(m_pressPos));
    const bool clickable = m_header->sectionsClickable();
    // The flag makes eventFilter pass the two synthetic events straight to the header.
    m_replaying = true;
    // A move to the press point with the left button still held returns any section the header
    // began moving to where it started.
    QMouseEvent back(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &back);
    // Clicks are switched off only for the release, so it cannot sort. The previous setting is
    // restored afterwards.
    m_header->setSectionsClickable(false);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    m_header->setSectionsClickable(clickable);
    m_replaying = false;
}

bool HeaderGroupDrag::overBox(const QPoint &globalPos) const
{
    // A hidden box never counts as a target; the point is tested in the box's own coordinates.
    return m_box->isVisible() && m_box->rect().contains(m_box->mapFromGlobal(globalPos));
}
