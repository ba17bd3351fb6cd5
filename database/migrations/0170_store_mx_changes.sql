-- The movement detail's result holds numbers only, each row with its signed
-- change, and the client adds up the balances (sp_store_mx fills a temporary
-- table of this name). The shared table gets the new columns, so that a
-- session reading it before its first call (the screen's "刷新") finds an
-- empty result rather than an error; the older columns stay for clients that
-- still read them.
ALTER TABLE tb_store_mx
  ADD COLUMN line_id int DEFAULT NULL,
  ADD COLUMN side int DEFAULT NULL,
  ADD COLUMN change_quantity decimal(30,10) DEFAULT NULL,
  ADD COLUMN change_amount decimal(30,10) DEFAULT NULL;
