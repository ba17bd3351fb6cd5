#!/usr/bin/env bash
# The shared server of an office, done as docs/deployment.md says on servers
# started for the test: scripts/server-setup on a server as a distribution
# installs it, the client account's reach and rights, a backup with bills
# restored onto an empty server (same rows, same stock figures), and
# scripts/db serving a network address for a chosen subnet only.
. "$(dirname "$0")/lib.sh"

password="Of'fice\\Pw12"
office_port=$(free_port)
start_bare_server "$work/office" "$office_port"
office=(--no-defaults --socket="$work/office/mysqld.sock" -u "$me")
as_client() { # port password [mariadb options] - statements on stdin or -e
  local port=$1 pw=$2
  shift 2
  mariadb --no-defaults -h 127.0.0.1 -P "$port" -u pc_client -p"$pw" --default-character-set=utf8mb4 -N -B "$@"
}
# Every mariadb client that scripts/server-setup runs is logged with its arguments.
shim=$work/shim
mkdir -p "$shim"
for tool in mariadb mariadb-dump; do
  printf '#!/bin/sh\nprintf "%%s\\n" "%s $*" >>"%s"\nexec "%s" "$@"\n' "$tool" "$work/commands.log" \
    "$(command -v "$tool")" >"$shim/$tool"
  chmod +x "$shim/$tool"
done
setup() { # admin-options... ; passes CK_DB_PASSWORD
  CK_DB_PASSWORD=$password PATH="$shim:$PATH" "$root/scripts/server-setup" --clients 127.0.0.0/24 \
    --backup-dir "$work/backups" -- "$@" 2>&1
}

# Set-up of a fresh server: the database, and the account with the client's rights.
out=$(setup "${office[@]}") || fail "server-setup: $out"
check_contains "$out" "ck_db is at version" "server-setup"
check_contains "$out" "open TCP port $office_port" "server-setup"
check_eq "$(mariadb "${office[@]}" -N -B -e "SELECT Host FROM mysql.user WHERE User = 'pc_client' ORDER BY Host")" \
  $'127.0.0.0/255.255.255.0\nlocalhost' "server-setup: hosts of the account"
