-- Bill lines join their header through its integer id (main_id) rather than
-- through the text guid: every line of an older database gets the id of the
-- header whose guid it carries (the first, should two share one), and the
-- column an index, so that a bill's lines are found by its id.
UPDATE tb_in_out_detail d
   SET d.main_id = (SELECT MIN(m.id) FROM tb_in_out_main m WHERE m.guid = d.guid)
 WHERE d.main_id IS NULL;

ALTER TABLE tb_in_out_detail ADD KEY ix_detail_main (main_id);
