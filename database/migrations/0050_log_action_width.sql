-- A log row of an import names the file and the counts of rows added and
-- changed ("导入 货品资料.xlsx：新增 120 条，更新 8 条"), longer than the 30
-- characters an action had room for.
ALTER TABLE tb_user_log
  MODIFY action varchar(255) DEFAULT NULL;
