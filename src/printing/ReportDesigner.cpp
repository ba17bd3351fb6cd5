/*
 * Edits one report template in a modal dialog. Every editing method first calls beginChange to
 * push a full copy of the template onto the undo stack, then changes m_template in place and sets
 * the new selection. It then calls afterChange, which marks the template modified and queues
 * rebuildScene. rebuildScene clamps the selected band and object indices before the scene and
 * property panel reload, so those views always read a selection that fits the template. The field
 * list offers dataset fields, sums and system variables as expressions, which are dropped onto
 * bands as text objects, and save writes m_template back to the path it was loaded from.
 */
#include "ReportDesigner.h"

#include "DefaultTemplate.h"
#include "DesignerScene.h"
#include "PropertyPanel.h"
#include "TemplateFile.h"
#include "data/Dataset.h"
#include "data/SlotGuard.h"
#include "data/uFunction.h"

#include <QAction>
#include <QFileInfo>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace report;

namespace {

// Vertical space left between bands in the designer view; restack adds it after each band's
// height.
constexpr double kBandGap = 20;
// Most snapshots kept in m_undo; beginChange drops the oldest beyond this, so only the last 100
// edits can be undone.
constexpr int kUndoDepth = 100;

// The field list: dragging an entry carries its expression as text.
class FieldTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    // Only the first selected item is dragged. Items without an expression, such as dataset roots
    // and the 系统变量 root, return null, so no drag starts from them.
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        if (items.isEmpty() || items.first()->data(0, Qt::UserRole).toString().isEmpty())
            return nullptr;
        auto *mime = new QMimeData;
        mime->setText(items.first()->data(0, Qt::UserRole).toString());
        return mime;
    }
};

// Prefix for new object names, which uniqueObjectName numbers; a value outside the four kinds
// falls back to "Object".
QString objectStem(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return QStringLiteral("Memo");
    case ObjectKind::Line:
        return QStringLiteral("Line");
    case ObjectKind::Rect:
        return QStringLiteral("Shape");
    case ObjectKind::Barcode:
        return QStringLiteral("Barcode");
    }
    return QStringLiteral("Object");
}

// Tries stem1, stem2, … and returns the first name no object in any band uses, e.g. with Memo1 and
// Memo2 present a new text object becomes Memo3. Names are unique across the whole template, not
// per band.
QString uniqueObjectName(const ReportTemplate &t, const QString &stem)
{
    for (int i = 1;; ++i) {
        const QString name = stem + QString::number(i);
        const bool used = std::any_of(t.bands.cbegin(), t.bands.cend(), [&](const ReportBand &b) {
            return std::any_of(b.objects.cbegin(), b.objects.cend(),
                               [&](const ReportObject &o) { return o.name == name; });
        });
        if (!used)
            return name;
    }
}

} // namespace

// The template is loaded in the member initializer, so a file that is not a template throws before
// any widget is built. buildUi must run first because fillFieldList and rebuildScene use m_fields,
// m_scene and m_props.
ReportDesigner::ReportDesigner(const QString &path, const ReportData &sources, const FieldCaptions &captions,
                               QWidget *parent)
    : QDialog(parent), m_path(path), m_template(loadTemplateFile(path))
{
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(QFileInfo(path).fileName()));
    buildUi();
    fillFieldList(sources, captions);
    rebuildScene();
}

ReportDesigner::~ReportDesigner() = default;

