#include "uReporFindBill.h"

#include "StockReportParts.h"
#include "UserPicker.h"
#include "data/BillKinds.h"
#include "data/DbConnection.h"
#include "data/Interaction.h"
#include "frames/BillViewer.h"
#include "frames/ButtonEdit.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QToolBar>
#include <memory>

namespace {

const QString kSelect = QStringLiteral("SELECT a.id,a.guid,a.create_date,bill_no,a.sign,\n"
                                       "e.emp_name as crater_name,\n"
                                       "f.depart_name,\n"
                                       "g.customer_name,\n"
                                       "b.store_name as in_store,c.store_name as out_store \n"
                                       "\n"
                                       "from tb_in_out_main a\n"
                                       "LEFT JOIN tb_store b on (b.id = a.in_store_id)\n"
                                       "LEFT JOIN tb_store c on (c.id = a.out_store_id)\n"
                                       "left join tb_employee e on (e.id = a.crater_id)\n"
                                       "left join tb_depart f on (f.id=a.depart_id)\n"
                                       "left JOIN tb_customer g on (g.id = a.customer_id)\n"
                                       "where 1=1");

// Closes the kind list: no kind has this code.
const int kNoKind = 1000;

ReportDefinition findBill()
{
    ReportDefinition d{
        .caption = QStringLiteral("单据查询"),
        .formName = QStringLiteral("frmReportFindBill"),
        .filters = {.period = true,
                    .first = storePicker(),
                    .choice = QStringLiteral("部门"),
                    .second = userPicker(QStringLiteral("开单"), QSize(1200, 800))},
    };
    d.columns = {{.field = QStringLiteral("create_date"), .caption = QStringLiteral("日期")},
                 {.field = QStringLiteral("bill_no"), .caption = QStringLiteral("单号")},
                 {.field = QStringLiteral("sign"), .caption = QStringLiteral("单据类型")},
                 {.field = QStringLiteral("crater_name"), .caption = QStringLiteral("开单")},
                 {.field = QStringLiteral("depart_name"), .caption = QStringLiteral("部门")},
                 {.field = QStringLiteral("customer_name"), .caption = QStringLiteral("对方单位")},
                 {.field = QStringLiteral("in_store"), .caption = QStringLiteral("进货仓")},
                 {.field = QStringLiteral("out_store"), .caption = QStringLiteral("出货仓")}};
    return d;
}

} // namespace

TfrmReportFindBill::TfrmReportFindBill(QWidget *parent) : TfrmBaseReport(findBill(), parent)
{
    mainSql = kSelect;
    // Three years are hundreds of thousands of bills: the first page shows
    // at once, the rest follows while the person can already look and scroll.
    FDQuery1.setPagedBy(QStringLiteral("id"));
    cboDepart = cboChoice;
    edBillType = new ButtonEdit(filterStrip);
    edBillType->lineEdit()->setReadOnly(false);
    edBillType->setMinimumWidth(160);
    addToPeriodRow(QStringLiteral("单据类型"), edBillType);
    connectGuarded(edBillType, &ButtonEdit::buttonClicked, [this] { edBillTypePropertiesButtonClick(); });
    buildKindList();
    addViewDetailButton();
}

void TfrmReportFindBill::buildKindList()
{
    cxCheckListBox1 = new QListWidget(this);
    cxCheckListBox1->hide();
    for (const BillKind &kind : billKinds()) {
        auto *item = new QListWidgetItem(kind.title, cxCheckListBox1);
        item->setData(Qt::UserRole, kind.sign);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    cxCheckListBox1->installEventFilter(this);
}

void TfrmReportFindBill::addViewDetailButton()
{
    btnViewDetail = new QAction(QStringLiteral("查看详情"), this);
    btnViewDetail->setObjectName(QStringLiteral("btnViewDetail"));
    const QList<QAction *> actions = dxBarManager1Bar1->actions();
    const qsizetype after = actions.indexOf(btnAutoWidth) + 1;
    dxBarManager1Bar1->insertAction(after < actions.size() ? actions[after] : nullptr, btnViewDetail);
    connectGuarded(btnViewDetail, &QAction::triggered, [this] { btnViewDetailClick(); });
}

void TfrmReportFindBill::opendata() { fillChoices(QStringLiteral("select depart_name from tb_depart order by id")); }

// --- the kind list -------------------------------------------------------------------

void TfrmReportFindBill::edBillTypePropertiesButtonClick()
{
    const QPoint below = edBillType->mapTo(this, QPoint(0, edBillType->height()));
    const int rows = cxCheckListBox1->count();
    const int height = cxCheckListBox1->sizeHintForRow(0) * rows + 2 * cxCheckListBox1->frameWidth();
    cxCheckListBox1->setGeometry(below.x(), below.y(), edBillType->width(), height);
    cxCheckListBox1->raise();
    cxCheckListBox1->show();
    cxCheckListBox1->setFocus();
}

void TfrmReportFindBill::cxCheckListBox1Exit()
{
    cxCheckListBox1->hide();
    QString text;
    for (int i = 0; i < cxCheckListBox1->count(); ++i) {
        if (cxCheckListBox1->item(i)->checkState() == Qt::Checked)
            text += cxCheckListBox1->item(i)->text() + QLatin1Char(';');
    }
    edBillType->setText(text);
}

bool TfrmReportFindBill::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxCheckListBox1 && event->type() == QEvent::FocusOut && cxCheckListBox1->isVisible())
        cxCheckListBox1Exit();
    return TfrmBaseReport::eventFilter(watched, event);
}

