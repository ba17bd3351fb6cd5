-- The guids of bill lines written before their header (a line whose main_id
-- the insert trigger found no header for: a restore's or an import's rows in
-- any order, a line moved to a guid of no bill). A header's insert trigger
-- looks here for lines to adopt instead of at the lines themselves: any read
-- of the line table inside that trigger locks a range of one of its indexes
-- until the commit, and the next client's new header or new lines waited for
-- it. Rows stay after their lines are gone; a header of such a guid then
-- finds nothing to adopt and takes the row away.
CREATE TABLE tb_line_before_header (
  guid varchar(50) NOT NULL,
  PRIMARY KEY (guid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

INSERT INTO tb_line_before_header (guid)
SELECT DISTINCT guid FROM tb_in_out_detail WHERE main_id IS NULL AND guid IS NOT NULL;
