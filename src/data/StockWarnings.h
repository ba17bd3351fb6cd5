#pragma once

#include <QString>

// The stock warning list, read after "call sp_store_goods(0,0,0)": every goods
// and warehouse whose stock, other than 0, lies above the goods' upper limit
// or below its lower limit, and every goods in use with a lower limit above 0
// that no warehouse holds any of (quantity 0 or never moved), which is the
// most urgent warning of all; such a goods has one row, for the whole company,
// with quantity 0 and no warehouse ("全部仓库"). Columns: id, goods_id,
// store_id, quantity, amount, goods_no, goods_name, model, specs, unit,
// class_no, class_name, high_limit, low_limit, store_name.
QString stockWarningSql();

// How many rows of that list lie below their lower limit (column "a"): the
// home page's tile counts exactly the goods the list marks with the down arrow.
QString belowLowerLimitCountSql();