// Text in the kind box selects the checked kinds, whatever the text says;
// with nothing checked it selects none.
QString TfrmReportFindBill::kindClause() const
{
    QString codes;
    for (int i = 0; i < cxCheckListBox1->count(); ++i) {
        const QListWidgetItem *item = cxCheckListBox1->item(i);
        if (item->checkState() == Qt::Checked)
            codes += QString::number(item->data(Qt::UserRole).toInt()) + QLatin1Char(',');
    }
    return QStringLiteral(" and sign in (%1%2)").arg(codes).arg(kNoKind);
}

// --- the query -----------------------------------------------------------------------

void TfrmReportFindBill::cxButton1Click()
{
    if (!checkPeriod())
        return;
    // Both bounds count: a bill stamped at the first moment of the day after the end date is listed.
    QString sql = mainSql + QStringLiteral(" and a.create_date>=:start and a.create_date<=:end"
                                           " and a.id>=:firstId and a.id<=:lastId");
    QVariantMap params = periodValues();
    // The result is read a page at a time in the order of the bills' ids;
    // bounds around the period's ids keep each page's statement inside them.
    // Without them the server would walk the ids from the oldest bill of the
    // history to find the first bill of a recent month. The server keeps each
    // day's bounds (tb_bill_day), so they come from a row a day rather than
    // from the date index's entry of every bill in the period.
    QSqlQuery bounds = FDQuery1.connection().read(
        QStringLiteral("select min(first_id), max(last_id) from tb_bill_day where day>=date(:start) and "
                       "day<=date(:end)"),
        {}, params);
    bounds.next();
    params.insert(QStringLiteral("firstId"), bounds.value(0));
    params.insert(QStringLiteral("lastId"), bounds.value(1));
    if (!edStore->isBlank()) {
        sql += QStringLiteral(" and (b.store_name=:store or c.store_name=:store2)");
        params.insert(QStringLiteral("store"), edStore->text());
        params.insert(QStringLiteral("store2"), edStore->text());
    }
    if (!cboDepart->currentText().trimmed().isEmpty()) {
        sql += QStringLiteral(" and f.depart_name = :depart");
        params.insert(QStringLiteral("depart"), cboDepart->currentText());
    }
    if (!edGoodsName->isBlank()) {
        sql += QStringLiteral(" and e.emp_name = :maker");
        params.insert(QStringLiteral("maker"), edGoodsName->text());
    }
    if (!edBillType->isBlank())
        sql += kindClause();
    openResult(sql + QStringLiteral(" order by a.id"), params);
}

QString TfrmReportFindBill::FDQuery1GetText(int row, const QString &fieldName, const QVariant &value) const
{
    if (fieldName != QLatin1String("sign"))
        return TfrmBaseReport::FDQuery1GetText(row, fieldName, value);
    const BillKind *kind = value.isNull() ? nullptr : findBillKind(value.toInt());
    return kind ? kind->listName() : QStringLiteral("");
}

// --- opening a bill --------------------------------------------------------------------

void TfrmReportFindBill::btnViewDetailClick()
{
    if (!FDQuery1.isActive() || FDQuery1.isEmpty())
        return;
    const int sign = FDQuery1.value(QStringLiteral("sign")).toInt();
    const QString guid = FDQuery1.value(QStringLiteral("guid")).toString();
    const int id = FDQuery1.value(QStringLiteral("id")).toInt();
    showBillOfKind(this, sign, guid, id);
}

void TfrmReportFindBill::cxGrid1DblClick(int) { btnViewDetailClick(); }