void ReportDesigner::buildUi()
{
    resize(1320, 820);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actSave = bar->addAction(QStringLiteral("保存"), this, [this] { save(); });
    actSave->setShortcut(QKeySequence::Save);
    actUndo = bar->addAction(QStringLiteral("撤销"), this, &ReportDesigner::undo);
    actUndo->setShortcut(QKeySequence::Undo);
    bar->addSeparator();
    bar->addAction(QStringLiteral("文本"), this, [this] { addObject(ObjectKind::Text); });
    bar->addAction(QStringLiteral("线条"), this, [this] { addObject(ObjectKind::Line); });
    bar->addAction(QStringLiteral("矩形"), this, [this] { addObject(ObjectKind::Rect); });
    bar->addAction(QStringLiteral("条码"), this, [this] { addObject(ObjectKind::Barcode); });
    bar->addAction(QStringLiteral("删除"), this, &ReportDesigner::removeSelected);
    bar->addSeparator();
    auto *bandMenu = new QMenu(this);
    for (BandType type : {BandType::ReportTitle, BandType::PageHeader, BandType::MasterData, BandType::DetailHeader,
                          BandType::DetailData, BandType::Summary, BandType::PageFooter})
        bandMenu->addAction(bandTypeName(type), this, [this, type] { addBand(type); });
    auto *bandButton = new QToolButton(bar);
    bandButton->setText(QStringLiteral("添加栏"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    bar->addAction(QStringLiteral("按表头生成数据栏"), this, &ReportDesigner::fillMasterFromHeaders);
    bar->addSeparator();
    bar->addAction(QStringLiteral("关闭"), this, &ReportDesigner::reject);
    layout->addWidget(bar);

    auto *split = new QSplitter(this);
    m_fields = new FieldTree(split);
    m_fields->setHeaderLabels({QStringLiteral("字段（拖到栏上）"), QStringLiteral("列名")});
    m_fields->setDragEnabled(true);
    m_fields->setDragDropMode(QAbstractItemView::DragOnly);
    m_scene = new DesignerScene(this);
    m_view = new QGraphicsView(m_scene, split);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setBackgroundBrush(QColor(200, 204, 210));
    m_view->setAcceptDrops(true);
    m_props = new PropertyPanel(this);
    split->addWidget(m_fields);
    split->addWidget(m_view);
    split->addWidget(m_props);
    // Only the page view grows when the dialog is resized.
    split->setStretchFactor(1, 1);
    split->setSizes({250, 790, 280});
    layout->addWidget(split, 1);
    // Nothing can be undone until the first change.
    actUndo->setEnabled(false);
}

void ReportDesigner::fillFieldList(const ReportData &sources, const FieldCaptions &captions)
{
    // Each field under its caption, the name a template uses beside it; the fields the
    // screen shows first, in its order, then the dataset's other fields.
    auto addDataset = [this, &captions](const QString &name, const Dataset *ds) {
        auto *root = new QTreeWidgetItem(m_fields, {name});
        root->setFirstColumnSpanned(true);
        // An absent or inactive dataset is listed with a no-data mark and no children, so none of
        // its fields can be dragged.
        if (!ds || !ds->isActive()) {
            root->setText(0, name + QStringLiteral("（无数据）"));
            return;
        }
        QStringList fields;
        // Fields the screen shows but the dataset lacks are skipped; the next loop appends the
        // dataset's remaining fields without repeating those already listed.
        for (const QString &field : captions.shownFields(name))
            if (ds->hasField(field))
                fields << field;
        for (const QString &field : ds->fieldNames())
            if (!fields.contains(field))
                fields << field;
        for (const QString &field : std::as_const(fields)) {
            const QString caption = captions.caption(name, field);
            // Column 0 shows the caption, or the field name when there is none; column 1 always
            // shows the field name.
            auto *item = new QTreeWidgetItem(root, {caption.isEmpty() ? field : caption, field});
            // For dataset name N and field f this gives [N."f"], the form expandText replaces with
            // the field's value.
            const QString expression = QStringLiteral("[%1.\"%2\"]").arg(name, field);
            item->setData(0, Qt::UserRole, expression);
            item->setToolTip(0, expression);
        }
        // The company dataset starts collapsed, the others expanded.
        root->setExpanded(name != companyName());
    };
    addDataset(masterName(), sources.master);
    addDataset(detailName(), sources.detail);
    addDataset(companyName(), sources.company);
    addSums(sources, captions);
    auto *system = new QTreeWidgetItem(m_fields, {QStringLiteral("系统变量")});
    // Each pair is a label and the expression it drags; the first uses the text pageNumberText
    // returns.
    const QList<QPair<QString, QString>> vars{{QStringLiteral("页码"), pageNumberText()},
                                              {QStringLiteral("第几页"), QStringLiteral("[Page#]")},
                                              {QStringLiteral("总页数"), QStringLiteral("[TotalPages#]")},
                                              {QStringLiteral("日期"), QStringLiteral("[Date]")},
                                              {QStringLiteral("时间"), QStringLiteral("[Time]")}};
    for (const auto &v : vars) {
        auto *item = new QTreeWidgetItem(system, {v.first});
        item->setData(0, Qt::UserRole, v.second);
    }
    system->setExpanded(true);
}

// A sum over every number field of the lines (or, without lines, of 主表): dropped
// into a summary band it adds up all rows printed, in a master or detail band the
// rows of that master row.
void ReportDesigner::addSums(const ReportData &sources, const FieldCaptions &captions)
{
    // Sums are offered over the detail dataset when it is active, otherwise over the master; with
    // neither active, no sums group is added.
    const bool lines = sources.detail && sources.detail->isActive();
    const QString name = lines ? detailName() : masterName();
    const Dataset *ds = lines ? sources.detail : sources.master;
    if (!ds || !ds->isActive())
        return;
    auto *root = new QTreeWidgetItem(m_fields, {QStringLiteral("合计（%1）").arg(name)});
    root->setFirstColumnSpanned(true);
    for (const QString &field : ds->fieldNames()) {
        const Dataset::Field &f = ds->field(field);
        const bool number = f.type == QMetaType::Double || f.type == QMetaType::Int || f.type == QMetaType::LongLong;
        // Only Double, Int and LongLong fields are summed; boolean fields and key fields named id
        // or ending in _id are left out.
        if (!number || f.isBoolean || field == QLatin1String("id") || field.endsWith(QLatin1String("_id")))
            continue;
        const QString caption = captions.caption(name, field);
        auto *item =
            new QTreeWidgetItem(root, {QStringLiteral("合计 %1").arg(caption.isEmpty() ? field : caption), field});
        const QString expression = QStringLiteral("[SUM(%1.\"%2\")]").arg(name, field);
        item->setData(0, Qt::UserRole, expression);
        item->setToolTip(0, expression);
    }
}

void ReportDesigner::rebuildScene()
{
    // Indices may point past the end after an undo or a removal, so they are cleared here before
    // the scene and panel read them.
    if (m_band >= m_template.bands.size())
        m_band = -1;
    if (m_band < 0 || m_object >= m_template.bands[m_band].objects.size())
        m_object = -1;
    m_scene->rebuild();
    m_props->load();
}

void ReportDesigner::select(int band, int object)
{
    m_band = band;
    // With no band selected, no object can be selected either.
    m_object = band < 0 ? -1 : object;
    m_scene->syncSelection();
    m_props->load();
}

void ReportDesigner::beginChange()
{
    // The whole template is copied before each change, so undo restores it exactly.
    m_undo.append(m_template);
    if (m_undo.size() > kUndoDepth)
        m_undo.removeFirst();
}

// Rebuilt on the next turn of the event loop: a change may come from an item
// of the scene that is still handling its mouse event.
void ReportDesigner::afterChange()
{
    m_modified = true;
    actUndo->setEnabled(true);
    // m_scene is the timer's context, so the queued call is dropped if the scene is destroyed
    // first.
    QTimer::singleShot(0, m_scene, guarded(this, [this] { rebuildScene(); }));
}

void ReportDesigner::undo()
{
    if (m_undo.isEmpty())
        return;
    // m_modified stays true even when undo returns to the saved state.
    m_template = m_undo.takeLast();
    m_modified = true;
    actUndo->setEnabled(!m_undo.isEmpty());
    rebuildScene();
}

// Bands lie one under another in print order, with a gap for clarity.
void ReportDesigner::restack()
{
    // stable_sort orders bands by BandType value and keeps bands of equal type in their current
    // order.
    std::stable_sort(m_template.bands.begin(), m_template.bands.end(),
                     [](const ReportBand &a, const ReportBand &b) { return a.type < b.type; });
    // The first band keeps its top unless that top is below 10. E.g. heights 30 and 20 with the
    // first top at 0 give tops 0 and 50.
    double top = m_template.bands.isEmpty() ? 0 : std::min(m_template.bands.first().top, 10.0);
    for (ReportBand &b : m_template.bands) {
        b.top = top;
        top += b.height + kBandGap;
    }
}

void ReportDesigner::addObject(ObjectKind kind)
{
    // Without a selected band, the first MasterData band is used; the loop stops once one is
    // found.
    int band = m_band;
    if (band < 0)
        for (int i = 0; i < m_template.bands.size() && band < 0; ++i)
            if (m_template.bands[i].type == BandType::MasterData)
                band = i;
    if (band < 0) {
        showInfo(this, QStringLiteral("提示"), QStringLiteral("请先选择一个栏。"));
        return;
    }
    beginChange();
    ReportObject o;
    o.kind = kind;
    o.name = uniqueObjectName(m_template, objectStem(kind));
    // Objects start at most 20 high and never taller than the band, except a barcode, which is at
    // least 50 high.
    const double h = qMin(20.0, m_template.bands[band].height);
    switch (kind) {
    case ObjectKind::Text:
        o.rect = QRectF(0, 0, 100, h);
        o.text = QStringLiteral("文本");
        break;
    case ObjectKind::Line:
        // A line starts horizontal, with zero height, halfway down the starting height.
        o.rect = QRectF(0, h / 2, 200, 0);
        break;
    case ObjectKind::Rect:
        o.rect = QRectF(0, 0, 100, h);
        break;
    case ObjectKind::Barcode:
        o.rect = QRectF(0, 0, 160, qMax(h, 50.0));
        o.text = QStringLiteral("123456789");
        break;
    }
    m_template.bands[band].objects.append(o);
    m_band = band;
    // The new object becomes the selection.
    m_object = static_cast<int>(m_template.bands[band].objects.size()) - 1;
    afterChange();
}

void ReportDesigner::addFieldObject(int band, const QPointF &pos, const QString &expression)
{
    if (band < 0 || band >= m_template.bands.size())
        return;
    beginChange();
    ReportObject o;
    o.name = uniqueObjectName(m_template, objectStem(ObjectKind::Text));
    const ReportBand &b = m_template.bands[band];
    // The position is rounded and y is clamped so a 20-high object stays inside the band. In a
    // 30-high band a drop at y 25 lands at y 10; in a band under 20 high it lands at 0 and takes
    // the band's height.
    o.rect = QRectF(qRound(pos.x()), qBound(0.0, double(qRound(pos.y())), qMax(0.0, b.height - 20)), 100,
                    qMin(20.0, b.height));
    o.text = expression;
    m_template.bands[band].objects.append(o);
    m_band = band;
    // b still refers to the same band, so its size already counts the appended object.
    m_object = static_cast<int>(b.objects.size()) - 1;
    afterChange();
}

void ReportDesigner::removeSelected()
{
    if (m_band < 0)
        return;
    beginChange();
    // With an object selected only that object goes; with just the band selected, the band goes
    // with all its objects.
    if (m_object >= 0)
        m_template.bands[m_band].objects.removeAt(m_object);
    else
        m_template.bands.removeAt(m_band);
    m_object = -1;
    // Removing the last band leaves m_band past the end, so the selection is cleared.
    if (m_band >= m_template.bands.size())
        m_band = -1;
    afterChange();
}

void ReportDesigner::addBand(BandType type)
{
    // A new band is refused for a type the template already has.
    if (m_template.band(type)) {
        showInfo(this, QStringLiteral("提示"), QStringLiteral("报表中已经有%1栏。").arg(bandTypeName(type)));
        return;
    }
    beginChange();
    ReportBand b;
    b.type = type;
    // Title, page header and detail header bands start 30 high, other bands 20.
    b.height =
        type == BandType::ReportTitle || type == BandType::PageHeader || type == BandType::DetailHeader ? 30 : 20;
    if (type == BandType::MasterData)
        b.dataset = masterName();
    if (type == BandType::DetailData)
        b.dataset = detailName();
    m_template.bands.append(b);
    // restack reorders the bands, so the new band's index is found again by its type.
    restack();
    for (int i = 0; i < m_template.bands.size(); ++i)
        if (m_template.bands[i].type == type)
            m_band = i;
    m_object = -1;
    afterChange();
}

void ReportDesigner::fillMasterFromHeaders()
{
    // Cells are added to a copy first, so when nothing is added no undo step is recorded and the
    // template stays untouched.
    ReportTemplate next = m_template;
    if (addFieldCellsUnderHeaders(next) == 0) {
        showInfo(this, QStringLiteral("提示"), QStringLiteral("没有可生成的数据栏：主数据栏已有页眉各列的字段。"));
        return;
    }
    beginChange();
    m_template = next;
    afterChange();
}

void ReportDesigner::moveSelected(double dx, double dy)
{
    if (m_band < 0 || m_object < 0)
        return;
    beginChange();
    ReportObject &o = m_template.bands[m_band].objects[m_object];
    // A centred object is drawn in the middle of the content width, not at its rect.left(). That
    // position is stored first so the move starts from where the object is shown; e.g. content 700
    // wide and an object 100 wide give left 300 before dx is added.
    if (o.centerInBand && dx != 0) {
        // Moving sideways releases an object from the middle of the band.
        o.rect.moveLeft((m_template.page.contentSizePx().width() - o.rect.width()) / 2);
        o.centerInBand = false;
    }
    o.rect.translate(dx, dy);
    afterChange();
}

void ReportDesigner::resizeSelected(double dw, double dh)
{
    if (m_band < 0 || m_object < 0)
        return;
    beginChange();
    QRectF &r = m_template.bands[m_band].objects[m_object].rect;
    // Width and height never drop below zero.
    r.setWidth(qMax(0.0, r.width() + dw));
    r.setHeight(qMax(0.0, r.height() + dh));
    afterChange();
}

void ReportDesigner::changeObject(const ReportObject &o)
{
    // An unchanged object records no undo step and does not mark the template modified.
    if (m_band < 0 || m_object < 0 || m_template.bands[m_band].objects[m_object] == o)
        return;
    beginChange();
    m_template.bands[m_band].objects[m_object] = o;
    afterChange();
}

void ReportDesigner::changeBand(const ReportBand &b)
{
    if (m_band < 0 || m_template.bands[m_band] == b)
        return;
    beginChange();
    const bool heightChanged = m_template.bands[m_band].height != b.height;
    m_template.bands[m_band] = b;
    // Only a height change shifts the bands below, so only then are they restacked.
    if (heightChanged)
        restack();
    afterChange();
}

void ReportDesigner::changePage(const ReportPage &p)
{
    if (m_template.page == p)
        return;
    // A page whose margins leave no content area is refused; reloading the panel puts the current
    // values back.
    if (p.contentSizePx().width() <= 0 || p.contentSizePx().height() <= 0) {
        m_props->load();
        return;
    }
    beginChange();
    m_template.page = p;
    afterChange();
}

bool ReportDesigner::save()
{
    // saveTemplateFile reports failure by throwing TemplateError; the modified flag is cleared
    // only after a successful write.
    try {
        saveTemplateFile(m_path, m_template);
    } catch (const TemplateError &e) {
        showWarning(this, QStringLiteral("保存"), e.message());
        return false;
    }
    m_modified = false;
    return true;
}

void ReportDesigner::reject()
{
    // Answering no closes without saving; answering yes closes only if the save succeeds,
    // otherwise the dialog stays open.
    if (m_modified && askYesNo(this, QStringLiteral("报表设计"), QStringLiteral("报表已修改，要保存吗？")) && !save())
        return;
    QDialog::reject();
}
