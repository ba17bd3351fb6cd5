-- The stock engine: the bill-line view and the routines that compute stock on
-- hand, movement summaries and details, open borrowing and the stock of one
-- goods in one warehouse. Valid for MariaDB 10.11 and MySQL 8.
--
-- Movement rules (one place: the table tb_stock_rule, read by the view
-- v_stock_moves; opening stock: sp_stock_post_opening and the rebuild):
--   opening stock (tb_store_begin)       adds to its store_id
--   kinds 0-5 (inbound)                  add to the header's in_store_id
--   kinds 10-15 (outbound)               take from the header's out_store_id
--   kind 19 (transfer)                   takes from out_store_id, adds to in_store_id
--   kind 20 (stock count)                adds its signed difference to in_store_id
-- Amounts follow the same rules, so the value of a stock is
-- opening amount + amounts in - amounts out (see docs/stock-engine.md).
--
-- Stock on hand and the start balances of a period come from the balances
-- that the triggers at the end of this file keep in tb_stock_balance,
-- tb_stock_month and tb_stock_start (docs/stock-balances.md); the movements
-- within a period and the movement detail come from the bill lines.
--
-- The client passes a class code unquoted, so the server receives it as a
-- number without leading zeros; fn_class_prefix rebuilds the code.

SET NAMES utf8mb4;

DROP VIEW IF EXISTS v_in_out_detail;
CREATE VIEW v_in_out_detail AS
SELECT d.id, d.goods_id, d.quantity, d.price, d.amount, d.memo, d.in_reason, d.out_reason,
       d.sale_price, d.sale_amount,
       m.bill_no, m.create_date, m.sign, m.in_store_id, m.out_store_id,
       m.customer_id, c.customer_name, m.depart_id, p.depart_name
  FROM tb_in_out_detail d
  JOIN tb_in_out_main m ON m.id = d.main_id
  LEFT JOIN tb_customer c ON c.id = m.customer_id
  LEFT JOIN tb_depart p ON p.id = m.depart_id;

-- One row per bill line and store side it moves (a transfer line moves two):
--   store_id   the header's in_store_id for side 1, out_store_id for side -1
--   q, a       signed quantity and amount for that store
--   dir        1 counts as received, -1 as issued (a stock count with a
--              negative difference is an issue of the shortfall)
--   month      first day of the bill's month; 9999-12-01 for an undated bill
DROP VIEW IF EXISTS v_stock_moves;
CREATE VIEW v_stock_moves AS
SELECT d.id AS line_id, m.id AS main_id, d.goods_id,
       IF(r.side = 1, m.in_store_id, m.out_store_id) AS store_id,
       m.create_date,
       COALESCE(DATE_SUB(DATE(m.create_date), INTERVAL DAYOFMONTH(m.create_date) - 1 DAY),
                DATE '9999-12-01') AS month,
       m.sign, r.side, r.side * d.quantity AS q, r.side * d.amount AS a,
       IF(m.sign = 20 AND d.quantity < 0, -1, r.side) AS dir,
       IF(r.side = 1, d.in_reason, d.out_reason) AS reason, d.memo AS detail_memo
  FROM tb_in_out_detail d
  JOIN tb_in_out_main m ON m.id = d.main_id
  JOIN tb_stock_rule r ON r.sign = m.sign;

DELIMITER $$

-- "000" followed by the number's digits in three-digit groups: 1 -> 000001,
-- 1002 -> 000001002. NULL for 0, which selects every class.
DROP FUNCTION IF EXISTS fn_class_prefix$$
CREATE FUNCTION fn_class_prefix(p_class BIGINT) RETURNS VARCHAR(40)
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v_digits VARCHAR(40);
  IF p_class IS NULL OR p_class <= 0 THEN
    RETURN NULL;
  END IF;
  SET v_digits = CAST(p_class AS CHAR);
  RETURN CONCAT('000', LPAD(v_digits, CEIL(CHAR_LENGTH(v_digits) / 3) * 3, '0'));
END$$

-- Condition text restricting a goods-id column to one goods and/or one class
-- with its descendants. Only numbers and digits reach the text.
DROP FUNCTION IF EXISTS fn_goods_filter$$
CREATE FUNCTION fn_goods_filter(p_column VARCHAR(40), p_class BIGINT, p_goods INT) RETURNS TEXT
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v_text TEXT DEFAULT '';
  DECLARE v_prefix VARCHAR(40) DEFAULT fn_class_prefix(p_class);
  IF p_goods IS NOT NULL AND p_goods <> 0 THEN
    SET v_text = CONCAT(' AND ', p_column, ' = ', p_goods);
  END IF;
  IF v_prefix IS NOT NULL THEN
    SET v_text = CONCAT(v_text, ' AND ', p_column, ' IN (SELECT g.id FROM tb_goods g',
                        ' JOIN tb_goods_class gc ON gc.id = g.class_id',
                        ' WHERE gc.class_no LIKE ''', v_prefix, '%'')');
  END IF;
  RETURN v_text;
END$$

-- Replaced by the start balances (tb_stock_start).
DROP FUNCTION IF EXISTS fn_stock_opening$$

-- Condition text restricting a store column to one store (0: every store).
DROP FUNCTION IF EXISTS fn_store_filter$$
CREATE FUNCTION fn_store_filter(p_column VARCHAR(40), p_store INT) RETURNS TEXT
  DETERMINISTIC NO SQL
BEGIN
  RETURN IF(p_store IS NOT NULL AND p_store <> 0, CONCAT(' AND ', p_column, ' = ', p_store), '');
END$$

-- A date and time as a quoted literal of a generated statement.
DROP FUNCTION IF EXISTS fn_quote_time$$
CREATE FUNCTION fn_quote_time(p_time DATETIME) RETURNS VARCHAR(30)
  DETERMINISTIC NO SQL
