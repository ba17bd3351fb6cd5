#pragma once

#include "frames/uBaseList.h"

// Warehouses ("仓库"), edited in the grid; also the warehouse picker of other
// screens, which offers only the warehouses in use.
class TfrmListStore : public TfrmBaseList
{
    Q_OBJECT
public:
    explicit TfrmListStore(QWidget *parent = nullptr);
};
