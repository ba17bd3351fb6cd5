#!/usr/bin/env bash
# Schema versions and migrations (scripts/migrate) on the test server, with a
# copy of the database files and two small migrations of its own: applied
# once each and in order, kept data, routines applied again only when they
# change, stock balances right afterwards, and the refusals.
. "$(dirname "$0")/lib.sh"

files=$work/database
mkdir -p "$files/migrations"
cp "$root"/database/{schema,seed,routines}.sql "$files/"
# The copy's baseline is the repository's database as its own migrations
# leave it: the routines need the tables those create.
cat "$root"/database/migrations/[0-9]*.sql >>"$files/seed.sql"
# The client's rights on these files' objects.
cat >"$files/client_rights.sql" <<'SQL'
CREATE ROLE IF NOT EXISTS ck_client;
GRANT SELECT, INSERT ON tb_goods TO ck_client;
GRANT EXECUTE ON PROCEDURE sp_store_goods TO ck_client;
SQL
# 0002 needs the column 0001 adds, so the order shows; its data change turns
# quantities into thousandths, which only a rebuild puts into the balances.
cat >"$files/migrations/0001_goods_weight.sql" <<'SQL'
ALTER TABLE tb_goods ADD COLUMN weight decimal(10,3) DEFAULT NULL;
SQL
cat >"$files/migrations/0002_weights_required_lines_in_thousandths.sql" <<'SQL'
UPDATE tb_goods SET weight = 0 WHERE weight IS NULL;
ALTER TABLE tb_goods MODIFY weight decimal(12,3) NOT NULL DEFAULT 0;
UPDATE tb_in_out_detail SET quantity = quantity * 1000;
SQL

migrate() { "$root/scripts/migrate" --files "$files" "$@" -- "${admin_args[@]}" 2>&1; }
versions() { admin -N -B "$1" -e "SELECT script, COALESCE(version, '-') FROM tb_schema_version ORDER BY version IS NULL, version"; }
q() { admin -N -B "$1" -e "$2"; }
stock() { q "$1" "CALL sp_store_goods(0,0,0); SELECT goods_id, store_id, quantity * 1e0, amount * 1e0 FROM temp_store_goods"; }
# Balances as the triggers left them and as a rebuild gives them.
balances_equal_rebuild() {
  local before
  before=$(q "$1" "SELECT * FROM tb_stock_balance ORDER BY 1, 2; SELECT * FROM tb_stock_month ORDER BY 1, 2, 3")
  q "$1" "CALL sp_rebuild_balances()"
  check_eq "$before" "$(q "$1" "SELECT * FROM tb_stock_balance ORDER BY 1, 2; SELECT * FROM tb_stock_month ORDER BY 1, 2, 3")" \
    "$2: balances differ from a rebuild"
}
fill() { # two goods, opening stock and a receipt and an issue in store 1
  q "$1" "INSERT INTO tb_store (id, store_no, store_name) VALUES (1, '01', '主仓');
    INSERT INTO tb_goods (id, class_id, goods_no, goods_name) VALUES (1, 1, 'G1', '扳手'), (2, 1, 'G2', '钳子');
    INSERT INTO tb_store_begin (store_id, goods_id, quantity, price, amount) VALUES (1, 1, 5, 2, 10);
    INSERT INTO tb_in_out_main (create_date, sign, in_store_id, bill_no, guid) VALUES ('2025-03-01', 0, 1, 'CGYK202503010001', 'H1');
    INSERT INTO tb_in_out_detail (guid, goods_id, quantity, price, amount) VALUES ('H1', 1, 3, 2, 6), ('H1', 2, 7, 1, 7);
    INSERT INTO tb_in_out_main (create_date, sign, out_store_id, bill_no, guid) VALUES ('2025-03-02', 11, 1, 'XSCK202503020001', 'H2');
    INSERT INTO tb_in_out_detail (guid, goods_id, quantity, price, amount) VALUES ('H2', 1, 2, 2, 4);"
}
drop() { admin -e "DROP DATABASE IF EXISTS \`$1\`"; }
for d in new old legacy broken foreign; do cleanups+=("drop ck_t_mig_$d"); drop ck_t_mig_$d; done

# A new database: the baseline, every migration in order, the routines.
out=$(migrate ck_t_mig_new) || fail "new database: $out"
check_eq "$(versions ck_t_mig_new)" $'baseline\t0\n0001_goods_weight.sql\t1\n0002_weights_required_lines_in_thousandths.sql\t2\nroutines.sql\t-' \
  "new database: recorded versions"
check_eq "$(q ck_t_mig_new "SELECT COLUMN_TYPE, IS_NULLABLE FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA = 'ck_t_mig_new' AND TABLE_NAME = 'tb_goods' AND COLUMN_NAME = 'weight'")" $'decimal(12,3)\tNO' \
  "new database: the migrations' column"
check_eq "$(q ck_t_mig_new "SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = 'ck_t_mig_new'")" 12 \
  "new database: triggers"
