/*
 * Builds the storage position screen on TfrmBaseList. Each position's warehouse name comes from a
 * hash filled from tb_store rather than from a join. opendata and takeReference refill the hash
 * before names are worked out, and positions are removed outright because the table has no
 * deletion mark.
 */
#include "uListPosition.h"

#include "frames/ListColumns.h"
#include "uListStore.h"

#include <QDateTime>

namespace {

ListDefinition positionList()
{
    // There is no del or is_stop filter, so stopped positions stay listed.
    const QString sql = QStringLiteral("select * from tb_store_position");
    return {.caption = QStringLiteral("货位"),
            .formName = QStringLiteral("frmListPosition"),
            .designedSql = sql,
            .updateTable = QStringLiteral("tb_store_position"),
            .openSql = sql, // every position, stopped ones too
            .columns = {labelColumn("store_name", "所属仓库名称"),
                        {.caption = QString(), .kind = EditorKind::Button},
                        textColumn("position_no", "货位编号"),
                        textColumn("position_name", "货位名称"),
                        stoppedColumn()},
            .groupBox = true,
            .nameField = QStringLiteral("position_name"),
            .required = {{QStringLiteral("store_id"), QStringLiteral("请输入所属仓库!")},
                         {QStringLiteral("position_name"), QStringLiteral("请输入货位名称!")}},
            // The name shown comes from the warehouses read by the screen, not from the picker.
            .references = {{.idField = QStringLiteral("store_id"), .pick = TfrmBaseList::pickerOf<TfrmListStore>()}}};
}

} // namespace

TfrmListPosition::TfrmListPosition(QWidget *parent)
    : TfrmBaseList(positionList(), parent), FDStore(FDQuery1.connection())
{
    // store_name is a client field filled in FDQuery1CalcFields and never written to the table.
    FDQuery1.addClientField(QStringLiteral("store_name"), QMetaType::QString);
    FDStore.setSql(QStringLiteral("select * from tb_store"));
}

void TfrmListPosition::FDQuery1CalcFields(int row)
{
    FDQuery1.setClientValue(row, QStringLiteral("store_name"),
                            storeNameOf(FDQuery1.valueAt(row, QStringLiteral("store_id"))));
}

void TfrmListPosition::openStores()
{
    FDStore.open();
    // Cleared and refilled on every call, so a warehouse added or renamed since the last call is
    // picked up.
    m_storeNames.clear();
    for (int row = 0; row < FDStore.recordCount(); ++row)
        m_storeNames.insert(FDStore.valueAt(row, QStringLiteral("id")).toInt(),
                            FDStore.valueAt(row, QStringLiteral("store_name")).toString());
}

QString TfrmListPosition::storeNameOf(const QVariant &id) const
{
    // A null store_id gives an empty name, and so does an id missing from the hash, through
    // QHash::value.
    return id.isNull() ? QString() : m_storeNames.value(id.toInt());
}

void TfrmListPosition::opendata()
{
    // The names are loaded before the base opens FDQuery1, so they are ready for its rows.
    openStores();
    TfrmBaseList::opendata();
}

bool TfrmListPosition::takeReference(const ListReference &reference, const PickedRow &chosen, bool typed)
{
    openStores();
    // Refreshes every row's name, not only the current row's.
    for (int row = 0; row < FDQuery1.recordCount(); ++row)
        FDQuery1CalcFields(row);
    return TfrmBaseList::takeReference(reference, chosen, typed);
}

void TfrmListPosition::FDQuery1NewRecord()
{
    // No deletion mark here; the frame sets only what the table has.
    TfrmBaseList::FDQuery1NewRecord();
    // This is 0 until some position has been saved.
    FDQuery1.setValue(QStringLiteral("store_id"), storeId);
}

void TfrmListPosition::FDQuery1AfterPost() { storeId = FDQuery1.value(QStringLiteral("store_id")).toInt(); }

void TfrmListPosition::deleteCurrentRow()
{
    // An unsaved new row is only cancelled, and nothing reaches the table.
    if (FDQuery1.state() == Dataset::State::Insert) {
        FDQuery1.cancel();
        return;
    }
    FDQuery1.deleteRecord();
}
