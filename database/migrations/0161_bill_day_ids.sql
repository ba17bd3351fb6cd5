-- The blocks of 1,024 bill ids that hold bills dated on each day, kept by
-- the header triggers (docs/stock-balances.md, "The bill finder's period"):
-- the bill finder reads the ids of a period from here instead of going over
-- the date index of every bill in the period. Blocks are only added (a
-- deleted bill leaves its block), so they always hold the day's bills. The
-- rebuild that follows every upgrade fills it from the headers.
CREATE TABLE tb_bill_day (
  day date NOT NULL,
  block int NOT NULL,
  -- The ids the block spans: readers take a period's bounds from these and
  -- need not know the block's size.
  first_id int AS (block * 1024) VIRTUAL,
  last_id int AS (block * 1024 + 1023) VIRTUAL,
  PRIMARY KEY (day, block)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
