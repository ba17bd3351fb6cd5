-- Backups and restores made from inside the program (docs/backups.md).
--
-- Login sessions: every successful login hands its connection a random token
-- in the session variable @ck_login_session, and the server keeps only the
-- token's SHA-256 here. What only an administrator may do on the server side
-- (reading the password hashes into a backup, replacing every table with a
-- backup's rows) asks for the token of a session whose user is an
-- administrator now. The client account can neither read nor write this table.
CREATE TABLE tb_login_session (
  token_hash char(64) CHARACTER SET ascii NOT NULL,
  user_id int NOT NULL,
  created_at datetime NOT NULL,
  PRIMARY KEY (token_hash),
  KEY ix_login_session_time (created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The backups made of this database, newest last: the home page shows the
-- date of the last one. It is no part of a backup, so a restore keeps the
-- record of every backup, the one made just before the restore among them.
CREATE TABLE tb_backup_log (
  id int NOT NULL AUTO_INCREMENT,
  made_at datetime NOT NULL,
  file_name varchar(255) NOT NULL,
  file_size bigint NOT NULL,
  kind varchar(20) NOT NULL,
  made_by varchar(30) DEFAULT NULL,
  PRIMARY KEY (id),
  KEY ix_backup_log_time (made_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- A restore in progress: sp_restore_begin puts a random token here and into
-- the session variable @ck_restore; sp_restore_finish swaps the scratch rows
-- in only for that token, so nothing but a restore begun on the same
-- connection can empty the tables.
CREATE TABLE tb_restore_run (
  token char(64) CHARACTER SET ascii NOT NULL,
  started_at datetime NOT NULL,
  PRIMARY KEY (token)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The scratch tables of a restore, one per table a backup holds, named
-- tb_restore_ + the table's name without tb_. A table is in a backup exactly
-- when it has one. sp_restore_begin makes each again like its table before
-- every restore, so they follow later changes of the tables; a new table of
-- the business's rows gets its scratch table in the migration that adds it.
CREATE TABLE tb_restore_company LIKE tb_company;
CREATE TABLE tb_restore_depart LIKE tb_depart;
CREATE TABLE tb_restore_employee LIKE tb_employee;
CREATE TABLE tb_restore_role LIKE tb_role;
CREATE TABLE tb_restore_role_rights LIKE tb_role_rights;
CREATE TABLE tb_restore_user LIKE tb_user;
CREATE TABLE tb_restore_user_password LIKE tb_user_password;
CREATE TABLE tb_restore_user_log LIKE tb_user_log;
CREATE TABLE tb_restore_report LIKE tb_report;
CREATE TABLE tb_restore_unit LIKE tb_unit;
CREATE TABLE tb_restore_store LIKE tb_store;
CREATE TABLE tb_restore_store_position LIKE tb_store_position;
CREATE TABLE tb_restore_goods_class LIKE tb_goods_class;
CREATE TABLE tb_restore_customer_class LIKE tb_customer_class;
CREATE TABLE tb_restore_goods LIKE tb_goods;
CREATE TABLE tb_restore_customer LIKE tb_customer;
CREATE TABLE tb_restore_store_begin LIKE tb_store_begin;
CREATE TABLE tb_restore_in_out_main LIKE tb_in_out_main;
CREATE TABLE tb_restore_in_out_detail LIKE tb_in_out_detail;
CREATE TABLE tb_restore_bill_no LIKE tb_bill_no;
