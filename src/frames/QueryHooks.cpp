/*
 * Points each hook slot of the dataset at the matching virtual method, so overrides in derived
 * screens run whenever the dataset calls a hook; the captured this must outlive those calls, and
 * the dataset arguments are ignored.
 */
#include "QueryHooks.h"

#include "data/Dataset.h"

void QueryHooks::attachHooks(Dataset &ds)
{
    ds.onNewRecord = [this](Dataset &) { FDQuery1NewRecord(); };
    ds.beforeEdit = [this](Dataset &) { return FDQuery1BeforeEdit(); };
    ds.beforePost = [this](Dataset &) { return FDQuery1BeforePost(); };
    ds.afterPost = [this](Dataset &) { FDQuery1AfterPost(); };
    ds.onCalcFields = [this](Dataset &, int row) { FDQuery1CalcFields(row); };
    ds.onFieldChanged = [this](Dataset &, const QString &name) { FDQuery1FieldChanged(name); };
    ds.onDisplayText = [this](const Dataset &, int row, const QString &name, const QVariant &v) {
        return FDQuery1GetText(row, name, v);
    };
}
