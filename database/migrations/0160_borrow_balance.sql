-- Open borrowing per direction, goods and store, kept by the posting of the
-- borrowing kinds' lines like tb_stock_balance (docs/stock-balances.md,
-- "Open borrowing"): the borrowing lists read it instead of adding up every
-- borrowing line ever written. direction 1 is goods borrowed from partners
-- ("借货入库" less "借入还出"), -1 goods lent to them ("借货出库" less
-- "借出还入"); quantity and amount count open borrowing positive. entries
-- counts the line sides behind a row. A missing goods or store is kept as 0.
-- The rebuild that follows every upgrade fills it from the bill lines.
CREATE TABLE tb_borrow_balance (
  direction tinyint NOT NULL,
  goods_id int NOT NULL,
  store_id int NOT NULL,
  entries int NOT NULL,
  quantity decimal(30,10) NOT NULL,
  amount decimal(30,10) NOT NULL,
  PRIMARY KEY (direction, goods_id, store_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