check_eq "$(q ck_t_mig_new "SELECT company_name FROM tb_company")" 我的公司 "new database: seed rows"
recorded=$(versions ck_t_mig_new; q ck_t_mig_new "SELECT applied_at FROM tb_schema_version")
out=$(migrate ck_t_mig_new) || fail "second run: $out"
check_lacks "$out" applying "second run of an up-to-date database"
check_eq "$(versions ck_t_mig_new; q ck_t_mig_new "SELECT applied_at FROM tb_schema_version")" "$recorded" \
  "second run: records untouched"
rights() {
  q "$1" "SELECT table_name, privilege_type FROM information_schema.TABLE_PRIVILEGES
      WHERE grantee = '''ck_client''@''''' AND table_schema = '$1'
    UNION ALL SELECT routine_name, proc_priv FROM mysql.procs_priv WHERE user = 'ck_client' AND db = '$1' ORDER BY 1, 2"
}
check_eq "$(rights ck_t_mig_new)" $'sp_store_goods\tExecute\ntb_goods\tINSERT\ntb_goods\tSELECT' "new database: the client's rights"
pass "a new database gets the baseline, every migration in order and the routines, once"

# Every run leaves the client exactly the rights of client_rights.sql, also
# when nothing else is applied.
cat >"$files/client_rights.sql" <<'SQL'
CREATE ROLE IF NOT EXISTS ck_client;
GRANT SELECT ON tb_store TO ck_client;
SQL
out=$(migrate ck_t_mig_new) || fail "changed rights: $out"
check_lacks "$out" applying "changed rights"
check_eq "$(rights ck_t_mig_new)" $'tb_store\tSELECT' "changed rights: what the client may do"
pass "every run gives the client exactly the rights of client_rights.sql"

# A database of an earlier version, in use with triggers and bills: it gets
# only what it lacks, a backup first, and keeps every row.
migrate --target 1 ck_t_mig_old >/dev/null || fail "old database"
admin ck_t_mig_old <"$files/routines.sql"
fill ck_t_mig_old
check_eq "$(stock ck_t_mig_old)" $'1\t1\t6\t12\n2\t1\t7\t7' "old database: stock before the upgrade"
counts="SELECT (SELECT COUNT(*) FROM tb_goods), (SELECT COUNT(*) FROM tb_store_begin),
  (SELECT COUNT(*) FROM tb_in_out_main), (SELECT COUNT(*) FROM tb_in_out_detail), (SELECT COUNT(*) FROM tb_module)"
rows_before=$(q ck_t_mig_old "$counts")
out=$(migrate --backup-dir "$work/backups" ck_t_mig_old) || fail "upgrade: $out"
check_contains "$out" "applying 0002_weights" "upgrade"
check_lacks "$out" "applying 0001" "upgrade"
check_lacks "$out" "applying schema.sql" "upgrade"
check_eq "$(q ck_t_mig_old "$counts")" "$rows_before" "upgrade: row counts"
check_eq "$(q ck_t_mig_old "SELECT guid, goods_id, quantity * 1e0, amount * 1e0 FROM tb_in_out_detail ORDER BY id")" \
  $'H1\t1\t3000\t6\nH1\t2\t7000\t7\nH2\t1\t2000\t4' "upgrade: the migration's change of the lines"
check_eq "$(stock ck_t_mig_old)" $'1\t1\t1005\t12\n2\t1\t7000\t7' "upgrade: stock after the upgrade"
balances_equal_rebuild ck_t_mig_old "upgrade"
q ck_t_mig_old "INSERT INTO tb_in_out_detail (guid, goods_id, quantity, price, amount) VALUES ('H2', 2, 1000, 1, 1)"
check_eq "$(stock ck_t_mig_old)" $'1\t1\t1005\t12\n2\t1\t6000\t6' "upgrade: triggers after the upgrade"
backups=("$work"/backups/ck_t_mig_old-version1-*.sql)
[ -f "${backups[0]}" ] || fail "upgrade: no backup in $work/backups"
check_eq "$(stat -c %a "${backups[0]}")" 600 "upgrade: the backup is for its owner's eyes only"
check_contains "$(cat "${backups[0]}")" "'XSCK202503020001'" "upgrade: the backup's bills"
check_lacks "$(cat "${backups[0]}")" "weight\` decimal(12,3)" "upgrade: the backup is of version 1"
pass "an old database gets only the migrations it lacks, after a backup, and keeps its rows and right balances"

# Routines are applied again when their file changes, and only then; a
# changed migration that was applied already is reported, not applied again.
echo "-- changed" >>"$files/routines.sql"
out=$(migrate ck_t_mig_new) || fail "changed routines: $out"
check_eq "$(grep -c applying <<<"$out")" 1 "changed routines: what was applied"
check_contains "$out" "applying routines.sql" "changed routines"
check_eq "$(q ck_t_mig_new "SELECT checksum FROM tb_schema_version WHERE script = 'routines.sql'")" \
  "$(sha256sum "$files/routines.sql" | cut -c1-64)" "changed routines: recorded checksum"
