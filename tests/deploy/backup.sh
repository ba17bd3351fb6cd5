#!/usr/bin/env bash
# scripts/backup, the backup a site server's cron runs as the database's
# administrator over its socket: a private file in a private folder that
# holds every table with the password hashes, recorded for the home page;
# the scheduled files past the counts go, the others stay; a folder it may
# not write into and a database that is not there fail with their reason and
# leave no file.
. "$(dirname "$0")/lib.sh"

db=ck_t_backup
admin -e "DROP DATABASE IF EXISTS $db"
cleanups+=("admin -e 'DROP DATABASE IF EXISTS $db'")
"$root/scripts/migrate" "$db" -- "${admin_args[@]}" >/dev/null 2>&1 || fail "creating $db"
q() { admin -N -B "$db" -e "$1"; }
q "INSERT INTO tb_unit (unit_name) VALUES ('个'), ('箱')"

backup() { CK_BUILD_DIR=$CK_BUILD_DIR "$root/scripts/backup" --socket "$CK_TEST_DB_DIR/mysqld.sock" --user "$me" "$@" 2>&1; }

dir=$work/backups/server
mkdir -p "$dir"
chmod 700 "$dir"
# Older scheduled backups: with one day and no week kept only the new one stays;
# a backup made by hand is never deleted.
for old in "$db-auto-20200101-080000" "$db-auto-20200102-080000" "$db-manual-20200101-080000"; do
  : >"$dir/$old.ckbak"
done
out=$(backup --dir "$dir" --keep-daily 1 --keep-weekly 0 "$db") || fail "backup: $out"
file=$(ls "$dir" | grep -- "-auto-$(date +%Y%m%d)") || fail "no file of today in: $(ls "$dir")"
check_contains "$out" "backup: $dir/$file" "the script names its file"
check_contains "$out" "removed $db-auto-20200101-080000.ckbak" "the old scheduled backups go"
check_eq "$(ls "$dir" | LC_ALL=C sort | tr '\n' ' ')" "$file $db-manual-20200101-080000.ckbak " "what the folder keeps"
check_eq "$(stat -c %a "$dir/$file")" 600 "the file's mode"
pass "a scheduled backup from cron, older ones pruned"

listing=$("$CK_BUILD_DIR/ckbackup" verify "$dir/$file") || fail "verify: $listing"
check_contains "$listing" "with passwords" "the administrator's backup holds the hashes"
check_contains "$listing" $'\ntb_unit 2\n' "the units' rows"
check_contains "$listing" $'\ntb_user_password 2' "the hashes' rows"
check_eq "$(tar --zstd -tf "$dir/$file" | head -1)" manifest.json "the manifest comes first"
check_eq "$(q "SELECT kind, made_by, file_name FROM tb_backup_log")" "自动	scripts/backup	$dir/$file" \
  "the backup is recorded for the home page"
pass "the file holds every table and the passwords, and is recorded"

# A folder the script creates is private.
out=$(backup --dir "$work/backups/new/folder" "$db") || fail "backup into a new folder: $out"
check_eq "$(stat -c %a "$work/backups/new/folder")" 700 "the new folder's mode"
pass "a new folder is private"

status=0
out=$(backup --dir "$work/backups/new/folder" ck_t_backup_missing) || status=$?
check_eq "$status" 1 "a missing database fails"
check_contains "$out" "ck_t_backup_missing" "the reason names the database"
locked=$work/backups/locked
mkdir -p "$locked"
chmod 500 "$locked"
# The owner's rights do not stop root: a folder of the kernel's stands in.
[ "$(id -u)" != 0 ] || locked=/proc/self/fdinfo
status=0
out=$(backup --dir "$locked" "$db") || status=$?
check_eq "$status" 1 "a folder without write rights fails"
check_contains "$out" "不能在文件夹" "the reason"
check_eq "$(ls "$locked" | grep -c ckbak)" 0 "no file is left behind"
pass "failures say why and leave no file"
