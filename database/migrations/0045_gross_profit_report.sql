-- "销售毛利表" is a module of rights like every report. The demo role may
-- open, print and export it as it may every other report; every other role
-- with rights rows gets one with no right, so that its rights dialog lists
-- the report (the administrator holds every right without rows).
INSERT INTO tb_module (module_name) VALUES ('销售毛利表');

INSERT INTO tb_role_rights (role_id, module, create_date, is_stop, can_read, can_edit, can_del, can_print, can_export)
SELECT role_id, '销售毛利表', NOW(), 0, role_id = 2, 0, 0, role_id = 2, role_id = 2
  FROM tb_role_rights
 WHERE role_id <> 1
 GROUP BY role_id
 ORDER BY role_id;
