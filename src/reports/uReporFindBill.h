#pragma once

#include "frames/uBaseReport.h"

class QAction;
class QListWidget;

// "单据查询", opened by "查找单据": bill headers of every kind in a period,
// optionally of one warehouse (receiving or issuing), department, bill maker
// and set of kinds, each with its kind as text; "查看详情" or a double-click
// opens the bill in the editor of its kind, maximised and modal. Warehouse,
// department and maker are compared by name, as typed or picked.
class TfrmReportFindBill : public TfrmBaseReport
{
    Q_OBJECT
public:
    explicit TfrmReportFindBill(QWidget *parent = nullptr);

    // Fills the department box, once, when the screen is first shown.
    void opendata() override;
    void cxButton1Click() override;
    // Opens the current row's bill in its editor; nothing without a row or for a code that names no kind.
    void btnViewDetailClick();
    void cxGrid1DblClick(int row) override;

    // "…" of the kind box: the check list drops down below it.
    void edBillTypePropertiesButtonClick();
    // The check list lost the focus: it goes, and the kind box lists what is checked.
    void cxCheckListBox1Exit();

    ButtonEdit *edBillType = nullptr;
    QComboBox *cboDepart = nullptr;
    QListWidget *cxCheckListBox1 = nullptr;
    QAction *btnViewDetail = nullptr;

protected:
    QString FDQuery1GetText(int row, const QString &fieldName, const QVariant &value) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildKindList();
    void addViewDetailButton();
    QString kindClause() const;
};
