#pragma once

#include "frames/uBaseList.h"

// Warehouses ("仓库"), edited in the grid; also the warehouse picker of other screens.
class TfrmListStore : public TfrmBaseList
{
    Q_OBJECT
public:
    explicit TfrmListStore(QWidget *parent = nullptr);

    // In select mode (the warehouse picker) only the warehouses in use.
    void opendata() override;

protected:
    void FDQuery1NewRecord() override;
    bool FDQuery1BeforePost() override;
};
