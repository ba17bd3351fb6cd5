-- The stock cards are kept at the start of each calendar quarter instead of
-- each month, and only for the goods and warehouses that hold stock then: a
-- month's start is its quarter's card plus the monthly movements since
-- (tb_stock_month), and a back-dated line changes only the cards of the
-- quarters after it. The months that have a card are listed in
-- tb_stock_checkpoint instead of by marker rows among the cards. The old
-- monthly cards go; the rebuild that follows every upgrade computes the new
-- ones from the bill lines.
DROP TABLE IF EXISTS tb_stock_start;

CREATE TABLE tb_stock_start (
  month date NOT NULL,
  goods_id int NOT NULL,
  store_id int NOT NULL,
  quantity decimal(30,10) NOT NULL,
  amount decimal(30,10) NOT NULL,
  PRIMARY KEY (month, goods_id, store_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE tb_stock_checkpoint (
  month date NOT NULL,
  PRIMARY KEY (month)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