echo "-- edited" >>"$files/migrations/0001_goods_weight.sql"
out=$(migrate ck_t_mig_new) || fail "changed migration: $out"
check_lacks "$out" applying "changed migration"
check_contains "$out" "0001_goods_weight.sql changed after ck_t_mig_new applied it" "changed migration"
pass "routines are applied again only when they change; an edited migration is reported"

# A database from before versioning is taken as the baseline and upgraded.
admin -e "CREATE DATABASE ck_t_mig_legacy DEFAULT CHARACTER SET utf8mb4"
# The routines last: they read columns that the copy's seed (with the
# repository's migrations) adds.
for f in schema seed routines; do admin ck_t_mig_legacy <"$files/$f.sql"; done
fill ck_t_mig_legacy
out=$(migrate ck_t_mig_legacy) || fail "legacy: $out"
check_contains "$out" "taking it as the baseline" "legacy"
check_eq "$(versions ck_t_mig_legacy | cut -f1 | paste -sd ' ')" \
  "baseline 0001_goods_weight.sql 0002_weights_required_lines_in_thousandths.sql routines.sql" "legacy: versions"
check_eq "$(stock ck_t_mig_legacy)" $'1\t1\t1005\t12\n2\t1\t7000\t7' "legacy: stock"
balances_equal_rebuild ck_t_mig_legacy "legacy"
pass "a database from before versioning is taken as the baseline and upgraded"

# Refusals: each leaves the database as it was.
cat >"$files/migrations/0003_broken.sql" <<'SQL'
ALTER TABLE tb_goods ADD COLUMN weight int;
SQL
migrate ck_t_mig_new >"$work/out" && fail "a failing migration was reported as done"
check_contains "$(cat "$work/out")" "0003_broken.sql failed" "failing migration"
check_eq "$(q ck_t_mig_new "SELECT MAX(version) FROM tb_schema_version")" 2 "failing migration: version"
migrate ck_t_mig_broken >/dev/null && fail "a new database with a failing migration was reported as done"
check_eq "$(admin -N -e "SHOW DATABASES LIKE 'ck\_t\_mig\_broken'")" "" "a new database made halfway is removed"
mv "$files/migrations/0003_broken.sql" "$files/migrations/0004_store_note.sql"
echo "ALTER TABLE tb_store ADD COLUMN note varchar(20) DEFAULT NULL;" >"$files/migrations/0004_store_note.sql"
migrate ck_t_mig_new >/dev/null || fail "0004"
echo "SELECT 1;" >"$files/migrations/0003_late.sql"
migrate ck_t_mig_new >"$work/out" && fail "a migration below the database's version was accepted"
check_contains "$(cat "$work/out")" "renumber it above the newest" "late migration"
rm "$files/migrations/0003_late.sql"
cp "$files/migrations/0004_store_note.sql" "$files/migrations/0004_other.sql"
migrate ck_t_mig_new >"$work/out" && fail "two migrations with one number were accepted"
check_contains "$(cat "$work/out")" "two migrations numbered 4" "two migrations with one number"
mv "$files/migrations/0004_other.sql" "$files/migrations/0004_store_note.sql"
mv "$files/migrations/0004_store_note.sql" "$files/migrations/0004_other_note.sql"
migrate ck_t_mig_new >"$work/out" && fail "another file under an applied number was accepted"
check_contains "$(cat "$work/out")" "applied 0004_store_note.sql as version 4" "another file under an applied number"
rm "$files/migrations/0004_other_note.sql"
migrate ck_t_mig_new >"$work/out" && fail "a database newer than the files was accepted"
check_contains "$(cat "$work/out")" "newer than these files" "newer database"
check_eq "$(q ck_t_mig_new "SELECT MAX(version) FROM tb_schema_version")" 4 "refusals: version"
admin -e "CREATE DATABASE ck_t_mig_foreign; CREATE TABLE ck_t_mig_foreign.accounts (id int)"
migrate ck_t_mig_foreign >"$work/out" && fail "another program's database was accepted"
check_contains "$(cat "$work/out")" "tables of another program" "foreign database"
check_eq "$(q ck_t_mig_foreign "SHOW TABLES")" accounts "foreign database: untouched"
admin -e "CREATE TABLE ck_t_mig_foreign.tb_schema_version (id int)"
migrate ck_t_mig_foreign >/dev/null && fail "another program's database was accepted"
check_eq "$(q ck_t_mig_foreign "SHOW TABLES")" $'accounts\ntb_schema_version' "foreign database with a version table: untouched"
pass "failing, late, doubled, replaced and missing migrations and foreign databases are refused, untouched"

# The baseline is what every database in use was created from: a change
# there would reach new databases only, so changes go into migrations.
check_eq "$(cd "$root/database" && sha256sum schema.sql seed.sql)" \
  "0e609609e5214d529af0b11410504ae32fa908c82c2abb796a4a0e9592a1b3d6  schema.sql
bd35fc00259fbf05301b0abe00ea31d4bed086872e44e8d704a02c1955c88666  seed.sql" \
  "the baseline files changed; put the change into database/migrations/ instead"
pass "the baseline files are those of the first versioned release"
