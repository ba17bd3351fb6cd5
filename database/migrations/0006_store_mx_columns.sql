-- The first release made the shared movement-detail result narrower than the
-- columns it copies (store, employee and creator names, the bill memo); a new
-- database has them as wide as their sources.
ALTER TABLE tb_store_mx
  MODIFY store_name varchar(30) DEFAULT NULL,
  MODIFY emp_name varchar(30) DEFAULT NULL,
  MODIFY creator varchar(30) DEFAULT NULL,
  MODIFY memo varchar(255) DEFAULT NULL;
