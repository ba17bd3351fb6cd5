-- Clearing every bill deletes the one row of tb_bill_set: the foreign keys
-- below take every header and line with it. The server fires no trigger
-- for rows deleted by a foreign key, so the bill tables' delete triggers,
-- whose mere call doubled the time of deleting a line, are not called a
-- million times; the deletion stays in the clearing's transaction and is
-- undone with it. Nothing else deletes that row: the client account may not
-- read or write the table. The column is 1 on every row (its default); a
-- row written with another value (NULL) is cleared by a plain delete.
CREATE TABLE tb_bill_set (
  id tinyint NOT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
INSERT INTO tb_bill_set (id) VALUES (1);

-- Every row gets the default, so the keys hold; without the checks the
-- server adds them in place instead of copying the tables.
SET SESSION foreign_key_checks = 0;
ALTER TABLE tb_in_out_main ADD COLUMN bill_set tinyint DEFAULT 1,
  ADD CONSTRAINT fk_main_bill_set FOREIGN KEY (bill_set) REFERENCES tb_bill_set (id) ON DELETE CASCADE;
ALTER TABLE tb_in_out_detail ADD COLUMN bill_set tinyint DEFAULT 1,
  ADD CONSTRAINT fk_detail_bill_set FOREIGN KEY (bill_set) REFERENCES tb_bill_set (id) ON DELETE CASCADE;
SET SESSION foreign_key_checks = 1;
