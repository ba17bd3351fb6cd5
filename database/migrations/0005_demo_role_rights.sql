-- The first release let the demo role (role 2, the published "体验一下"
-- login) open "公司信息" and "清除数据", which change the database after the
-- read check; a new database has never given it that. Rows still as the first
-- release seeded them lose the read right; rows an office has changed since
-- stay as they are.
UPDATE tb_role_rights SET can_read = 0
 WHERE role_id = 2 AND module IN ('公司信息', '清除数据')
   AND can_read = 1 AND can_edit = 0 AND can_del = 0 AND can_print = 1 AND can_export = 1;
