-- The sales reports and "销售毛利表" add up each sales line's selling amount
-- beside its quantity and cost: the key on main_id carries sale_amount too,
-- so those sums are read from the key alone, as the quantity and cost sums
-- are, instead of looking up every line's row (twice the time over three
-- years of lines). It replaces the key of the same name, its prefix.
ALTER TABLE tb_in_out_detail DROP KEY ix_detail_main,
  ADD KEY ix_detail_main (main_id, goods_id, quantity, amount, sale_amount);
