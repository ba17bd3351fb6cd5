-- Sales issues (11) and sales returns (1) keep the selling price apart from
-- the cost: price and amount stay the cost at which goods leave or come back
-- into the store, sale_price and sale_amount are what the customer pays.
-- Lines saved before carried one price, which becomes both, so every report
-- reads them as it did.
ALTER TABLE tb_in_out_detail
  ADD COLUMN sale_price decimal(20,10) DEFAULT NULL,
  ADD COLUMN sale_amount decimal(20,10) DEFAULT NULL;

UPDATE tb_in_out_detail d JOIN tb_in_out_main m ON m.guid = d.guid
   SET d.sale_price = d.price, d.sale_amount = d.amount
 WHERE m.sign IN (1, 11);

-- The customer's last price of a goods: the goods' lines from the newest back.
ALTER TABLE tb_in_out_main ADD KEY ix_main_customer_sign (customer_id, sign);
