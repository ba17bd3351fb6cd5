-- The clearing of every bill (sp_clear_bills) lets the balance triggers stand
-- aside for its own deletes only: it puts a random token here and into the
-- session variable @ck_clearing_bills, and the delete triggers stand aside
-- only when the variable holds a token of this table. The client account can
-- set the variable but neither read nor write this table, so it cannot
-- silence the triggers for deletes of its own.
CREATE TABLE tb_bill_clearing (
  token char(64) CHARACTER SET ascii NOT NULL,
  PRIMARY KEY (token)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
