#pragma once

#include "frames/uBaseReport.h"

// "操作日志": the operation log of a period, optionally of one user (by the
// name the log rows carry) and one module, in the order the actions happened.
class TfrmReportLog : public TfrmBaseReport
{
    Q_OBJECT
public:
    explicit TfrmReportLog(QWidget *parent = nullptr);

    void cxButton1Click() override;

    QComboBox *cboModule = nullptr;
};
