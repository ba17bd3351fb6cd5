-- A header's lines are read for their goods, quantity and amount (the
-- borrowing lists, the partial months of the movement reports, posting a
-- whole bill): the key on main_id carries those three columns, so the lines
-- are read from the key alone, a bill's lines side by side, without a lookup
-- of each line's row. It replaces the plain key on main_id, its prefix.
ALTER TABLE tb_in_out_detail DROP KEY ix_detail_main, ADD KEY ix_detail_main (main_id, goods_id, quantity, amount);