BEGIN
  RETURN CONCAT('''', DATE_FORMAT(p_time, '%Y-%m-%d %H:%i:%s'), '''');
END$$

-- Derived table of the stock moves of bills dated from p_from (inclusive) to
-- p_to (exclusive); NULL leaves that end open. Columns of v_stock_moves.
DROP FUNCTION IF EXISTS fn_stock_moves$$
CREATE FUNCTION fn_stock_moves(p_from DATETIME, p_to DATETIME, p_store INT, p_class BIGINT, p_goods INT)
  RETURNS TEXT DETERMINISTIC NO SQL
BEGIN
  RETURN CONCAT(
    '(SELECT line_id, goods_id, store_id, main_id, create_date, sign, side, q, a, dir, reason, detail_memo',
    ' FROM v_stock_moves WHERE 1 = 1',
    IF(p_from IS NULL, '', CONCAT(' AND create_date >= ', fn_quote_time(p_from))),
    IF(p_to IS NULL, '', CONCAT(' AND create_date < ', fn_quote_time(p_to))),
    fn_store_filter('store_id', p_store), fn_goods_filter('goods_id', p_class, p_goods), ')');
END$$

-- Runs one generated statement.
DROP PROCEDURE IF EXISTS sp_exec_text$$
CREATE PROCEDURE sp_exec_text(IN p_sql TEXT)
BEGIN
  SET @ck_sql = p_sql;
  PREPARE ck_stmt FROM @ck_sql;
  EXECUTE ck_stmt;
  DEALLOCATE PREPARE ck_stmt;
  SET @ck_sql = NULL;
END$$

-- Runs one generated statement with room to group: grouping a whole history
-- needs internal temporary tables larger than the server's default in-memory
-- limit; spilling
-- them to disk would triple the time, so the limit is raised for this
-- statement only and restored afterwards, also when the statement fails.
DROP PROCEDURE IF EXISTS sp_run_text$$
CREATE PROCEDURE sp_run_text(IN p_sql TEXT)
BEGIN
  DECLARE v_tmp_size BIGINT UNSIGNED DEFAULT @@SESSION.tmp_table_size;
  DECLARE v_heap_size BIGINT UNSIGNED DEFAULT @@SESSION.max_heap_table_size;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET SESSION tmp_table_size = v_tmp_size, SESSION max_heap_table_size = v_heap_size;
    RESIGNAL;
  END;
  SET SESSION tmp_table_size = GREATEST(v_tmp_size, 268435456),
      SESSION max_heap_table_size = GREATEST(v_heap_size, 268435456);
  CALL sp_exec_text(p_sql);
  SET SESSION tmp_table_size = v_tmp_size, SESSION max_heap_table_size = v_heap_size;
END$$

-- A period needs both ends: a missing date would silently select nothing.
DROP PROCEDURE IF EXISTS sp_check_period$$
CREATE PROCEDURE sp_check_period(IN p_start DATE, IN p_end DATE)
BEGIN
  IF p_start IS NULL OR p_end IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '起始日期和截止日期不能为空!';
  END IF;
END$$

-- Stock on hand per goods and warehouse into temp_store_goods: every goods and
-- store with an opening row or a bill line, in goods and store order.
DROP PROCEDURE IF EXISTS sp_store_goods$$
CREATE PROCEDURE sp_store_goods(IN p_store INT, IN p_class BIGINT, IN p_goods INT)
BEGIN
  CALL sp_reset_temp_store_goods();
  IF COALESCE(p_goods, 0) <> 0 AND fn_class_prefix(p_class) IS NULL THEN
    -- The stock check of a bill line, called once per line: a fixed statement
    -- on the balance's key, without preparing one.
    INSERT INTO temp_store_goods (goods_id, store_id, quantity, amount)
    SELECT goods_id, NULLIF(store_id, 0), quantity, amount FROM tb_stock_balance
     WHERE goods_id = p_goods AND entries > 0 AND (COALESCE(p_store, 0) = 0 OR store_id = p_store)
     ORDER BY goods_id, store_id;
  ELSE
    CALL sp_run_text(CONCAT(
      'INSERT INTO temp_store_goods (goods_id, store_id, quantity, amount)',
      ' SELECT NULLIF(goods_id, 0), NULLIF(store_id, 0), quantity, amount FROM tb_stock_balance',
      ' WHERE entries > 0', fn_store_filter('store_id', p_store), fn_goods_filter('goods_id', p_class, p_goods),
      ' ORDER BY goods_id, store_id'));
  END IF;
END$$

-- First day of the month of a date.
DROP FUNCTION IF EXISTS fn_month_start$$
CREATE FUNCTION fn_month_start(p_day DATE) RETURNS DATE
  DETERMINISTIC NO SQL
BEGIN
  RETURN DATE_SUB(p_day, INTERVAL DAYOFMONTH(p_day) - 1 DAY);
END$$

-- Quarterly stock cards ------------------------------------------------------
-- tb_stock_start holds, for each quarter start listed in tb_stock_checkpoint,
-- the stock of every goods and warehouse that holds any then (opening stock
-- and every bill line dated before it); a goods and warehouse without a row
-- holds nothing. The stock at the start of any month is its quarter's card
-- plus the monthly movements since (tb_stock_month), so a card costs one row
-- per goods and warehouse a quarter and a back-dated line changes only the
-- cards after it. The triggers keep the listed cards exact. A rebuild lists
-- every quarter from the first of the history to the current one; another
-- quarter is computed when a report first needs it.

-- First day of the calendar quarter of a date.
DROP FUNCTION IF EXISTS fn_quarter_start$$
CREATE FUNCTION fn_quarter_start(p_day DATE) RETURNS DATE
  DETERMINISTIC NO SQL
BEGIN
  RETURN DATE_ADD(MAKEDATE(YEAR(p_day), 1), INTERVAL (QUARTER(p_day) - 1) * 3 MONTH);
END$$

-- Replaced by sp_stock_checkpoint_ensure.
DROP PROCEDURE IF EXISTS sp_stock_start_ensure$$

-- Computes the card of quarter start p_quarter unless it is listed: from the
-- nearest earlier card plus the months in between, else from the nearest
-- later card less the months in between, else from the current balances less
-- every month from then on (lines of undated bills among them). The card and
-- its entry in tb_stock_checkpoint are written in one transaction (the
-- caller's, or one of its own), the card's rows first: their reads lock what
-- they read, so a bill saved meanwhile either is wholly in them or waits and
-- then finds the quarter listed, and its triggers bring the card up to date.
DROP PROCEDURE IF EXISTS sp_stock_checkpoint_ensure$$
CREATE PROCEDURE sp_stock_checkpoint_ensure(IN p_quarter DATE)
BEGIN
  DECLARE v_before DATE;
  DECLARE v_after DATE;
  DECLARE v_own BOOLEAN DEFAULT @@in_transaction = 0;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF v_own THEN
      ROLLBACK;
    END IF;
    RESIGNAL;
  END;
  IF NOT EXISTS (SELECT 1 FROM tb_stock_checkpoint WHERE month = p_quarter) THEN
    IF v_own THEN
      START TRANSACTION;
    END IF;
    SELECT MAX(month) INTO v_before FROM tb_stock_checkpoint WHERE month < p_quarter;
    SELECT MIN(month) INTO v_after FROM tb_stock_checkpoint WHERE month > p_quarter;
    -- A second caller computing the same quarter at the same time finds its rows there.
    INSERT IGNORE INTO tb_stock_start (month, goods_id, store_id, quantity, amount)
    SELECT p_quarter, goods_id, store_id, SUM(q), SUM(a)
      FROM (SELECT goods_id, store_id, quantity AS q, amount AS a FROM tb_stock_start
             WHERE v_before IS NOT NULL AND month = v_before
            UNION ALL
            SELECT goods_id, store_id, in_quantity - out_quantity, in_amount - out_amount FROM tb_stock_month
             WHERE v_before IS NOT NULL AND month >= v_before AND month < p_quarter
            UNION ALL
            SELECT goods_id, store_id, quantity, amount FROM tb_stock_start
             WHERE v_before IS NULL AND v_after IS NOT NULL AND month = v_after
            UNION ALL
            SELECT goods_id, store_id, quantity, amount FROM tb_stock_balance
             WHERE v_before IS NULL AND v_after IS NULL
            UNION ALL
            SELECT goods_id, store_id, out_quantity - in_quantity, out_amount - in_amount FROM tb_stock_month
             WHERE v_before IS NULL AND month >= p_quarter AND (v_after IS NULL OR month < v_after)) t
     GROUP BY goods_id, store_id
    HAVING SUM(q) <> 0 OR SUM(a) <> 0;
    INSERT IGNORE INTO tb_stock_checkpoint (month) VALUES (p_quarter);
    IF v_own THEN
      COMMIT;
    END IF;
  END IF;
END$$

-- The select list of a row of the gathering table of sp_stock_period from
-- expressions: goods, store, start quantity and amount, in quantity and
-- amount, out quantity and amount, number of movements. Its key is the goods
-- and store in one number, so that the key's order is theirs.
DROP FUNCTION IF EXISTS fn_period_row$$
CREATE FUNCTION fn_period_row(p_goods TEXT, p_store TEXT, p_sq TEXT, p_sa TEXT, p_iq TEXT, p_ia TEXT,
                              p_oq TEXT, p_oa TEXT, p_moves TEXT) RETURNS TEXT
  DETERMINISTIC NO SQL
BEGIN
  RETURN CONCAT(
    ' SELECT COALESCE(', p_goods, ', 0) * 4294967296 + COALESCE(', p_store, ', 0), NULLIF(', p_goods, ', 0), NULLIF(',
    p_store, ', 0), ', p_sq, ', ', p_sa, ', ', p_iq, ', ', p_ia, ', ', p_oq, ', ', p_oa, ', ',
    p_sq, ' + ', p_iq, ' - ', p_oq, ', ', p_sa, ' + ', p_ia, ' - ', p_oa, ', ', p_moves);
END$$

-- Rows (fn_period_row) of the bill lines dated from p_from (inclusive) to
-- p_to (exclusive), as start balance (p_as_start) or as movements of the
-- period.
DROP FUNCTION IF EXISTS fn_summary_lines$$
CREATE FUNCTION fn_summary_lines(p_from DATE, p_to DATE, p_as_start BOOLEAN, p_filter TEXT) RETURNS TEXT
  DETERMINISTIC NO SQL
BEGIN
  RETURN CONCAT(
    IF(p_as_start, fn_period_row('goods_id', 'store_id', 'COALESCE(q, 0)', 'COALESCE(a, 0)', '0', '0', '0', '0', '0'),
       fn_period_row('goods_id', 'store_id', '0', '0', 'IF(dir = 1, COALESCE(q, 0), 0)',
                     'IF(dir = 1, COALESCE(a, 0), 0)', 'IF(dir = -1, -COALESCE(q, 0), 0)',
                     'IF(dir = -1, -COALESCE(a, 0), 0)', '1')),
    ' FROM v_stock_moves WHERE create_date >= ', fn_quote_time(p_from),
    ' AND create_date < ', fn_quote_time(p_to), p_filter);
END$$

-- Adds rows (fn_period_row) selected by p_rows to the gathering table
-- p_table of sp_stock_period, summing into the row of their goods and store.
-- The sums name the table (#): the rows' sources have columns of the same names.
DROP PROCEDURE IF EXISTS sp_stock_moves_add$$
CREATE PROCEDURE sp_stock_moves_add(IN p_table VARCHAR(64), IN p_rows TEXT)
BEGIN
  CALL sp_run_text(CONCAT(
    'INSERT INTO ', p_table, ' (id, goods_id, store_id, start_quantity, start_amount, in_quantity, in_amount,',
    ' out_quantity, out_amount, end_quantity, end_amount, moves) ', p_rows, ' ON DUPLICATE KEY UPDATE ',
    REPLACE(CONCAT(
      '#.start_quantity = #.start_quantity + VALUES(start_quantity), #.start_amount = #.start_amount + VALUES(start_amount),',
      ' #.in_quantity = #.in_quantity + VALUES(in_quantity), #.in_amount = #.in_amount + VALUES(in_amount),',
      ' #.out_quantity = #.out_quantity + VALUES(out_quantity), #.out_amount = #.out_amount + VALUES(out_amount),',
      ' #.end_quantity = #.end_quantity + VALUES(end_quantity), #.end_amount = #.end_amount + VALUES(end_amount),',
      ' #.moves = #.moves + VALUES(moves)'), '#', p_table)));
END$$

-- Start balance and movements of [p_start, p_end) per goods and warehouse
-- into p_table, a new temporary table in memory of this connection with the
-- summary's columns: id (the goods and store in one number, ordered as they
-- are: the key), goods_id, store_id, start_, in_, out_ and end_quantity and
-- _amount, sign (empty) and moves (the number of movements). Rows with
-- neither (no movement and a start of 0) may be among them. The summary
-- reads this table as its result, so nothing is copied after the gathering.
-- With p_moved_only, the start balance is gathered only for the goods and
-- stores that moved in the period (rows with moves > 0): the detail lists no
-- others, and a month's movers are a quarter of the card's rows.
-- The period's whole months come from the monthly movements, its partial
-- months from the bill lines (found through the headers' dates). The start
-- balance comes from the nearer stock card: the card of the start's quarter
-- (computed first when missing) plus the monthly movements from then to the
-- start's month, or, for the third month of a quarter, the next quarter's
-- card (when listed) less the monthly movements of the start's month, one
-- month instead of two; then the lines of the start's month before the
-- start. Each part is added in a statement of its own: grouping them all in
-- one statement costs twice as much. An end before the start leaves an empty
-- period whose balance is the one at its end.
DROP PROCEDURE IF EXISTS sp_stock_period$$
CREATE PROCEDURE sp_stock_period(IN p_start DATE, IN p_end DATE, IN p_store INT, IN p_class BIGINT, IN p_goods INT,
                                 IN p_table VARCHAR(64), IN p_moved_only BOOLEAN)
BEGIN
  DECLARE v_cut DATE DEFAULT LEAST(p_start, p_end);
  DECLARE v_cut_month DATE DEFAULT fn_month_start(LEAST(p_start, p_end));
  DECLARE v_quarter DATE DEFAULT fn_quarter_start(LEAST(p_start, p_end));
  DECLARE v_next DATE DEFAULT DATE_ADD(fn_quarter_start(LEAST(p_start, p_end)), INTERVAL 3 MONTH);
  DECLARE v_back BOOLEAN;
  DECLARE v_whole_from DATE;
  DECLARE v_whole_to DATE;
  DECLARE v_filter TEXT;
  DECLARE v_start_filter TEXT;
  SET v_back = TIMESTAMPDIFF(MONTH, v_cut_month, v_next) < TIMESTAMPDIFF(MONTH, v_quarter, v_cut_month)
               AND EXISTS (SELECT 1 FROM tb_stock_checkpoint WHERE month = v_next);
  IF NOT v_back THEN
    CALL sp_stock_checkpoint_ensure(v_quarter);
  END IF;
  SET v_filter = CONCAT(fn_store_filter('store_id', p_store), fn_goods_filter('goods_id', p_class, p_goods));

  -- Whole months of the period: [v_whole_from, v_whole_to), empty when it has none.
  SET v_whole_from = fn_month_start(p_start);
  IF v_whole_from < p_start THEN
    SET v_whole_from = DATE_ADD(v_whole_from, INTERVAL 1 MONTH);
  END IF;
  SET v_whole_to = fn_month_start(p_end);
  IF v_whole_from >= v_whole_to THEN
    SET v_whole_from = v_cut_month, v_whole_to = v_cut_month;
  END IF;

  -- Keyed in a tree, so that the rows are read a page at a time in key order.
  CALL sp_new_memory_temp(p_table,
    'id bigint NOT NULL, goods_id int DEFAULT NULL, store_id int DEFAULT NULL,
     start_quantity decimal(30,10) NOT NULL, start_amount decimal(30,10) NOT NULL,
     in_quantity decimal(30,10) NOT NULL, in_amount decimal(30,10) NOT NULL,
     out_quantity decimal(30,10) NOT NULL, out_amount decimal(30,10) NOT NULL,
     end_quantity decimal(30,10) NOT NULL, end_amount decimal(30,10) NOT NULL,
     sign int DEFAULT NULL, moves int NOT NULL, PRIMARY KEY USING BTREE (id)');
  IF v_whole_from < v_whole_to THEN
    CALL sp_stock_moves_add(p_table, CONCAT(
      fn_period_row('goods_id', 'store_id', '0', '0', 'in_quantity', 'in_amount', 'out_quantity', 'out_amount',
                    'moves'),
      ' FROM tb_stock_month WHERE month >= ', fn_quote_time(v_whole_from),
      ' AND month < ', fn_quote_time(v_whole_to), v_filter));
  END IF;
  IF p_end > p_start THEN
    IF v_whole_from = v_whole_to THEN
      CALL sp_stock_moves_add(p_table, fn_summary_lines(p_start, p_end, FALSE, v_filter));
    ELSE
      IF p_start < v_whole_from THEN
        CALL sp_stock_moves_add(p_table, fn_summary_lines(p_start, v_whole_from, FALSE, v_filter));
      END IF;
      IF v_whole_to < p_end THEN
        CALL sp_stock_moves_add(p_table, fn_summary_lines(v_whole_to, p_end, FALSE, v_filter));
      END IF;
    END IF;
  END IF;

  SET v_start_filter = v_filter;
  IF p_moved_only THEN
    DROP TEMPORARY TABLE IF EXISTS temp_period_moved;
    CALL sp_run_text(CONCAT('CREATE TEMPORARY TABLE temp_period_moved (PRIMARY KEY (id)) ENGINE=MEMORY',
                            ' SELECT id FROM ', p_table, ' WHERE moves > 0'));
    SET v_start_filter = CONCAT(v_filter, ' AND COALESCE(goods_id, 0) * 4294967296 + COALESCE(store_id, 0)',
                                ' IN (SELECT id FROM temp_period_moved)');
  END IF;
  CALL sp_stock_moves_add(p_table, CONCAT(
    fn_period_row('goods_id', 'store_id', 'quantity', 'amount', '0', '0', '0', '0', '0'),
    ' FROM tb_stock_start WHERE month = ', fn_quote_time(IF(v_back, v_next, v_quarter)), v_start_filter));
  IF v_back THEN
    CALL sp_stock_moves_add(p_table, CONCAT(
      fn_period_row('goods_id', 'store_id', 'out_quantity - in_quantity', 'out_amount - in_amount',
                    '0', '0', '0', '0', '0'),
      ' FROM tb_stock_month WHERE month >= ', fn_quote_time(v_cut_month),
      ' AND month < ', fn_quote_time(v_next), v_start_filter));
  ELSEIF v_quarter < v_cut_month THEN
    CALL sp_stock_moves_add(p_table, CONCAT(
      fn_period_row('goods_id', 'store_id', 'in_quantity - out_quantity', 'in_amount - out_amount',
                    '0', '0', '0', '0', '0'),
      ' FROM tb_stock_month WHERE month >= ', fn_quote_time(v_quarter),
      ' AND month < ', fn_quote_time(v_cut_month), v_start_filter));
  END IF;
  IF v_cut > v_cut_month THEN
    CALL sp_stock_moves_add(p_table, fn_summary_lines(v_cut_month, v_cut, TRUE, v_start_filter));
  END IF;
  DROP TEMPORARY TABLE IF EXISTS temp_period_moved;
END$$

-- Movement summary for [p_start, p_end) per goods and warehouse into
-- temp_store_hz2, listing those with a start balance or a movement in the
-- period (sp_stock_period gathers straight into it), in goods and store
-- order of its key id.
DROP PROCEDURE IF EXISTS sp_store_hz$$
CREATE PROCEDURE sp_store_hz(IN p_start DATE, IN p_end DATE, IN p_store INT, IN p_class BIGINT, IN p_goods INT)
BEGIN
  CALL sp_check_period(p_start, p_end);
  CALL sp_stock_period(p_start, p_end, p_store, p_class, p_goods, 'temp_store_hz2', FALSE);
  DELETE FROM temp_store_hz2 WHERE moves = 0 AND start_quantity = 0 AND start_amount = 0;
END$$

-- Every routine starts its result table afresh: a new, empty table is
-- cheaper than deleting a large earlier result, whose pages a later small
-- query would still have to scan. The client creates temp_store_goods and
-- temp_store_hz2 at start-up; they are rebuilt in memory (numbers only, so
-- rows stay small), which halves the time to write a result of every goods
-- and store: temp_store_goods with the same columns, temp_store_hz2 by
-- sp_stock_period with those columns among its own. A memory table's size limit is fixed when
-- it is created: 1 GB, far above any stock list.
-- Replaces a temporary table of the calling connection by a new, empty one in
-- memory with the given columns; its size limit is fixed at creation.
DROP PROCEDURE IF EXISTS sp_new_memory_temp$$
CREATE PROCEDURE sp_new_memory_temp(IN p_table VARCHAR(64), IN p_columns TEXT)
BEGIN
  DECLARE v_heap_size BIGINT UNSIGNED DEFAULT @@SESSION.max_heap_table_size;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET SESSION max_heap_table_size = v_heap_size;
    RESIGNAL;
  END;
  CALL sp_exec_text(CONCAT('DROP TEMPORARY TABLE IF EXISTS ', p_table));
  SET SESSION max_heap_table_size = GREATEST(v_heap_size, 1073741824);
  CALL sp_exec_text(CONCAT('CREATE TEMPORARY TABLE ', p_table, ' (', p_columns,
                         ') ENGINE=MEMORY DEFAULT CHARSET=utf8mb4'));
  SET SESSION max_heap_table_size = v_heap_size;
END$$

DROP PROCEDURE IF EXISTS sp_reset_temp_store_goods$$
CREATE PROCEDURE sp_reset_temp_store_goods()
BEGIN
  -- The stock warning list looks the rows up by goods.
  CALL sp_new_memory_temp('temp_store_goods',
    'id int NOT NULL AUTO_INCREMENT, goods_id int DEFAULT NULL, store_id int DEFAULT NULL,
     quantity decimal(20,10) DEFAULT NULL, amount decimal(20,10) DEFAULT NULL,
     PRIMARY KEY (id), KEY ix_temp_store_goods_goods (goods_id)');
END$$

-- Replaced by the gathering of sp_stock_period.
DROP PROCEDURE IF EXISTS sp_reset_temp_store_hz2$$

-- Result tables shared by name with every client: each call fills a
-- temporary table of the same name, private to the calling connection, which
-- hides the shared table from that connection only.
-- The movement detail's rows hold only numbers (ids, the date, the figures):
-- the names are joined when the client reads a page, so a month of tens of
-- thousands of rows is written in memory, a few dozen bytes each.
DROP PROCEDURE IF EXISTS sp_reset_store_mx$$
CREATE PROCEDURE sp_reset_store_mx()
BEGIN
  CALL sp_new_memory_temp('tb_store_mx',
    'id int NOT NULL AUTO_INCREMENT, goods_id int DEFAULT NULL, store_id int DEFAULT NULL,
     line_id int DEFAULT NULL, side int DEFAULT NULL, create_date datetime DEFAULT NULL,
     in_quantity decimal(20,10) DEFAULT NULL, in_amount decimal(20,10) DEFAULT NULL,
     out_quantity decimal(20,10) DEFAULT NULL, out_amount decimal(20,10) DEFAULT NULL,
     change_quantity decimal(30,10) DEFAULT NULL, change_amount decimal(30,10) DEFAULT NULL,
     PRIMARY KEY USING BTREE (id)');
END$$

DROP PROCEDURE IF EXISTS sp_reset_borrow_goods$$
CREATE PROCEDURE sp_reset_borrow_goods()
BEGIN
  DROP TEMPORARY TABLE IF EXISTS tb_borrow_goods;
  CREATE TEMPORARY TABLE tb_borrow_goods (
    id int NOT NULL AUTO_INCREMENT, goods_id int DEFAULT NULL, store_id int DEFAULT NULL,
    quantity decimal(20,10) DEFAULT NULL, amount decimal(20,10) DEFAULT NULL,
    PRIMARY KEY (id)) DEFAULT CHARSET=utf8mb4;
END$$

-- Movement detail for [p_start, p_end) into tb_store_mx: per goods and
-- warehouse with a movement in the period an opening row (no line_id, the
-- date p_start) whose change is the balance at p_start, then one row per
-- movement in date order (then line and side) with its signed change, in
-- the order of id. The balance after a row is the sum of the changes of its
-- goods and warehouse up to it: the client adds them up as the rows arrive
-- (docs/reports.md, "Running balances"), which costs the server a window
-- over every row otherwise. With p_idle, goods and warehouses that hold
-- stock but did not move in the period get their opening row too. The
-- balances are those of sp_stock_period. The bill's and line's names and
-- texts are joined by the statement that reads the rows.
DROP PROCEDURE IF EXISTS sp_store_mx$$
CREATE PROCEDURE sp_store_mx(IN p_start DATE, IN p_end DATE, IN p_store INT, IN p_class BIGINT, IN p_goods INT,
                             IN p_idle BOOLEAN)
BEGIN
  CALL sp_check_period(p_start, p_end);
  CALL sp_reset_store_mx();
  CALL sp_stock_period(p_start, p_end, p_store, p_class, p_goods, 'temp_stock_moves', NOT COALESCE(p_idle, FALSE));
  CALL sp_run_text(CONCAT(
    'INSERT INTO tb_store_mx (goods_id, store_id, line_id, side, create_date,',
    '   in_quantity, in_amount, out_quantity, out_amount, change_quantity, change_amount)',
    ' SELECT goods_id, store_id, line_id, side, create_date, iq, ia, oq, oa, q, a FROM (',
    '   SELECT goods_id, store_id, 0 AS part, NULL AS line_id, 0 AS side,',
    '     CAST(', fn_quote_time(p_start), ' AS DATETIME) AS create_date,',
    '     0 AS iq, 0 AS ia, 0 AS oq, 0 AS oa, start_quantity AS q, start_amount AS a',
    '   FROM temp_stock_moves WHERE moves > 0',
    IF(COALESCE(p_idle, FALSE), ' OR start_quantity <> 0 OR start_amount <> 0', ''),
    '   UNION ALL',
    '   SELECT goods_id, store_id, 1, line_id, side, create_date,',
    '     IF(dir = 1, q, 0), IF(dir = 1, a, 0), IF(dir = -1, -q, 0), IF(dir = -1, -a, 0), q, a',
    '   FROM ', fn_stock_moves(p_start, p_end, p_store, p_class, p_goods), ' v',
    ' ) x',
    ' ORDER BY goods_id, store_id, part, create_date, line_id, side'));
  DROP TEMPORARY TABLE temp_stock_moves;
END$$

-- The direction of open borrowing a bill kind moves (tb_borrow_balance):
-- 1 for goods borrowed from partners, opened by "借货入库" (4) and settled by
-- "借入还出" (14); -1 for goods lent to them, opened by "借货出库" (15) and
-- settled by "借出还入" (5); 0 for every other kind. The quantity a line side
-- moves times the direction is what it adds to open borrowing.
DROP FUNCTION IF EXISTS fn_borrow_direction$$
CREATE FUNCTION fn_borrow_direction(p_sign INT) RETURNS INT
  DETERMINISTIC NO SQL
BEGIN
  RETURN CASE WHEN p_sign IN (4, 14) THEN 1 WHEN p_sign IN (5, 15) THEN -1 ELSE 0 END;
END$$

-- Open borrowing of one direction per goods and warehouse into
-- tb_borrow_goods, in goods and warehouse order, from what the posting keeps
-- in tb_borrow_balance: a pair appears once a line of the direction's kinds
-- named it, also when what was borrowed has all come back (quantity 0), and
-- goes when its last line goes. The time follows the pairs, not the lines.
DROP PROCEDURE IF EXISTS sp_fill_borrow$$
CREATE PROCEDURE sp_fill_borrow(IN p_direction INT, IN p_store INT, IN p_class BIGINT, IN p_goods INT)
BEGIN
  CALL sp_reset_borrow_goods();
  CALL sp_run_text(CONCAT(
    'INSERT INTO tb_borrow_goods (goods_id, store_id, quantity, amount)',
    ' SELECT NULLIF(goods_id, 0), NULLIF(store_id, 0), quantity, amount',
    ' FROM tb_borrow_balance WHERE direction = ', p_direction, ' AND entries > 0',
    fn_store_filter('store_id', p_store), fn_goods_filter('goods_id', p_class, p_goods),
    ' ORDER BY direction, goods_id, store_id'));
END$$

-- Goods still borrowed from partners: "借货入库" (4) less "借入还出" (14).
DROP PROCEDURE IF EXISTS sp_get_borrow_in$$
CREATE PROCEDURE sp_get_borrow_in(IN p_store INT, IN p_class BIGINT, IN p_goods INT)
BEGIN
  CALL sp_fill_borrow(1, p_store, p_class, p_goods);
END$$

-- Goods still lent to partners: "借货出库" (15) less "借出还入" (5).
DROP PROCEDURE IF EXISTS sp_get_borrow_out$$
CREATE PROCEDURE sp_get_borrow_out(IN p_store INT, IN p_class BIGINT, IN p_goods INT)
BEGIN
  CALL sp_fill_borrow(-1, p_store, p_class, p_goods);
END$$

-- Adds one line side of a borrowing kind to open borrowing: p_q and p_a are
-- its quantity and amount already times p_factor (1 or -1, adding or taking
-- the side away). Called by sp_stock_post_line for those kinds only.
DROP PROCEDURE IF EXISTS sp_borrow_post_side$$
CREATE PROCEDURE sp_borrow_post_side(IN p_direction INT, IN p_goods INT, IN p_store INT, IN p_factor INT,
                                     IN p_q DECIMAL(30,10), IN p_a DECIMAL(30,10))
  MODIFIES SQL DATA
BEGIN
  INSERT INTO tb_borrow_balance (direction, goods_id, store_id, entries, quantity, amount)
  VALUES (p_direction, p_goods, p_store, p_factor, p_direction * p_q, p_direction * p_a)
  ON DUPLICATE KEY UPDATE entries = entries + p_factor, quantity = quantity + p_direction * p_q,
                          amount = amount + p_direction * p_a;
END$$

-- Adds the lines of header p_main from id p_first on (saved together by
-- sp_post_bill_lines) to open borrowing, when the header is of a borrowing
-- kind: for every other kind this is one look at the header by its key.
DROP PROCEDURE IF EXISTS sp_borrow_post_lines$$
CREATE PROCEDURE sp_borrow_post_lines(IN p_main INT, IN p_first INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE v_direction INT DEFAULT 0;
  SELECT fn_borrow_direction(sign) INTO v_direction FROM tb_in_out_main WHERE id = p_main;
  IF v_direction <> 0 THEN
    INSERT INTO tb_borrow_balance (direction, goods_id, store_id, entries, quantity, amount)
    SELECT * FROM (
      SELECT v_direction AS d, COALESCE(goods_id, 0) AS g, COALESCE(store_id, 0) AS s, COUNT(*) AS n,
             v_direction * SUM(COALESCE(q, 0)) AS dq, v_direction * SUM(COALESCE(a, 0)) AS da
        FROM v_stock_moves WHERE main_id = p_main AND line_id >= p_first
       GROUP BY g, s) t
    ON DUPLICATE KEY UPDATE entries = entries + t.n, quantity = quantity + t.dq, amount = amount + t.da;
  END IF;
END$$

-- Recomputes open borrowing from the lines of the borrowing kinds (found
-- through their headers' kind); part of sp_rebuild_balances. Each kind's
-- direction is asked of fn_borrow_direction once, not once for every line.
DROP PROCEDURE IF EXISTS sp_rebuild_borrow$$
CREATE PROCEDURE sp_rebuild_borrow()
BEGIN
  DELETE FROM tb_borrow_balance;
  CALL sp_run_text(CONCAT(
    'INSERT INTO tb_borrow_balance (direction, goods_id, store_id, entries, quantity, amount)',
    ' SELECT k.direction, COALESCE(v.goods_id, 0) AS g, COALESCE(v.store_id, 0) AS s, COUNT(*),',
    '   SUM(k.direction * COALESCE(v.q, 0)), SUM(k.direction * COALESCE(v.a, 0))',
    ' FROM (SELECT sign, fn_borrow_direction(sign) AS direction FROM tb_stock_rule',
    '        WHERE fn_borrow_direction(sign) <> 0 GROUP BY sign) k',
    ' JOIN v_stock_moves v ON v.sign = k.sign',
    ' GROUP BY k.direction, g, s'));
END$$

-- Stock of one goods in one warehouse (0: all warehouses; goods 0: all goods);
-- 0 when it never moved. Fixed statements on the balance's key: the price
-- lookup of a bill line calls it once per line.
DROP PROCEDURE IF EXISTS sp_get_goods_store$$
CREATE PROCEDURE sp_get_goods_store(IN storeId INT, IN goodsId INT,
                                    OUT totalQuantity DECIMAL(30,10), OUT totalAmount DECIMAL(30,10))
BEGIN
  IF goodsId = 0 THEN
    SELECT COALESCE(SUM(quantity), 0), COALESCE(SUM(amount), 0) INTO totalQuantity, totalAmount
      FROM tb_stock_balance WHERE COALESCE(storeId, 0) = 0 OR store_id = storeId;
  ELSE
    SELECT COALESCE(SUM(quantity), 0), COALESCE(SUM(amount), 0) INTO totalQuantity, totalAmount
      FROM tb_stock_balance WHERE goods_id = goodsId AND (COALESCE(storeId, 0) = 0 OR store_id = storeId);
  END IF;
END$$

-- Derived balances -------------------------------------------------------------
-- tb_stock_balance (stock per goods and store), tb_stock_month (movements per
-- month, goods and store) and the quarterly cards tb_stock_start are kept by
-- the triggers below inside the statement, and so the transaction, that
-- changes a bill or opening stock. A change is posted as the removal of the
-- old row's effect (before the change, while the tables still hold it) and
-- the addition of the new one's (after it), both read through v_stock_moves,
-- so the rules stay in one place. Missing quantities and amounts count as 0;
-- a missing goods or store as 0. A line belongs to the header whose id it
-- carries in main_id.

-- Replaced by sp_stock_post_line and sp_stock_post_bill.
DROP PROCEDURE IF EXISTS sp_stock_post$$
DROP PROCEDURE IF EXISTS sp_stock_post_start_line$$
DROP PROCEDURE IF EXISTS sp_stock_post_start_opening$$

-- Adds p_factor (1 or -1) times the effect of one bill line: to the balances,
-- to its month's movements, to every listed card after its month and, for
-- the borrowing kinds only, to open borrowing. The
-- line's store sides are read once from the view, by the line's own key (a
-- condition on its header as well would let the server walk every line of
-- the header, each time, on a bill of thousands of lines); each side then
-- costs three writes on the tables' keys. Reading the cards' list locks it,
-- so a card being computed meanwhile either waits for this bill or is listed
-- before these rows are written.
DROP PROCEDURE IF EXISTS sp_stock_post_line$$
CREATE PROCEDURE sp_stock_post_line(IN p_line INT, IN p_factor INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE v_done BOOLEAN DEFAULT FALSE;
  DECLARE v_month DATE;
  DECLARE v_goods, v_store, v_dir, v_borrow INT;
  DECLARE v_q, v_a, v_iq, v_ia, v_oq, v_oa DECIMAL(30,10);
  DECLARE c_sides CURSOR FOR
    SELECT month, COALESCE(goods_id, 0), COALESCE(store_id, 0), dir, COALESCE(q, 0), COALESCE(a, 0),
           fn_borrow_direction(sign)
      FROM v_stock_moves WHERE line_id = p_line;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = TRUE;
  OPEN c_sides;
  post: LOOP
    FETCH c_sides INTO v_month, v_goods, v_store, v_dir, v_q, v_a, v_borrow;
    IF v_done THEN
      LEAVE post;
    END IF;
    SET v_q = p_factor * v_q, v_a = p_factor * v_a,
        v_iq = IF(v_dir = 1, v_q, 0), v_ia = IF(v_dir = 1, v_a, 0),
        v_oq = IF(v_dir = -1, -v_q, 0), v_oa = IF(v_dir = -1, -v_a, 0);
    INSERT INTO tb_stock_balance (goods_id, store_id, entries, quantity, amount)
    VALUES (v_goods, v_store, p_factor, v_q, v_a)
    ON DUPLICATE KEY UPDATE entries = entries + p_factor, quantity = quantity + v_q, amount = amount + v_a;
    INSERT INTO tb_stock_month (month, goods_id, store_id, moves, in_quantity, in_amount, out_quantity, out_amount)
    VALUES (v_month, v_goods, v_store, p_factor, v_iq, v_ia, v_oq, v_oa)
    ON DUPLICATE KEY UPDATE moves = moves + p_factor, in_quantity = in_quantity + v_iq, in_amount = in_amount + v_ia,
                            out_quantity = out_quantity + v_oq, out_amount = out_amount + v_oa;
    INSERT INTO tb_stock_start (month, goods_id, store_id, quantity, amount)
    SELECT month, v_goods, v_store, v_q, v_a FROM tb_stock_checkpoint WHERE month > v_month
    ON DUPLICATE KEY UPDATE quantity = quantity + v_q, amount = amount + v_a;
    IF v_borrow <> 0 THEN
      CALL sp_borrow_post_side(v_borrow, v_goods, v_store, p_factor, v_q, v_a);
    END IF;
  END LOOP;
  CLOSE c_sides;
END$$

-- Adds p_factor times the effect of every line of header p_main. Only a
-- header's own change or deletion, or its arrival after its lines, posts a
-- whole bill; the bill editor writes the header first and its lines after.
DROP PROCEDURE IF EXISTS sp_stock_post_bill$$
CREATE PROCEDURE sp_stock_post_bill(IN p_main INT, IN p_factor INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE v_done BOOLEAN DEFAULT FALSE;
  DECLARE v_line INT;
  DECLARE c_lines CURSOR FOR SELECT id FROM tb_in_out_detail WHERE main_id = p_main;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = TRUE;
  OPEN c_lines;
  post: LOOP
    FETCH c_lines INTO v_line;
    IF v_done THEN
      LEAVE post;
    END IF;
    CALL sp_stock_post_line(v_line, p_factor);
  END LOOP;
  CLOSE c_lines;
END$$

-- A bill's new lines, saved together (the bill editor's save): the client
-- writes them into its session table temp_bill_lines (sp_create_session_tables)
-- and hands them over here with their header's id. They are inserted into
-- tb_in_out_detail in the order written, with the line triggers' posting
-- standing aside for this insert alone (the clearing's token, below), and
-- then posted together: one statement each for the balances, the month's
-- movements and the cards after the bill's month, grouped per goods and
-- store, however many lines there are. The insert trigger still fills each
-- line's main_id from its guid, and every line must then belong to p_main.
-- p_first is the id of the first new line; the new lines are those of p_main
-- from it on, in the order written. The staging table is emptied. On any
-- failure nothing of this call stays (the work is undone to a savepoint, and
-- the staged lines are there again), so a caller that goes on and commits
-- still finds every line it saved posted.
DROP PROCEDURE IF EXISTS sp_post_bill_lines$$
CREATE PROCEDURE sp_post_bill_lines(IN p_main INT, OUT p_first INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE v_token CHAR(64) CHARSET ascii DEFAULT SHA2(RANDOM_BYTES(32), 256);
  DECLARE v_paused TEXT DEFAULT @ck_clearing_bills;
  DECLARE v_own BOOLEAN DEFAULT @@in_transaction = 0;
  DECLARE v_count, v_posted INT;
  DECLARE v_guid VARCHAR(50);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET @ck_clearing_bills = v_paused;
    -- A deadlock has already rolled the whole transaction back, savepoint and all.
    IF @@in_transaction = 1 THEN
      ROLLBACK TO SAVEPOINT ck_bill_lines;
      IF v_own THEN
        ROLLBACK;
      END IF;
    END IF;
    RESIGNAL;
  END;
  SET p_first = NULL;
  IF v_own THEN
    START TRANSACTION;
  END IF;
  SAVEPOINT ck_bill_lines;
  SELECT COUNT(*) INTO v_count FROM temp_bill_lines;
  IF v_count > 0 THEN
    -- What the insert trigger would give the lines of the header's guid,
    -- given once here instead of looked up per line. The bill editor's lines
    -- carry their header's id already, and the header is not looked up by
    -- guid (a locking read of that index's range until the commit).
    IF EXISTS (SELECT 1 FROM temp_bill_lines WHERE main_id IS NULL) THEN
      SELECT guid INTO v_guid FROM tb_in_out_main WHERE id = p_main;
      IF fn_header_of(v_guid) <=> p_main THEN
        UPDATE temp_bill_lines SET main_id = p_main WHERE main_id IS NULL AND guid = v_guid;
      END IF;
    END IF;
    INSERT INTO tb_bill_clearing (token) VALUES (v_token);
    SET @ck_clearing_bills = v_token;
    -- Every column but the id (a test checks that none is missed).
    INSERT INTO tb_in_out_detail (create_date, crater_id, is_stop, main_id, guid, goods_id, postion_id, quantity,
                                  price, amount, memo, in_reason, out_reason, page_quantity, page_amount,
                                  real_quantity, real_amount, sale_price, sale_amount, bill_set)
    SELECT create_date, crater_id, is_stop, main_id, guid, goods_id, postion_id, quantity,
           price, amount, memo, in_reason, out_reason, page_quantity, page_amount,
           real_quantity, real_amount, sale_price, sale_amount, bill_set
      FROM temp_bill_lines ORDER BY id;
    SET p_first = LAST_INSERT_ID(), @ck_clearing_bills = v_paused;
    DELETE FROM tb_bill_clearing WHERE token = v_token;
    SELECT COUNT(*) INTO v_posted FROM tb_in_out_detail WHERE main_id = p_main AND id >= p_first;
    IF v_posted <> v_count THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '单据明细与单据不符，单据没有保存!';
    END IF;
    INSERT INTO tb_stock_balance (goods_id, store_id, entries, quantity, amount)
    SELECT * FROM (
      SELECT COALESCE(goods_id, 0) AS g, COALESCE(store_id, 0) AS s, COUNT(*) AS n,
             SUM(COALESCE(q, 0)) AS dq, SUM(COALESCE(a, 0)) AS da
        FROM v_stock_moves WHERE main_id = p_main AND line_id >= p_first
       GROUP BY g, s) t
    ON DUPLICATE KEY UPDATE entries = entries + t.n, quantity = quantity + t.dq, amount = amount + t.da;
    INSERT INTO tb_stock_month (month, goods_id, store_id, moves, in_quantity, in_amount, out_quantity, out_amount)
    SELECT * FROM (
      SELECT month AS mo, COALESCE(goods_id, 0) AS g, COALESCE(store_id, 0) AS s, COUNT(*) AS n,
             SUM(IF(dir = 1, COALESCE(q, 0), 0)) AS iq, SUM(IF(dir = 1, COALESCE(a, 0), 0)) AS ia,
             SUM(IF(dir = -1, -COALESCE(q, 0), 0)) AS oq, SUM(IF(dir = -1, -COALESCE(a, 0), 0)) AS oa
        FROM v_stock_moves WHERE main_id = p_main AND line_id >= p_first
       GROUP BY mo, g, s) t
    ON DUPLICATE KEY UPDATE moves = moves + t.n, in_quantity = in_quantity + t.iq, in_amount = in_amount + t.ia,
                            out_quantity = out_quantity + t.oq, out_amount = out_amount + t.oa;
    -- Read with a lock after the balances, as a single line's posting does.
    INSERT INTO tb_stock_start (month, goods_id, store_id, quantity, amount)
    SELECT * FROM (
      SELECT c.month AS mo, t.g, t.s, SUM(t.dq) AS dq, SUM(t.da) AS da
        FROM (SELECT month, COALESCE(goods_id, 0) AS g, COALESCE(store_id, 0) AS s,
                     SUM(COALESCE(q, 0)) AS dq, SUM(COALESCE(a, 0)) AS da
                FROM v_stock_moves WHERE main_id = p_main AND line_id >= p_first
               GROUP BY month, g, s) t
        JOIN (SELECT month FROM tb_stock_checkpoint LOCK IN SHARE MODE) c ON c.month > t.month
       GROUP BY mo, t.g, t.s) u
    ON DUPLICATE KEY UPDATE quantity = quantity + u.dq, amount = amount + u.da;
    CALL sp_borrow_post_lines(p_main, p_first);
    DELETE FROM temp_bill_lines;
  END IF;
  IF v_own THEN
    COMMIT;
  END IF;
END$$

-- Adds p_factor times the effect of one opening stock row (rows with del = 1
-- have none): opening stock is part of the balance and of every card.
DROP PROCEDURE IF EXISTS sp_stock_post_opening$$
CREATE PROCEDURE sp_stock_post_opening(IN p_goods INT, IN p_store INT, IN p_del TINYINT,
                                       IN p_quantity DECIMAL(20,10), IN p_amount DECIMAL(20,10), IN p_factor INT)
  MODIFIES SQL DATA
BEGIN
  IF p_del = 0 THEN
    INSERT INTO tb_stock_balance (goods_id, store_id, entries, quantity, amount)
    VALUES (COALESCE(p_goods, 0), COALESCE(p_store, 0), p_factor,
            p_factor * COALESCE(p_quantity, 0), p_factor * COALESCE(p_amount, 0))
    ON DUPLICATE KEY UPDATE entries = entries + p_factor,
                            quantity = quantity + p_factor * COALESCE(p_quantity, 0),
                            amount = amount + p_factor * COALESCE(p_amount, 0);
    INSERT INTO tb_stock_start (month, goods_id, store_id, quantity, amount)
    SELECT * FROM (
      SELECT month AS mo, COALESCE(p_goods, 0) AS g, COALESCE(p_store, 0) AS s,
             p_factor * COALESCE(p_quantity, 0) AS dq, p_factor * COALESCE(p_amount, 0) AS da
        FROM tb_stock_checkpoint) t
    ON DUPLICATE KEY UPDATE quantity = quantity + t.dq, amount = amount + t.da;
  END IF;
END$$

-- Widens the id bounds of the day of a bill dated p_date to take in its id
-- p_id (tb_bill_day); an undated bill is in no period. Looks first without
-- writing: a day's row is written only when a bill falls outside it.
DROP PROCEDURE IF EXISTS sp_bill_day_note$$
CREATE PROCEDURE sp_bill_day_note(IN p_date DATETIME, IN p_id INT)
  MODIFIES SQL DATA
BEGIN
  -- INSERT IGNORE of a row that exists takes only a shared lock on it, so
  -- clients saving bills of the same day at the same moment do not wait for
  -- each other; only the first bill of a new block of 1,024 ids writes.
  IF p_date IS NOT NULL THEN
    INSERT IGNORE INTO tb_bill_day (day, block) VALUES (DATE(p_date), p_id DIV 1024);
  END IF;
END$$

-- The id bounds of every day from the headers as they are; part of
-- sp_rebuild_balances.
DROP PROCEDURE IF EXISTS sp_rebuild_bill_days$$
CREATE PROCEDURE sp_rebuild_bill_days()
BEGIN
  DELETE FROM tb_bill_day;
  INSERT INTO tb_bill_day (day, block)
  SELECT DISTINCT DATE(create_date), id DIV 1024 FROM tb_in_out_main WHERE create_date IS NOT NULL;
END$$

-- The header a line belongs to when it is written without main_id: the one
-- with its guid (the first, should two share one).
DROP FUNCTION IF EXISTS fn_header_of$$
CREATE FUNCTION fn_header_of(p_guid VARCHAR(50)) RETURNS INT
  READS SQL DATA
BEGIN
  RETURN (SELECT MIN(id) FROM tb_in_out_main WHERE guid = p_guid);
END$$

-- A line left without a header is noted by its guid, for the header's insert
-- trigger (tb_line_before_header).
DROP PROCEDURE IF EXISTS sp_note_line_before_header$$
CREATE PROCEDURE sp_note_line_before_header(IN p_main INT, IN p_guid VARCHAR(50))
  MODIFIES SQL DATA
BEGIN
  IF p_main IS NULL AND p_guid IS NOT NULL THEN
    INSERT IGNORE INTO tb_line_before_header (guid) VALUES (p_guid);
  END IF;
END$$

-- The bill editor writes its lines with their header's id; a line written
-- without one gets the header of its guid here.
DROP TRIGGER IF EXISTS tr_in_out_detail_bi$$
CREATE TRIGGER tr_in_out_detail_bi BEFORE INSERT ON tb_in_out_detail FOR EACH ROW
BEGIN
  IF NEW.main_id IS NULL THEN
    SET NEW.main_id = fn_header_of(NEW.guid);
    CALL sp_note_line_before_header(NEW.main_id, NEW.guid);
  END IF;
END$$

-- Whether the balance triggers stand aside for this connection: only while
-- @ck_clearing_bills holds a token of tb_bill_clearing, which sp_clear_bills
-- and sp_restore_finish put there for their own bulk deletes and inserts and
-- rebuild the balances afterwards. The client account may set the variable
-- but can neither read nor write the table, so for its own rows the triggers
-- always run. The triggers call this only while the variable is set: the
-- call and its lookup cost about 20 microseconds a row (21 s for a million
-- rows, against 0.6 s to add the same rows up), and the variable is empty
-- for every row a client writes.
DROP FUNCTION IF EXISTS fn_balances_paused$$
CREATE FUNCTION fn_balances_paused() RETURNS BOOLEAN
  READS SQL DATA
BEGIN
  RETURN @ck_clearing_bills IS NOT NULL
     AND EXISTS (SELECT 1 FROM tb_bill_clearing WHERE token = CONVERT(@ck_clearing_bills USING ascii));
END$$

DROP TRIGGER IF EXISTS tr_in_out_detail_ai$$
CREATE TRIGGER tr_in_out_detail_ai AFTER INSERT ON tb_in_out_detail FOR EACH ROW
BEGIN
  IF @ck_clearing_bills IS NULL OR NOT fn_balances_paused() THEN
    CALL sp_stock_post_line(NEW.id, 1);
  END IF;
END$$

DROP TRIGGER IF EXISTS tr_in_out_detail_bu$$
CREATE TRIGGER tr_in_out_detail_bu BEFORE UPDATE ON tb_in_out_detail FOR EACH ROW
BEGIN
  -- A line moved to another guid follows it to that guid's header.
  IF NOT (OLD.guid <=> NEW.guid) AND OLD.main_id <=> NEW.main_id THEN
    SET NEW.main_id = fn_header_of(NEW.guid);
  END IF;
  IF NOT (OLD.guid <=> NEW.guid AND OLD.main_id <=> NEW.main_id) THEN
    CALL sp_note_line_before_header(NEW.main_id, NEW.guid);
  END IF;
  IF NOT (OLD.id <=> NEW.id AND OLD.main_id <=> NEW.main_id AND OLD.goods_id <=> NEW.goods_id
          AND OLD.quantity <=> NEW.quantity AND OLD.amount <=> NEW.amount)
     AND (@ck_clearing_bills IS NULL OR NOT fn_balances_paused()) THEN
    CALL sp_stock_post_line(OLD.id, -1);
  END IF;
END$$

DROP TRIGGER IF EXISTS tr_in_out_detail_au$$
CREATE TRIGGER tr_in_out_detail_au AFTER UPDATE ON tb_in_out_detail FOR EACH ROW
BEGIN
  IF NOT (OLD.id <=> NEW.id AND OLD.main_id <=> NEW.main_id AND OLD.goods_id <=> NEW.goods_id
          AND OLD.quantity <=> NEW.quantity AND OLD.amount <=> NEW.amount)
     AND (@ck_clearing_bills IS NULL OR NOT fn_balances_paused()) THEN
    CALL sp_stock_post_line(NEW.id, 1);
  END IF;
END$$

DROP TRIGGER IF EXISTS tr_in_out_detail_bd$$
CREATE TRIGGER tr_in_out_detail_bd BEFORE DELETE ON tb_in_out_detail FOR EACH ROW
BEGIN
  -- Stands aside only for sp_clear_bills and sp_restore_finish, whose token the client cannot know.
  IF @ck_clearing_bills IS NULL OR NOT fn_balances_paused() THEN
    CALL sp_stock_post_line(OLD.id, -1);
  END IF;
END$$

DROP TRIGGER IF EXISTS tr_in_out_main_ai$$
CREATE TRIGGER tr_in_out_main_ai AFTER INSERT ON tb_in_out_main FOR EACH ROW
BEGIN
  IF @ck_clearing_bills IS NULL OR NOT fn_balances_paused() THEN
    CALL sp_stock_post_bill(NEW.id, 1);
    CALL sp_bill_day_note(NEW.create_date, NEW.id);
  END IF;
  -- Lines written before their header, under its guid, join it now (also
  -- in a restore, whose rows may come in that order); their update triggers
  -- add them. Only a guid noted for such lines sends the trigger to the
  -- lines: a look at them would lock a range of their index until the
  -- commit, and every other client's new bill would wait for it.
  IF EXISTS (SELECT 1 FROM tb_line_before_header WHERE guid = NEW.guid) THEN
    UPDATE tb_in_out_detail SET main_id = NEW.id WHERE guid = NEW.guid AND main_id IS NULL;
    DELETE FROM tb_line_before_header WHERE guid = NEW.guid;
  END IF;
END$$

DROP TRIGGER IF EXISTS tr_in_out_main_bu$$
CREATE TRIGGER tr_in_out_main_bu BEFORE UPDATE ON tb_in_out_main FOR EACH ROW
BEGIN
  IF NOT (OLD.id <=> NEW.id AND OLD.sign <=> NEW.sign AND OLD.create_date <=> NEW.create_date
          AND OLD.in_store_id <=> NEW.in_store_id AND OLD.out_store_id <=> NEW.out_store_id) THEN
    CALL sp_stock_post_bill(OLD.id, -1);
  END IF;
END$$

DROP TRIGGER IF EXISTS tr_in_out_main_au$$
CREATE TRIGGER tr_in_out_main_au AFTER UPDATE ON tb_in_out_main FOR EACH ROW
BEGIN
  IF NOT (OLD.id <=> NEW.id AND OLD.sign <=> NEW.sign AND OLD.create_date <=> NEW.create_date
          AND OLD.in_store_id <=> NEW.in_store_id AND OLD.out_store_id <=> NEW.out_store_id) THEN
    CALL sp_stock_post_bill(NEW.id, 1);
  END IF;
  IF NOT (OLD.id <=> NEW.id AND OLD.create_date <=> NEW.create_date) THEN
    CALL sp_bill_day_note(NEW.create_date, NEW.id);
  END IF;
END$$

DROP TRIGGER IF EXISTS tr_in_out_main_bd$$
CREATE TRIGGER tr_in_out_main_bd BEFORE DELETE ON tb_in_out_main FOR EACH ROW
BEGIN
  -- Stands aside only for sp_clear_bills and sp_restore_finish, whose token the client cannot know.
  IF @ck_clearing_bills IS NULL OR NOT fn_balances_paused() THEN
    CALL sp_stock_post_bill(OLD.id, -1);
  END IF;
END$$

DROP TRIGGER IF EXISTS tr_store_begin_ai$$
CREATE TRIGGER tr_store_begin_ai AFTER INSERT ON tb_store_begin FOR EACH ROW
BEGIN
  IF @ck_clearing_bills IS NULL OR NOT fn_balances_paused() THEN
    CALL sp_stock_post_opening(NEW.goods_id, NEW.store_id, NEW.del, NEW.quantity, NEW.amount, 1);
  END IF;
END$$

DROP TRIGGER IF EXISTS tr_store_begin_au$$
CREATE TRIGGER tr_store_begin_au AFTER UPDATE ON tb_store_begin FOR EACH ROW
BEGIN
  IF NOT (OLD.del <=> NEW.del AND OLD.goods_id <=> NEW.goods_id AND OLD.store_id <=> NEW.store_id
          AND OLD.quantity <=> NEW.quantity AND OLD.amount <=> NEW.amount) THEN
    CALL sp_stock_post_opening(OLD.goods_id, OLD.store_id, OLD.del, OLD.quantity, OLD.amount, -1);
    CALL sp_stock_post_opening(NEW.goods_id, NEW.store_id, NEW.del, NEW.quantity, NEW.amount, 1);
  END IF;
END$$

DROP TRIGGER IF EXISTS tr_store_begin_ad$$
CREATE TRIGGER tr_store_begin_ad AFTER DELETE ON tb_store_begin FOR EACH ROW
BEGIN
  IF @ck_clearing_bills IS NULL OR NOT fn_balances_paused() THEN
    CALL sp_stock_post_opening(OLD.goods_id, OLD.store_id, OLD.del, OLD.quantity, OLD.amount, -1);
  END IF;
END$$

-- Recomputes the balance tables, the cards and open borrowing from opening
-- stock and the bill lines, and the bills' day bounds from the headers, in one transaction of the caller's. For data loaded or changed
-- around the triggers (a bulk load, a restored backup); run it while no bill
-- is saved. The bill lines are read once, into the months' movements; the
-- balances follow from those (a month's received less issued is the sum of
-- its lines' signed quantities and amounts) and so do the cards.
DROP PROCEDURE IF EXISTS sp_rebuild_balances$$
CREATE PROCEDURE sp_rebuild_balances()
BEGIN
  DELETE FROM tb_stock_balance;
  DELETE FROM tb_stock_month;
  CALL sp_run_text(CONCAT(
    'INSERT INTO tb_stock_month (month, goods_id, store_id, moves, in_quantity, in_amount, out_quantity, out_amount)',
    ' SELECT month, COALESCE(goods_id, 0), COALESCE(store_id, 0), COUNT(*),',
    '   SUM(IF(dir = 1, COALESCE(q, 0), 0)), SUM(IF(dir = 1, COALESCE(a, 0), 0)),',
    '   SUM(IF(dir = -1, -COALESCE(q, 0), 0)), SUM(IF(dir = -1, -COALESCE(a, 0), 0))',
    ' FROM v_stock_moves GROUP BY month, COALESCE(goods_id, 0), COALESCE(store_id, 0)'));
  CALL sp_run_text(CONCAT(
    'INSERT INTO tb_stock_balance (goods_id, store_id, entries, quantity, amount)',
    ' SELECT g, s, SUM(e), SUM(dq), SUM(da) FROM (',
    '   SELECT COALESCE(goods_id, 0) AS g, COALESCE(store_id, 0) AS s, 1 AS e,',
    '     COALESCE(quantity, 0) AS dq, COALESCE(amount, 0) AS da FROM tb_store_begin WHERE del = 0',
    '   UNION ALL',
    '   SELECT goods_id, store_id, moves, in_quantity - out_quantity, in_amount - out_amount FROM tb_stock_month',
    ' ) t GROUP BY g, s'));
  CALL sp_rebuild_stock_cards();
  CALL sp_rebuild_borrow();
  CALL sp_rebuild_bill_days();
END$$

-- Replaced by sp_rebuild_stock_cards.
DROP PROCEDURE IF EXISTS sp_rebuild_stock_start$$

-- The cards of every quarter from the first of the history to the current
-- one, and of every quarter listed before: the first from opening stock (and
-- any month before it), each next one from the one before and the months in
-- between.
DROP PROCEDURE IF EXISTS sp_rebuild_stock_cards$$
CREATE PROCEDURE sp_rebuild_stock_cards()
BEGIN
  DECLARE v_history DATE;
  DECLARE v_first DATE;
  DECLARE v_last DATE;
  DECLARE v_quarter DATE;
  DECLARE v_next DATE;
  SELECT fn_quarter_start(MIN(month)) INTO v_history FROM tb_stock_month WHERE month < DATE '9999-12-01';
  SELECT MIN(month), MAX(month) INTO v_first, v_last FROM tb_stock_checkpoint;
  SET v_quarter = LEAST(COALESCE(v_history, v_first), COALESCE(v_first, v_history)),
      v_last = GREATEST(fn_quarter_start(CURDATE()), COALESCE(v_last, DATE '1000-01-01'));
  DELETE FROM tb_stock_start;
  DELETE FROM tb_stock_checkpoint;
  IF v_quarter IS NOT NULL THEN
    INSERT INTO tb_stock_start (month, goods_id, store_id, quantity, amount)
    SELECT v_quarter, g, s, SUM(q), SUM(a)
      FROM (SELECT COALESCE(goods_id, 0) AS g, COALESCE(store_id, 0) AS s,
                   COALESCE(quantity, 0) AS q, COALESCE(amount, 0) AS a FROM tb_store_begin WHERE del = 0
            UNION ALL
            SELECT goods_id, store_id, in_quantity - out_quantity, in_amount - out_amount
              FROM tb_stock_month WHERE month < v_quarter) t
     GROUP BY g, s
    HAVING SUM(q) <> 0 OR SUM(a) <> 0;
    INSERT INTO tb_stock_checkpoint (month) VALUES (v_quarter);
    WHILE v_quarter < v_last DO
      SET v_next = DATE_ADD(v_quarter, INTERVAL 3 MONTH);
      INSERT INTO tb_stock_start (month, goods_id, store_id, quantity, amount)
      SELECT v_next, goods_id, store_id, SUM(q), SUM(a)
        FROM (SELECT goods_id, store_id, quantity AS q, amount AS a FROM tb_stock_start WHERE month = v_quarter
              UNION ALL
              SELECT goods_id, store_id, in_quantity - out_quantity, in_amount - out_amount
                FROM tb_stock_month WHERE month >= v_quarter AND month < v_next) t
       GROUP BY goods_id, store_id
      HAVING SUM(q) <> 0 OR SUM(a) <> 0;
      INSERT INTO tb_stock_checkpoint (month) VALUES (v_next);
      SET v_quarter = v_next;
    END WHILE;
  END IF;
END$$

-- Deletes every bill in the caller's transaction. Taking each line's effect
-- out of the balances one by one would cost a call per header and per line;
-- instead the balances are rebuilt from what remains, the opening stock.
-- Deleting the one row of tb_bill_set takes every header and line with it
-- through their foreign keys, which fire no trigger (a row trigger's mere
-- call doubles the time of deleting a line); the checks of foreign keys are
-- on for it whatever the session set. Rows outside that set (bill_set not 1)
-- are deleted plainly afterwards, with the delete triggers standing aside:
-- they do when @ck_clearing_bills holds a token of tb_bill_clearing, a
-- random one put there (and into the variable) here only, and taken away
-- again also when a delete fails. The client account may set the variable
-- but cannot read or write either table, so its own deletes always go
-- through the triggers. The variable belongs to this connection alone, so
-- other clients' triggers keep working meanwhile; their bills wait for the
-- row's lock, and are saved after the clearing onto the rebuilt balances.
DROP PROCEDURE IF EXISTS sp_clear_bills$$
CREATE PROCEDURE sp_clear_bills()
  MODIFIES SQL DATA
BEGIN
  DECLARE v_token CHAR(64) CHARSET ascii DEFAULT SHA2(RANDOM_BYTES(32), 256);
  DECLARE v_checks INT DEFAULT @@foreign_key_checks;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET @ck_clearing_bills = NULL, foreign_key_checks = v_checks;
    DELETE FROM tb_bill_clearing WHERE token = v_token;
    RESIGNAL;
  END;
  SET foreign_key_checks = 1;
  DELETE FROM tb_bill_set;
  INSERT INTO tb_bill_set (id) VALUES (1);
  SET foreign_key_checks = v_checks;
  INSERT INTO tb_bill_clearing (token) VALUES (v_token);
  SET @ck_clearing_bills = v_token;
  DELETE FROM tb_in_out_main;
  DELETE FROM tb_in_out_detail;
  SET @ck_clearing_bills = NULL;
  DELETE FROM tb_bill_clearing WHERE token = v_token;
  -- With no bill left every card is the opening stock alone: none is
  -- computed ahead (the rebuild would write every quarter of the old history
  -- again); a report computes the quarters it needs.
  DELETE FROM tb_stock_checkpoint;
  CALL sp_rebuild_balances();
END$$

-- Session tables ---------------------------------------------------------------
-- The result tables of sp_store_goods and sp_store_hz, and the scratch table
-- temp_store_hz, made on the calling connection when the client connects, so
-- that they can be read before the first call. The client account may not
-- create temporary tables itself: one named like a table the triggers write
-- would take that table's place for its own session.
DROP PROCEDURE IF EXISTS sp_create_session_tables$$
CREATE PROCEDURE sp_create_session_tables()
BEGIN
  DROP TEMPORARY TABLE IF EXISTS temp_store_goods, temp_store_hz, temp_store_hz2, temp_bill_lines;
  CREATE TEMPORARY TABLE temp_store_goods (
    id int(11) NOT NULL AUTO_INCREMENT, goods_id int(11) DEFAULT NULL, store_id int(11) DEFAULT NULL,
    quantity decimal(20,10) DEFAULT NULL, amount decimal(20,10) DEFAULT NULL,
    PRIMARY KEY (id)) ENGINE=InnoDB AUTO_INCREMENT=103 DEFAULT CHARSET=utf8;
  CREATE TEMPORARY TABLE temp_store_hz (
    id int(11) NOT NULL AUTO_INCREMENT, goods_id int(11) DEFAULT NULL, store_id int(11) DEFAULT NULL,
    start_quantity decimal(20,10) DEFAULT NULL, start_amount decimal(20,10) DEFAULT NULL,
    in_quantity decimal(20,10) DEFAULT NULL, in_amount decimal(20,10) DEFAULT NULL,
    out_quantity decimal(20,10) DEFAULT NULL, end_quantity decimal(20,10) DEFAULT NULL,
    end_amount decimal(20,10) DEFAULT NULL, out_amount decimal(20,10) DEFAULT NULL, sign int(11) DEFAULT NULL,
    PRIMARY KEY (id)) ENGINE=InnoDB AUTO_INCREMENT=703 DEFAULT CHARSET=utf8;
  CREATE TEMPORARY TABLE temp_store_hz2 LIKE temp_store_hz;
  -- A bill's new lines on their way to sp_post_bill_lines.
  CREATE TEMPORARY TABLE temp_bill_lines LIKE tb_in_out_detail;
END$$

-- Passwords and logins ---------------------------------------------------------
-- A password is kept as PBKDF2-HMAC-SHA256 (RFC 8018) of its UTF-8 bytes with a
-- random salt of 16 bytes, in tb_user_password, which the client account may
-- not read; every check and change runs here, as the routines' definer. The
-- server computes about 70,000 iterations a second in SQL; a login costs
-- 20,000 (iterations are kept per password, so new ones may take more).

-- PBKDF2-HMAC-SHA256 of a password, one block of 32 bytes, as 64 hex digits.
DROP FUNCTION IF EXISTS fn_pbkdf2_sha256$$
CREATE FUNCTION fn_pbkdf2_sha256(p_password BLOB, p_salt BLOB, p_iterations INT) RETURNS CHAR(64) CHARSET ascii
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v_key BLOB DEFAULT p_password;
  DECLARE v_ipad BLOB DEFAULT '';
  DECLARE v_opad BLOB DEFAULT '';
  DECLARE v_u BLOB;
  DECLARE v_t1, v_t2, v_t3, v_t4, v_byte BIGINT UNSIGNED;
  DECLARE i INT DEFAULT 1;
  IF p_password IS NULL OR p_salt IS NULL OR p_iterations IS NULL OR p_iterations < 1 THEN
    RETURN NULL;
  END IF;
  IF LENGTH(v_key) > 64 THEN
    SET v_key = UNHEX(SHA2(v_key, 256));
  END IF;
  SET v_key = RPAD(v_key, 64, X'00');
  WHILE i <= 64 DO
    SET v_byte = ASCII(SUBSTRING(v_key, i, 1));
    SET v_ipad = CONCAT(v_ipad, CHAR(v_byte ^ 54)), v_opad = CONCAT(v_opad, CHAR(v_byte ^ 92)), i = i + 1;
  END WHILE;
  -- U1 from the salt and the block number; each further U from the one
  -- before; the result is all of them XORed, 8 bytes at a time.
  SET v_u = UNHEX(SHA2(CONCAT(v_opad, UNHEX(SHA2(CONCAT(v_ipad, p_salt, X'00000001'), 256))), 256));
  SET v_t1 = 0, v_t2 = 0, v_t3 = 0, v_t4 = 0, i = 0;
  REPEAT
    SET v_t1 = v_t1 ^ CONV(HEX(SUBSTRING(v_u, 1, 8)), 16, 10), v_t2 = v_t2 ^ CONV(HEX(SUBSTRING(v_u, 9, 8)), 16, 10),
        v_t3 = v_t3 ^ CONV(HEX(SUBSTRING(v_u, 17, 8)), 16, 10), v_t4 = v_t4 ^ CONV(HEX(SUBSTRING(v_u, 25, 8)), 16, 10),
        v_u = UNHEX(SHA2(CONCAT(v_opad, UNHEX(SHA2(CONCAT(v_ipad, v_u), 256))), 256)), i = i + 1;
  UNTIL i >= p_iterations END REPEAT;
  RETURN LOWER(CONCAT(LPAD(CONV(v_t1, 10, 16), 16, '0'), LPAD(CONV(v_t2, 10, 16), 16, '0'),
                      LPAD(CONV(v_t3, 10, 16), 16, '0'), LPAD(CONV(v_t4, 10, 16), 16, '0')));
END$$

-- The user who logs in under an employee's name: the first, by id, that is
-- neither deleted nor stopped. Names are compared exactly (letter case and
-- blanks count). NULL when there is none.
DROP FUNCTION IF EXISTS fn_login_user$$
CREATE FUNCTION fn_login_user(p_name TEXT) RETURNS INT
  READS SQL DATA
BEGIN
  RETURN (SELECT u.id FROM tb_user u JOIN tb_employee e ON e.id = u.emp_id
           WHERE u.del = 0 AND u.is_stop = 0 AND CAST(e.emp_name AS BINARY) = CAST(p_name AS BINARY)
           ORDER BY u.id LIMIT 1);
END$$

-- A new login session of a user: the token for the connection, its hash kept
-- in tb_login_session. Sessions older than a day end.
DROP FUNCTION IF EXISTS fn_new_login_session$$
CREATE FUNCTION fn_new_login_session(p_user INT) RETURNS CHAR(64) CHARSET ascii
  MODIFIES SQL DATA
BEGIN
  DECLARE v_token CHAR(64) CHARSET ascii DEFAULT SHA2(RANDOM_BYTES(32), 256);
  DELETE FROM tb_login_session WHERE created_at < NOW() - INTERVAL 1 DAY;
  INSERT INTO tb_login_session (token_hash, user_id, created_at) VALUES (SHA2(v_token, 256), p_user, NOW());
  RETURN v_token;
END$$

-- A new remembered login of a user: the token for the desktop, its hash kept here.
DROP FUNCTION IF EXISTS fn_new_login_token$$
CREATE FUNCTION fn_new_login_token(p_user INT) RETURNS CHAR(64) CHARSET ascii
  MODIFIES SQL DATA
BEGIN
  DECLARE v_token CHAR(64) CHARSET ascii DEFAULT SHA2(RANDOM_BYTES(32), 256);
  INSERT INTO tb_login_token (token_hash, user_id, created_at) VALUES (SHA2(v_token, 256), p_user, NOW());
  RETURN v_token;
END$$

-- Logs in with a password: p_user is the user's id when the name and the
-- password (as typed; the client trims it) are right, NULL otherwise. With
-- p_remember, p_token is a new token for sp_login_remembered. A login also
-- gives the connection a new session token in @ck_login_session; a refused
-- one leaves the session the connection had (a wrong password typed into
-- "修改密码" logs nobody out).
DROP PROCEDURE IF EXISTS sp_login$$
CREATE PROCEDURE sp_login(IN p_name TEXT, IN p_password TEXT, IN p_remember BOOLEAN,
                          OUT p_user INT, OUT p_token CHAR(64))
BEGIN
  DECLARE v_user INT DEFAULT fn_login_user(p_name);
  SET p_user = NULL, p_token = NULL;
  IF EXISTS (SELECT 1 FROM tb_user_password
              WHERE user_id = v_user
                AND hash = fn_pbkdf2_sha256(CAST(CONVERT(p_password USING utf8mb4) AS BINARY), salt, iterations)) THEN
    SET p_user = v_user, @ck_login_session = fn_new_login_session(v_user);
    IF p_remember THEN
      SET p_token = fn_new_login_token(v_user);
    END IF;
  END IF;
END$$

-- Logs in with the token of a remembered login of the user with that name:
-- p_user as sp_login gives it.
DROP PROCEDURE IF EXISTS sp_login_remembered$$
CREATE PROCEDURE sp_login_remembered(IN p_name TEXT, IN p_token TEXT, OUT p_user INT)
BEGIN
  DECLARE v_user INT DEFAULT fn_login_user(p_name);
  SET p_user = NULL;
  IF EXISTS (SELECT 1 FROM tb_login_token
              WHERE token_hash = SHA2(CONVERT(p_token USING ascii), 256) AND user_id = v_user) THEN
    SET p_user = v_user, @ck_login_session = fn_new_login_session(v_user);
  END IF;
END$$

-- Ends a remembered login.
DROP PROCEDURE IF EXISTS sp_forget_login$$
CREATE PROCEDURE sp_forget_login(IN p_token TEXT)
BEGIN
  DELETE FROM tb_login_token WHERE token_hash = SHA2(CONVERT(p_token USING ascii), 256);
END$$

-- Gives a user a new password (at most 50 characters, kept as typed) and ends
-- the user's remembered logins.
DROP PROCEDURE IF EXISTS sp_set_user_password$$
CREATE PROCEDURE sp_set_user_password(IN p_user INT, IN p_password TEXT)
BEGIN
  DECLARE v_salt BINARY(16) DEFAULT RANDOM_BYTES(16);
  IF NOT EXISTS (SELECT 1 FROM tb_user WHERE id = p_user) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '没有这个用户!';
  END IF;
  IF CHAR_LENGTH(p_password) > 50 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '密码不能超过50个字符!';
  END IF;
  REPLACE INTO tb_user_password (user_id, salt, iterations, hash, changed_at)
  VALUES (p_user, v_salt, 20000,
          fn_pbkdf2_sha256(CAST(CONVERT(COALESCE(p_password, '') USING utf8mb4) AS BINARY), v_salt, 20000), NOW());
  DELETE FROM tb_login_token WHERE user_id = p_user;
END$$

-- Backups and restores (docs/backups.md) --------------------------------------
-- A backup is read by the client in one consistent snapshot; the password
-- hashes, which the client account cannot read, come from sp_backup_passwords.
-- A restore loads the backup's rows into the scratch tables tb_restore_*
-- (which the client account may fill and count), then sp_restore_finish
-- replaces every table's rows with them in the caller's transaction. Both ask
-- for the session of an administrator: the token a login put into
-- @ck_login_session, of a user who is an administrator now. The backup's
-- connection is handed the token of the administrator's login.

-- Whether the connection holds the session of a user of the administrator
-- role (role 1) who is neither deleted nor stopped.
DROP FUNCTION IF EXISTS fn_admin_session$$
CREATE FUNCTION fn_admin_session() RETURNS BOOLEAN
  READS SQL DATA
BEGIN
  RETURN @ck_login_session IS NOT NULL AND EXISTS (
    SELECT 1 FROM tb_login_session s JOIN tb_user u ON u.id = s.user_id
     WHERE s.token_hash = SHA2(CONVERT(@ck_login_session USING ascii), 256)
       AND s.created_at >= NOW() - INTERVAL 1 DAY
       AND u.role_id = 1 AND u.del = 0 AND u.is_stop = 0);
END$$

DROP PROCEDURE IF EXISTS sp_require_admin_session$$
CREATE PROCEDURE sp_require_admin_session()
BEGIN
  IF NOT fn_admin_session() THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '只有系统管理员可以备份和恢复数据，请以管理员身份登录后再操作!';
  END IF;
END$$

-- Refuses while another connection of the client account (another desktop,
-- or another copy of the program) uses the database: a restore replaces rows
-- that it may be editing. The caller's connection and p_keep (the program's
-- other connection) do not count. The definer sees every connection.
DROP PROCEDURE IF EXISTS sp_require_no_other_clients$$
CREATE PROCEDURE sp_require_no_other_clients(IN p_keep INT)
BEGIN
  DECLARE v_others INT;
  DECLARE v_message VARCHAR(200) CHARACTER SET utf8mb4;
  SELECT COUNT(*) INTO v_others FROM information_schema.PROCESSLIST
   WHERE USER = SUBSTRING_INDEX(USER(), '@', 1) AND DB = DATABASE()
     AND ID <> CONNECTION_ID() AND ID <> COALESCE(p_keep, 0);
  IF v_others > 0 THEN
    SET v_message = CONCAT('还有', v_others, '个其他程序连接着数据库。恢复数据会替换所有数据，',
                           '请先让其他电脑退出本程序，再恢复数据!');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_message;
  END IF;
END$$

-- The password hashes of every user, for a backup: only in an administrator's
-- session. Read in the caller's transaction, so in the backup's snapshot.
DROP PROCEDURE IF EXISTS sp_backup_passwords$$
CREATE PROCEDURE sp_backup_passwords()
  READS SQL DATA
BEGIN
  CALL sp_require_admin_session();
  SELECT CAST(user_id AS CHAR) AS user_id, HEX(salt) AS salt, CAST(iterations AS CHAR) AS iterations, hash,
         CAST(changed_at AS CHAR) AS changed_at
    FROM tb_user_password ORDER BY user_id;
END$$

-- Starts a restore: makes every scratch table again, empty and like its
-- table, and gives the connection the restore's token in @ck_restore. The
-- scratch tables keep their primary and unique keys but not the others: the
-- swap reads them whole, and a million rows go in faster without them.
DROP PROCEDURE IF EXISTS sp_restore_begin$$
CREATE PROCEDURE sp_restore_begin(IN p_keep INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE v_done BOOLEAN DEFAULT FALSE;
  DECLARE v_scratch VARCHAR(64);
  DECLARE v_drops TEXT;
  DECLARE c CURSOR FOR
    SELECT TABLE_NAME FROM information_schema.TABLES
     WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE 'tb\_restore\_%' AND TABLE_NAME <> 'tb_restore_run';
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = TRUE;
  CALL sp_require_admin_session();
  CALL sp_require_no_other_clients(p_keep);
  OPEN c;
  scratch: LOOP
    FETCH c INTO v_scratch;
    IF v_done THEN
      LEAVE scratch;
    END IF;
    CALL sp_exec_text(CONCAT('DROP TABLE `', v_scratch, '`'));
    CALL sp_exec_text(CONCAT('CREATE TABLE `', v_scratch, '` LIKE `tb_', SUBSTRING(v_scratch, 12), '`'));
    SELECT GROUP_CONCAT(DISTINCT CONCAT('DROP INDEX `', INDEX_NAME, '`')) INTO v_drops
      FROM information_schema.STATISTICS
     WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = v_scratch AND NON_UNIQUE = 1;
    IF v_drops IS NOT NULL THEN
      CALL sp_exec_text(CONCAT('ALTER TABLE `', v_scratch, '` ', v_drops));
    END IF;
  END LOOP;
  CLOSE c;
  SET @ck_restore = SHA2(RANDOM_BYTES(32), 256);
  DELETE FROM tb_restore_run WHERE started_at < NOW() - INTERVAL 1 DAY;
  INSERT INTO tb_restore_run (token, started_at) VALUES (@ck_restore, NOW());
END$$

-- Notes in temp_restore_changes which rows of a table a restore changes, by
-- its id: side -1 a row the scratch table lacks (to delete), 1 a scratch row
-- the table lacks (to insert), 2 a row both hold, otherwise (to update in
-- place), -2 such a row whose change the table's update triggers would act
-- on, or that changes a unique key (to delete and insert again: posting
-- it takes it out and adds it again, and deletes first keep two rows that
-- swap a unique value from colliding). The columns an update trigger names
-- are those the stock follows, so an update in place of side 2 neither
-- moves stock nor makes a trigger write anything. Rows are the same when
-- every column is, byte for byte (a text that differs in case or trailing
-- blanks only is a different row). A restore mostly puts back data much
-- like the current one (an undone mistake), so only the rows that differ
-- are written: every row written costs its indexes and triggers. A table
-- not keyed by its id is replaced whole (side 0), and so is one of whose
-- scratch rows more than half are new to it, when they are more than
-- p_limit: emptying it and inserting every scratch row in the order of its
-- key costs less than finding them one by one (a first restore into a new
-- database). An update trigger acts only on a change of the columns it names.
DROP PROCEDURE IF EXISTS sp_restore_compare$$
CREATE PROCEDURE sp_restore_compare(IN p_table VARCHAR(64), IN p_limit INT)
  MODIFIES SQL DATA
BEGIN
  DECLARE v_scratch VARCHAR(64) DEFAULT CONCAT('tb_restore_', SUBSTRING(p_table, 4));
  DECLARE v_same, v_quiet TEXT;
  DECLARE v_new, v_rows BIGINT;
  IF (SELECT GROUP_CONCAT(COLUMN_NAME) FROM information_schema.STATISTICS
       WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = p_table AND INDEX_NAME = 'PRIMARY') <=> 'id' THEN
    SELECT GROUP_CONCAT(CONCAT('BINARY a.`', COLUMN_NAME, '` <=> BINARY b.`', COLUMN_NAME, '`') SEPARATOR ' AND ')
      INTO v_same FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = p_table;
    SELECT GROUP_CONCAT(CONCAT('BINARY a.`', c.COLUMN_NAME, '` <=> BINARY b.`', c.COLUMN_NAME, '`') SEPARATOR ' AND ')
      INTO v_quiet FROM information_schema.COLUMNS c
     WHERE c.TABLE_SCHEMA = DATABASE() AND c.TABLE_NAME = p_table
       AND (EXISTS (SELECT 1 FROM information_schema.TRIGGERS t
                     WHERE t.EVENT_OBJECT_SCHEMA = DATABASE() AND t.EVENT_OBJECT_TABLE = p_table
                       AND t.EVENT_MANIPULATION = 'UPDATE'
                       AND (t.ACTION_STATEMENT LIKE CONCAT('%OLD.', c.COLUMN_NAME, '%')
                            OR t.ACTION_STATEMENT LIKE CONCAT('%NEW.', c.COLUMN_NAME, '%')))
            OR EXISTS (SELECT 1 FROM information_schema.STATISTICS s
                        WHERE s.TABLE_SCHEMA = DATABASE() AND s.TABLE_NAME = p_table AND s.NON_UNIQUE = 0
                          AND s.INDEX_NAME <> 'PRIMARY' AND s.COLUMN_NAME = c.COLUMN_NAME));
    CALL sp_exec_text(CONCAT('INSERT INTO temp_restore_changes (table_name, side, id) SELECT ''', p_table,
                             ''', IF(b.id IS NULL, -1, IF(', COALESCE(v_quiet, 'TRUE'), ', 2, -2)), a.id FROM `',
                             p_table, '` a LEFT JOIN `', v_scratch, '` b ON b.id = a.id',
                             ' WHERE b.id IS NULL OR NOT (', v_same, ')'));
    -- The scratch rows whose id the table lacks: all but those of the table's
    -- rows that the scratch table has too.
    CALL sp_exec_text(CONCAT('SELECT (SELECT COUNT(*) FROM `', v_scratch, '`) - (SELECT COUNT(*) FROM `', p_table,
                             '`) INTO @ck_restore_new'));
    SELECT COUNT(*) INTO v_new FROM temp_restore_changes WHERE table_name = p_table AND side = -1;
    SET v_new = v_new + @ck_restore_new, @ck_restore_new = NULL;
    CALL sp_exec_text(CONCAT('SELECT COUNT(*) FROM `', v_scratch, '` INTO @ck_restore_rows'));
    SET v_rows = @ck_restore_rows, @ck_restore_rows = NULL;
    IF v_new > p_limit AND v_new * 2 > v_rows THEN
      INSERT INTO temp_restore_changes (table_name, side, id) VALUES (p_table, 0, 0);
    ELSEIF v_new > 0 THEN
      CALL sp_exec_text(CONCAT('INSERT INTO temp_restore_changes (table_name, side, id) SELECT ''', p_table,
                               ''', 1, a.id FROM `', v_scratch, '` a LEFT JOIN `', p_table,
                               '` b ON b.id = a.id WHERE b.id IS NULL'));
    END IF;
  ELSE
    INSERT INTO temp_restore_changes (table_name, side, id) VALUES (p_table, 0, 0);
  END IF;
END$$

-- Makes a table's rows those of its scratch table, in the caller's
-- transaction: all of them when sp_restore_compare noted the table as
-- replaced whole (read in the order of the scratch table's primary key, the
-- table's own), else only the rows it noted: deletes first, then updates in
-- place, then inserts. The rows written are read from the scratch table
-- alone: an INSERT that read its own table would copy them into a temporary
-- table first.
DROP PROCEDURE IF EXISTS sp_restore_table$$
CREATE PROCEDURE sp_restore_table(IN p_table VARCHAR(64))
  MODIFIES SQL DATA
BEGIN
  DECLARE v_scratch VARCHAR(64) DEFAULT CONCAT('tb_restore_', SUBSTRING(p_table, 4));
  DECLARE v_set TEXT;
  IF EXISTS (SELECT 1 FROM temp_restore_changes WHERE table_name = p_table AND side = 0) THEN
    CALL sp_exec_text(CONCAT('DELETE FROM `', p_table, '`'));
    CALL sp_exec_text(CONCAT('INSERT INTO `', p_table, '` SELECT * FROM `', v_scratch, '`'));
  ELSE
    CALL sp_exec_text(CONCAT('DELETE t FROM `', p_table, '` t JOIN temp_restore_changes c ON c.table_name = ''',
                             p_table, ''' AND c.side IN (-1, -2) AND c.id = t.id'));
    IF EXISTS (SELECT 1 FROM temp_restore_changes WHERE table_name = p_table AND side = 2) THEN
      SELECT GROUP_CONCAT(CONCAT('t.`', COLUMN_NAME, '` = r.`', COLUMN_NAME, '`')) INTO v_set
        FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = p_table AND COLUMN_NAME <> 'id';
      CALL sp_exec_text(CONCAT('UPDATE `', p_table, '` t JOIN temp_restore_changes c ON c.table_name = ''', p_table,
                               ''' AND c.side = 2 AND c.id = t.id JOIN `', v_scratch, '` r ON r.id = t.id SET ', v_set));
    END IF;
    CALL sp_exec_text(CONCAT('INSERT INTO `', p_table, '` SELECT r.* FROM `', v_scratch,
                             '` r JOIN temp_restore_changes c ON c.table_name = ''', p_table,
                             ''' AND c.side IN (1, -2) AND c.id = r.id'));
  END IF;
END$$

-- Replaces the rows of every table that has a scratch table with the scratch
-- rows, in the caller's transaction, and brings the stock balances up to
-- date. When few bill and opening-stock rows change (an undone mistake: often
-- none), their triggers post them as for any other save; when many do, the
-- triggers stand aside for these deletes and inserts (as for sp_clear_bills)
-- and the balances are rebuilt, which costs the same however many rows
-- changed. p_password_rows is the number of password rows the backup holds,
-- NULL for a backup without passwords: then every user keeps the password the
-- database has for his id. Remembered logins and sessions end, since the same
-- ids may now be other users.
DROP PROCEDURE IF EXISTS sp_restore_finish$$
CREATE PROCEDURE sp_restore_finish(IN p_keep INT, IN p_password_rows INT)
  MODIFIES SQL DATA
BEGIN
  -- Changed stock rows up to which posting them costs less than a rebuild of
  -- a large history (each takes about a millisecond; the rebuild of a million
  -- lines a minute or two).
  DECLARE c_post_limit INT DEFAULT 10000;
  DECLARE v_token CHAR(64) CHARSET ascii DEFAULT SHA2(RANDOM_BYTES(32), 256);
  DECLARE v_done BOOLEAN DEFAULT FALSE;
  DECLARE v_table VARCHAR(64);
  DECLARE v_rebuild BOOLEAN;
  DECLARE c CURSOR FOR
    SELECT CONCAT('tb_', SUBSTRING(TABLE_NAME, 12)) FROM information_schema.TABLES
     WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE 'tb\_restore\_%'
       AND TABLE_NAME NOT IN ('tb_restore_run', 'tb_restore_user_password');
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = TRUE;
  CALL sp_require_admin_session();
  IF @ck_restore IS NULL
     OR NOT EXISTS (SELECT 1 FROM tb_restore_run WHERE token = CONVERT(@ck_restore USING ascii)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '没有开始恢复数据，数据没有改变!';
  END IF;
  CALL sp_require_no_other_clients(p_keep);
  IF p_password_rows IS NOT NULL AND p_password_rows <> (SELECT COUNT(*) FROM tb_restore_user_password) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '备份中的密码没有完整地装入，数据没有改变!';
  END IF;
  DROP TEMPORARY TABLE IF EXISTS temp_restore_changes;
  CREATE TEMPORARY TABLE temp_restore_changes (
    table_name VARCHAR(64) NOT NULL,
    side TINYINT NOT NULL,
    id BIGINT NOT NULL,
    PRIMARY KEY (table_name, side, id)
  ) ENGINE = InnoDB;
  OPEN c;
  compare: LOOP
    FETCH c INTO v_table;
    IF v_done THEN
      LEAVE compare;
    END IF;
    CALL sp_restore_compare(v_table, c_post_limit);
  END LOOP;
  CLOSE c;
  -- A row updated in place moves no stock; one deleted and inserted again is posted twice.
  SET v_rebuild = (SELECT COALESCE(SUM(IF(side = -2, 2, side <> 2)) > c_post_limit OR MAX(side = 0), FALSE)
                     FROM temp_restore_changes
                    WHERE table_name IN ('tb_in_out_main', 'tb_in_out_detail', 'tb_store_begin'));
  BEGIN
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
      SET @ck_clearing_bills = NULL;
      DELETE FROM tb_bill_clearing WHERE token = v_token;
      DROP TEMPORARY TABLE IF EXISTS temp_restore_changes;
      RESIGNAL;
    END;
    IF v_rebuild THEN
      INSERT INTO tb_bill_clearing (token) VALUES (v_token);
      SET @ck_clearing_bills = v_token;
    END IF;
    SET v_done = FALSE;
    OPEN c;
    swap: LOOP
      FETCH c INTO v_table;
      IF v_done THEN
        LEAVE swap;
      END IF;
      CALL sp_restore_table(v_table);
    END LOOP;
    CLOSE c;
    IF p_password_rows IS NULL THEN
      DELETE FROM tb_user_password WHERE user_id NOT IN (SELECT id FROM tb_user);
    ELSE
      DELETE FROM tb_user_password;
      INSERT INTO tb_user_password SELECT * FROM tb_restore_user_password;
    END IF;
    SET @ck_clearing_bills = NULL;
    DELETE FROM tb_bill_clearing WHERE token = v_token;
  END;
  DROP TEMPORARY TABLE temp_restore_changes;
  -- Data nobody could log into again to put right is not taken (the
  -- caller's transaction rolls back).
  IF NOT EXISTS (SELECT 1 FROM tb_user u JOIN tb_user_password p ON p.user_id = u.id
                  WHERE u.role_id = 1 AND u.del = 0 AND u.is_stop = 0) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '备份中没有可以登录的系统管理员，数据没有改变!';
  END IF;
  DELETE FROM tb_login_token;
  DELETE FROM tb_login_session;
  DELETE FROM tb_restore_run;
  SET @ck_restore = NULL, @ck_login_session = NULL;
  IF v_rebuild THEN
    CALL sp_rebuild_balances();
  END IF;
END$$

-- Empties the scratch tables after a restore, whether it was finished or not
-- (a finished restore has ended every session, so this asks for none: it
-- takes away only rows the client account may put there anyway).
DROP PROCEDURE IF EXISTS sp_restore_clear$$
CREATE PROCEDURE sp_restore_clear()
  MODIFIES SQL DATA
BEGIN
  DECLARE v_done BOOLEAN DEFAULT FALSE;
  DECLARE v_scratch VARCHAR(64);
  DECLARE c CURSOR FOR
    SELECT TABLE_NAME FROM information_schema.TABLES
     WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE 'tb\_restore\_%' AND TABLE_NAME <> 'tb_restore_run';
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_done = TRUE;
  OPEN c;
  scratch: LOOP
    FETCH c INTO v_scratch;
    IF v_done THEN
      LEAVE scratch;
    END IF;
    CALL sp_exec_text(CONCAT('TRUNCATE TABLE `', v_scratch, '`'));
  END LOOP;
  CLOSE c;
  DELETE FROM tb_restore_run WHERE token = CONVERT(@ck_restore USING ascii);
  SET @ck_restore = NULL;
END$$

DELIMITER ;
