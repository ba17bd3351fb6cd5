-- The stock of every goods and warehouse at the start of a month (opening
-- stock and every bill line dated before that month) with that month's own
-- movements, split as tb_stock_month splits them: the month's start balance
-- plus what came in less what went out is the next month's. The stock
-- triggers keep it for the months computed once: every month of the history
-- after a rebuild, and each later month when a report first needs it. The
-- row with goods_id = -1 and store_id = -1 marks a month as computed; such a
-- month has a row for every goods and warehouse of tb_stock_balance.
CREATE TABLE tb_stock_start (
  month date NOT NULL,
  goods_id int NOT NULL,
  store_id int NOT NULL,
  quantity decimal(30,10) NOT NULL,
  amount decimal(30,10) NOT NULL,
  moves int NOT NULL DEFAULT 0,
  in_quantity decimal(30,10) NOT NULL DEFAULT 0,
  in_amount decimal(30,10) NOT NULL DEFAULT 0,
  out_quantity decimal(30,10) NOT NULL DEFAULT 0,
  out_amount decimal(30,10) NOT NULL DEFAULT 0,
  PRIMARY KEY (month, goods_id, store_id),
  KEY ix_stock_start_pair (goods_id, store_id, month)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
