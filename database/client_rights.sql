-- Everything the client account may do in a stock-keeping database: the
-- rights of the role ck_client on the database this file is loaded into.
-- scripts/migrate loads it at the end of every run, after taking away all the
-- role held there before, so the role holds exactly these lines; the client
-- account has the role as its default role (scripts/client-account.sh) and
-- nothing else. Nothing is granted on the database as a whole, so a table,
-- view or routine that is not named here is out of the account's reach.
-- docs/database.md, "The client account", says why each line is safe;
-- tests/tst_client_account.cpp tries every line and everything beyond them.
-- One grant per line, in the form the test reads: GRANT <rights> ON
-- [PROCEDURE ]<name> TO ck_client;
CREATE ROLE IF NOT EXISTS ck_client;

-- The business's own rows, which the program reads and writes.
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_company TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_depart TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_employee TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_role TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_role_rights TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_user TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_user_log TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_report TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_unit TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_store TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_store_position TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_goods_class TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_customer_class TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_goods TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_customer TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_store_begin TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_in_out_main TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_in_out_detail TO ck_client;
GRANT SELECT, INSERT, UPDATE, DELETE ON tb_bill_no TO ck_client;

-- Read only: the modules rights are granted on, the movement rules, the
-- balances and stock cards that the triggers keep, the schema version, the
-- shared result tables (each call fills a temporary table of the same name)
-- and the bill-line view.
GRANT SELECT ON tb_module TO ck_client;
GRANT SELECT ON tb_stock_rule TO ck_client;
GRANT SELECT ON tb_stock_balance TO ck_client;
GRANT SELECT ON tb_stock_month TO ck_client;
GRANT SELECT ON tb_stock_start TO ck_client;
GRANT SELECT ON tb_stock_checkpoint TO ck_client;
GRANT SELECT ON tb_borrow_balance TO ck_client;
GRANT SELECT ON tb_bill_day TO ck_client;
GRANT SELECT ON tb_schema_version TO ck_client;
GRANT SELECT ON tb_store_mx TO ck_client;
GRANT SELECT ON tb_borrow_goods TO ck_client;
GRANT SELECT ON v_in_out_detail TO ck_client;

-- A restore's scratch tables: the program fills them with a backup's rows and
-- counts them; only sp_restore_finish, in an administrator's session, moves
-- them into the tables. The passwords' scratch table can be filled, never read.
GRANT SELECT, INSERT ON tb_restore_company TO ck_client;
GRANT SELECT, INSERT ON tb_restore_depart TO ck_client;
GRANT SELECT, INSERT ON tb_restore_employee TO ck_client;
GRANT SELECT, INSERT ON tb_restore_role TO ck_client;
GRANT SELECT, INSERT ON tb_restore_role_rights TO ck_client;
GRANT SELECT, INSERT ON tb_restore_user TO ck_client;
GRANT SELECT, INSERT ON tb_restore_user_log TO ck_client;
GRANT SELECT, INSERT ON tb_restore_report TO ck_client;
GRANT SELECT, INSERT ON tb_restore_unit TO ck_client;
GRANT SELECT, INSERT ON tb_restore_store TO ck_client;
GRANT SELECT, INSERT ON tb_restore_store_position TO ck_client;
GRANT SELECT, INSERT ON tb_restore_goods_class TO ck_client;
GRANT SELECT, INSERT ON tb_restore_customer_class TO ck_client;
GRANT SELECT, INSERT ON tb_restore_goods TO ck_client;
GRANT SELECT, INSERT ON tb_restore_customer TO ck_client;
GRANT SELECT, INSERT ON tb_restore_store_begin TO ck_client;
GRANT SELECT, INSERT ON tb_restore_in_out_main TO ck_client;
GRANT SELECT, INSERT ON tb_restore_in_out_detail TO ck_client;
GRANT SELECT, INSERT ON tb_restore_bill_no TO ck_client;
GRANT INSERT ON tb_restore_user_password TO ck_client;
-- The record of the backups made, which the home page reads and each backup adds to.
GRANT SELECT, INSERT ON tb_backup_log TO ck_client;

-- The routines the program calls. Each takes numbers, dates, names or
-- passwords as values, never statement text.
GRANT EXECUTE ON PROCEDURE sp_create_session_tables TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_store_goods TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_store_hz TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_store_mx TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_get_borrow_in TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_get_borrow_out TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_get_goods_store TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_post_bill_lines TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_clear_bills TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_login TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_login_remembered TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_forget_login TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_set_user_password TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_backup_passwords TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_restore_begin TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_restore_finish TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_restore_clear TO ck_client;
