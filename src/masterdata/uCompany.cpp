/*
 * Edits the single row of tb_company on two tab pages. The first is a form of text lines and
 * decimal-place spin boxes bound to their fields by a FieldBinding. The second is a property grid
 * with one prefix row per bill kind from kPrefixRows. Each editor on the form page is kept by
 * field name so that editorOf can find it, falling back to the grid for prefix fields. The
 * constructor opens the data at once; saving posts the row, reports the result and reloads the
 * company settings before closing.
 */
#include "uCompany.h"

#include "data/BillKinds.h"
#include "data/DbError.h"
#include "data/uFunction.h"
#include "data/udm.h"
#include "frames/FieldBinding.h"
#include "frames/PropertyGrid.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// sign is the bill kind number whose title captions the row; field is the tb_company column
// holding that kind's prefix.
struct PrefixRow {
    int sign;
    const char *field;
};

// One prefix per bill kind, in the order of the bill menus.
const PrefixRow kPrefixRows[] = {
    {0, "CGYK_mark"},  {1, "XSTH_mark"},  {2, "SCYK_mark"},  {3, "TLYK_mark"},  {4, "JHYK_mark"},
    {5, "JCHY_mark"},  {10, "CGTH_mark"}, {11, "XSCH_mark"}, {12, "SCCK_mark"}, {13, "LLCK_mark"},
    {14, "JYHC_mark"}, {15, "JHCK_mark"}, {20, "KCPD_mark"}, {19, "CKDB_mark"},
};

// Decimal places range from 0 to 10.
QSpinBox *decimalsBox()
{
    auto *spin = new QSpinBox;
    spin->setRange(0, 10);
    return spin;
}

} // namespace

TfrmCompany::TfrmCompany(QWidget *parent) : TfrmBaseEdit(parent)
{
    setWindowTitle(QStringLiteral("公司信息"));
    FDQuery1.setSql(QStringLiteral("select * from tb_company"));
    FDQuery1.setUpdateTable(QStringLiteral("tb_company"));
    // There is only one company row, so the base form's "save and new" button is hidden.
    btnSaveNew->hide();
    // The binding must exist before the pages are built, since addText and the spin box loop bind
    // to it.
    m_binding = new FieldBinding(FDQuery1, this);

    cxPageControl1 = new QTabWidget(Panel2);
    cxPageControl1->addTab(buildBasePage(), QStringLiteral("基础信息"));
    cxPageControl1->addTab(buildPrefixPage(), QStringLiteral("单据前缀"));
    auto *layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxPageControl1);
    // Tall enough for every bill prefix without scrolling.
    resize(520, sizeHint().height());

    opendata();
}

QLineEdit *TfrmCompany::addText(QFormLayout *form, const QString &field, const QString &caption)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(field);
    m_binding->bind(edit, field, caption);
    form->addRow(caption + QStringLiteral("："), edit);
    // m_editors lets editorOf reach this line by its field name.
    m_editors.insert(field, edit);
    return edit;
}

QWidget *TfrmCompany::buildBasePage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    edCompanyName = addText(form, QStringLiteral("company_name"), QStringLiteral("公司名称"));
    addText(form, QStringLiteral("contact"), QStringLiteral("联系人"));
    addText(form, QStringLiteral("address"), QStringLiteral("地址"));
    addText(form, QStringLiteral("tel"), QStringLiteral("电话"));
    addText(form, QStringLiteral("fax"), QStringLiteral("传真"));
    addText(form, QStringLiteral("website"), QStringLiteral("网站"));
    addText(form, QStringLiteral("email"), QStringLiteral("邮箱"));
    // Each pair names a field and the member that receives its spin box, so one loop fills
    // edQuantitySize, edPriceSize and edAmountSize; captions must stay in the same order as sizes.
    const QList<QPair<QString, QSpinBox **>> sizes = {
        {QStringLiteral("quantity_size"), &edQuantitySize},
        {QStringLiteral("price_size"), &edPriceSize},
        {QStringLiteral("amount_size"), &edAmountSize},
    };
    const QStringList captions = {QStringLiteral("数量小数位："), QStringLiteral("单价小数位："),
                                  QStringLiteral("金额小数位：")};
    for (int i = 0; i < sizes.size(); ++i) {
        QSpinBox *spin = decimalsBox();
        spin->setObjectName(sizes[i].first);
        m_binding->bind(spin, sizes[i].first);
        m_editors.insert(sizes[i].first, spin);
        *sizes[i].second = spin;
        form->addRow(captions[i], spin);
    }
    return page;
}

QWidget *TfrmCompany::buildPrefixPage()
{
    PropertyCategory prefixes{QStringLiteral("单据前缀"), {}};
    for (const PrefixRow &row : kPrefixRows)
        prefixes.rows.append({.field = QString::fromLatin1(row.field), .caption = findBillKind(row.sign)->title});
    cxVerticalGrid1 = new PropertyGrid;
    cxVerticalGrid1->setDataset(&FDQuery1);
    cxVerticalGrid1->setCategories({prefixes});
    return cxVerticalGrid1;
}

QWidget *TfrmCompany::editorOf(const QString &field) const
{
    // Fields of the first page are found in m_editors; any other name, such as CGYK_mark, is asked
    // of the prefix grid.
    if (QWidget *edit = m_editors.value(field))
        return edit;
    return cxVerticalGrid1->editor(field);
}

void TfrmCompany::opendata()
{
    FDQuery1.open();
    // Without its row the company could never be described: start one.
    if (FDQuery1.isEmpty())
        FDQuery1.append();
}

void TfrmCompany::showEvent(QShowEvent *event)
{
    TfrmBaseEdit::showEvent(event);
    // Each showing starts on the first page with the focus in the company name.
    cxPageControl1->setCurrentIndex(0);
    edCompanyName->setFocus();
}

void TfrmCompany::btnsaveClick()
{
    // With nothing edited there is nothing to post, and the dialog stays open.
    if (!FDQuery1.isEditing())
        return;
    try {
        // A post that returns false ends the save with no message and keeps the dialog open.
        if (!FDQuery1.post())
            return;
    } catch (const DbError &e) {
        // The row stays as typed, so nothing is lost and the person can correct it.
        showInfo(this, QStringLiteral("错误"), e.message());
        return;
    }
    showInfo(this, QStringLiteral("保存"), QStringLiteral("保存成功!"));
    dm().getCompanyInfo(); // rounding, display and printing use the new settings from now on
    // Closes the dialog as accepted only after a successful post.
    accept();
}
