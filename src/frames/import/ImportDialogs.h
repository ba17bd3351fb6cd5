#pragma once

#include "ColumnMatch.h"
#include "ImportPlan.h"

#include "frames/GridExport.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

// Step one of an import: which column of the sheet fills which column of the
// list. Shows each sheet column with its first values and a choice of the
// list's columns or "（不导入）"; a list column can be chosen once.
class ImportColumnsDialog : public QDialog
{
    Q_OBJECT
public:
    ImportColumnsDialog(const Sheet &sheet, const ColumnMatch &match, const ImportDefinition &definition,
                        const QString &fileName, QWidget *parent = nullptr);

    // The match as the person left it.
    ColumnMatch match() const;
    // Chooses the list column of `field` ("" for none) for a sheet column, as the person would.
    void choose(int sheetColumn, const QString &field);
    // The field chosen for a sheet column, "" for none.
    QString chosenField(int sheetColumn) const;

    QTableWidget *cxGrid1 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    void accept() override;

private:
    QComboBox *chooser(int sheetColumn) const;

    const ImportDefinition &m_definition;
    ColumnMatch m_match;
};

// The problems found, every one with its row, column, value and reason; nothing has been written.
class ImportProblemsDialog : public QDialog
{
    Q_OBJECT
public:
    ImportProblemsDialog(const QList<ImportProblem> &problems, QWidget *parent = nullptr);

    // The list as "导出问题清单" writes it.
    ExportTable problemTable() const;

    QLabel *lblSummary = nullptr;
    QTableView *cxGrid1 = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnClose = nullptr;

private:
    const QList<ImportProblem> &m_problems;
};

// What writing would do: rows new, changed and unchanged, classes and units
// to create; the person chooses "新增" or "新增并更新", or cancels.
class ImportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    enum Choice { AddOnly = 10, AddAndUpdate = 11 }; // result codes beside Rejected
    ImportPreviewDialog(const ImportPlan &plan, QWidget *parent = nullptr);

    QLabel *lblSummary = nullptr;
    QTableView *cxGrid1 = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnAddAndUpdate = nullptr;
    QPushButton *btnCancel = nullptr;
};

// The summary line of a plan, as the preview shows it.
QString planSummary(const ImportPlan &plan);