check_eq "$(mariadb "${office[@]}" -N -B -r -e "SHOW GRANTS FOR 'pc_client'@'127.0.0.0/255.255.255.0'" |
  sed 's/ IDENTIFIED BY PASSWORD .*//')" \
  "GRANT \`ck_client\` TO \`pc_client\`@\`127.0.0.0/255.255.255.0\`
GRANT USAGE ON *.* TO \`pc_client\`@\`127.0.0.0/255.255.255.0\`
SET DEFAULT ROLE \`ck_client\` FOR \`pc_client\`@\`127.0.0.0/255.255.255.0\`" \
  "server-setup: rights of the account (the client's role, database/client_rights.sql)"
check_contains "$(mariadb "${office[@]}" -N -B -r -e "SHOW GRANTS FOR ck_client")" \
  "GRANT SELECT, INSERT, UPDATE, DELETE ON \`ck_db\`.\`tb_goods\` TO \`ck_client\`" "server-setup: the client's role"
check_lacks "$(cat "$work/commands.log")" "$password" "server-setup: the command lines it ran"
check_lacks "$out" "$password" "server-setup: what it prints"
check_eq "$(as_client "$office_port" "$password" ck_db -e "SELECT company_name FROM tb_company")" 我的公司 \
  "the client account reads the database"
mariadb "${office[@]}" -e "CREATE DATABASE ckxdb; CREATE DATABASE payroll"
for other in ckxdb payroll; do
  as_client "$office_port" "$password" "$other" -e "SELECT 1" >/dev/null 2>&1 &&
    fail "the client account reaches the database $other"
done
out=$(setup "${office[@]}") || fail "second server-setup: $out"
check_lacks "$out" applying "second server-setup"
pass "server-setup prepares a database and a client account that reaches it alone"

# Bills saved by the client account; the figures it reads from the routines.
as_client "$office_port" "$password" ck_db <<'SQL'
INSERT INTO tb_goods_class (id, class_no, class_name, parent_id) VALUES (10, '000001', '五金', 1);
INSERT INTO tb_goods (id, class_id, goods_no, goods_name) VALUES (1, 10, 'G1', '扳手'), (2, 10, 'G2', '钳子'), (3, 1, 'G3', '纸');
INSERT INTO tb_store (id, store_no, store_name) VALUES (1, '01', '主仓'), (2, '02', '门店');
INSERT INTO tb_customer (id, class_id, customer_no, customer_name) VALUES (1, 1, 'C1', 'O''Neil 商行');
INSERT INTO tb_store_begin (store_id, goods_id, quantity, price, amount) VALUES (1, 1, 10, 5, 50), (2, 3, 4, 1, 4);
INSERT INTO tb_in_out_main (create_date, sign, in_store_id, out_store_id, customer_id, bill_no, guid) VALUES
  ('2025-01-05 09:00', 0, 1, NULL, 1, 'CGYK202501050001', 'B1'),
  ('2025-01-20 10:00', 11, NULL, 1, 1, 'XSCK202501200001', 'B2'),
  ('2025-02-03 11:00', 19, 2, 1, NULL, 'CKDB202502030001', 'B3'),
  ('2025-02-14 12:00', 15, NULL, 2, 1, 'JHCK202502140001', 'B4'),
  ('2025-03-01 08:30', 5, 2, NULL, 1, 'JCHY202503010001', 'B5'),
  ('2025-03-09 16:00', 20, 1, NULL, NULL, 'KCPD202503090001', 'B6');
INSERT INTO tb_in_out_detail (guid, goods_id, quantity, price, amount, memo) VALUES
  ('B1', 1, 20, 5.5, 110, '首批'), ('B1', 2, 8, 12.25, 98, NULL),
  ('B2', 1, 7, 5.3333, 37.33, NULL), ('B2', 2, 3, 12.25, 36.75, NULL),
  ('B3', 1, 5, 5.3333, 26.67, NULL), ('B4', 1, 2, 5.3333, 10.67, '借给'),
  ('B5', 1, 1, 5.3333, 5.33, NULL), ('B6', 2, -1, 12.25, -12.25, '盘亏');
INSERT INTO tb_report (formtype, report_name, report_path, report_file) VALUES
  ('采购入库', '单据', 'report/单据.fr3', UNHEX('00FF10270D0AE4B8AD5C27'));
SQL
figures() { # port password
  as_client "$1" "$2" ck_db -e "CALL sp_store_goods(0,0,0);
    SELECT goods_id, store_id, quantity * 1e0, amount * 1e0 FROM temp_store_goods ORDER BY id;
    CALL sp_store_hz('2025-02-01','2025-03-05',0,0,0);
    SELECT goods_id, store_id, start_quantity * 1e0, in_quantity * 1e0, out_quantity * 1e0, end_amount * 1e0
      FROM temp_store_hz2 ORDER BY id;
    CALL sp_store_mx('2025-01-01','2025-04-01',1,0,1,0);
    SELECT IF(x.line_id IS NULL, '期初结存', IF(x.side = 1, d.in_reason, d.out_reason)), m.bill_no, c.customer_name,
           SUM(x.change_quantity) OVER w * 1e0, SUM(x.change_amount) OVER w * 1e0
      FROM tb_store_mx x LEFT JOIN tb_in_out_detail d ON d.id = x.line_id
      LEFT JOIN tb_in_out_main m ON m.id = d.main_id LEFT JOIN tb_customer c ON c.id = m.customer_id
    WINDOW w AS (PARTITION BY x.goods_id, x.store_id ORDER BY x.id) ORDER BY x.id;
    CALL sp_get_borrow_out(0,0,0);
    SELECT goods_id, store_id, quantity * 1e0 FROM tb_borrow_goods WHERE quantity <> 0 ORDER BY id;
    SELECT HEX(report_file) FROM tb_report"
}
expected=$(figures "$office_port" "$password")
check_contains "$expected" $'1\t1\t18\t96' "stock of goods 1 in store 1"
check_contains "$expected" $'1\t2\t1' "goods 1 still lent from store 2"
check_contains "$expected" 00FF10270D0AE4B8AD5C27 "the template's bytes"
# Every row of ck_db, one INSERT a row. The quarterly stock cards are left
# out: a quarter is computed when first needed, and the rebuild after the
# restore computes every quarter of the history, so the two servers hold
# different quarters of the same figures (the stock figures above compare what they give).
table_rows() {
  mariadb-dump "$@" --default-character-set=utf8mb4 --no-create-info --skip-comments --compact \
    --skip-extended-insert --hex-blob --ignore-table=ck_db.tb_schema_version --ignore-table=ck_db.tb_stock_start \
    --ignore-table=ck_db.tb_stock_checkpoint ck_db
}
rows_before=$(table_rows "${office[@]}")

# The backup as the office's page says, restored onto an empty server whose
# administrator differs from the one that loaded the routines.
mariadb-dump "${office[@]}" --single-transaction --routines --triggers --hex-blob \
  --default-character-set=utf8mb4 ck_db >"$work/ck_db-backup.sql"
sed -i "s/\`$me\`@\`localhost\`/\`ckadmin\`@\`%\`/g" "$work/ck_db-backup.sql"
spare_port=$(free_port)
start_bare_server "$work/spare" "$spare_port"
spare=(--no-defaults --socket="$work/spare/mysqld.sock" -u "$me")
mariadb "${spare[@]}" -e "CREATE DATABASE ck_db DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
mariadb "${spare[@]}" --default-character-set=utf8mb4 ck_db <"$work/ck_db-backup.sql"
mariadb "${spare[@]}" ck_db -e "CALL sp_store_goods(0,0,0)" >/dev/null 2>&1 &&
  fail "routines of a definer that does not exist ran"
out=$(setup "${spare[@]}") || fail "server-setup after the restore: $out"
check_contains "$out" "definer that is no account here" "server-setup after the restore"
check_eq "$(figures "$spare_port" "$password")" "$expected" "figures of the restored database"
check_eq "$(table_rows "${spare[@]}")" "$rows_before" "rows of the restored database"
pass "a backup restored onto an empty server gives the same rows and stock figures"

# scripts/db serving a network: it listens on the given address only and lets
# the client account in from the given subnet only.
lan_port=$(free_port)
lan() { CK_DB_DIR="$work/lan" CK_DB_PORT=$lan_port CK_DB_PASSWORD=$password "$root/scripts/db" "$@" 2>&1; }
cleanups+=("lan stop >/dev/null")
out=$(lan start --listen 0.0.0.0) && fail "a network server without clients was started: $out"
out=$(lan start --listen 127.0.0.2 --clients "10.0.0.0/8;drop") && fail "a bad client pattern was taken: $out"
out=$(lan start --listen 127.0.0.2 --clients 127.0.0.0/24) || fail "db start --listen: $out"
# A desktop at 127.0.0.3 of the subnet: socat relays a local port to the
# server from that address (the mariadb client cannot choose its own).
desk_port=$(free_port)
socat TCP-LISTEN:"$desk_port",bind=127.0.0.1,reuseaddr,fork TCP:127.0.0.2:"$lan_port",bind=127.0.0.3 &
cleanups+=("kill $!")
for _ in $(seq 1 100); do
  python3 -c "import socket,sys; sys.exit(socket.socket().connect_ex(('127.0.0.1', $desk_port)))" && break
  sleep 0.1
done
from() { # server address, port
  mariadb --no-defaults -h "$1" -P "$2" -u pc_client -p"$password" -N -B ck_db -e "SELECT company_name FROM tb_company" 2>&1
}
check_eq "$(from 127.0.0.1 "$desk_port")" 我的公司 "a desktop of the subnet"
check_contains "$(from 127.0.0.1 "$lan_port")" "Can't connect" "the address the server does not listen on"
out=$(lan stop) && out=$(lan start) || fail "restart: $out"
check_eq "$(from 127.0.0.1 "$desk_port")" 我的公司 "a desktop of the subnet after a restart"
out=$(lan stop) && out=$(lan start --listen 127.0.0.2 --clients 10.0.0.0/8) || fail "restart: $out"
check_contains "$(from 127.0.0.1 "$desk_port")" "'127.0.0.3' is not allowed to connect" "a desktop outside the subnet"
pass "scripts/db serves the chosen address and lets in the chosen subnet only"
