# Sourced by scripts/db and scripts/server-setup: the client account and the
# checks of the values that reach its statements.

# What the client program may do is the role ck_client, which scripts/migrate
# gives exactly the rights of database/client_rights.sql on each database it
# creates or upgrades: reading and writing the business's rows, reading the
# balances the triggers keep, calling the routines the program calls. The
# account holds that role and nothing else.
CLIENT_ROLE=ck_client

# A host pattern of the account: a host name or address, % patterns such as
# 192.168.1.%, or a network written 192.168.1.0/24 or 192.168.1.0/255.255.255.0
# (given back in the second form, the one the server understands).
host_pattern() {
  local p=$1 bits mask="" i
  if [[ $p =~ ^([0-9]{1,3}(\.[0-9]{1,3}){3})/([0-9]{1,2})$ ]]; then
    bits=${BASH_REMATCH[3]}
    [ "$bits" -le 32 ] || return 1
    for i in 0 1 2 3; do
      local b=$((bits - 8 * i))
      b=$((b < 0 ? 0 : b > 8 ? 8 : b))
      mask+="$((256 - (1 << (8 - b))))"
      [ $i = 3 ] || mask+=.
    done
    echo "${BASH_REMATCH[1]}/$mask"
  elif [[ $p =~ ^[A-Za-z0-9.:%_-]+$ || $p =~ ^[0-9]{1,3}(\.[0-9]{1,3}){3}/[0-9]{1,3}(\.[0-9]{1,3}){3}$ ]]; then
    echo "$p"
  else
    return 1
  fi
}

# SQL text literal of a value.
sql_text() {
  local v=${1//\\/\\\\}
  printf "'%s'" "${v//\'/\'\'}"
}

# Statements that give the account USER with password PASSWORD the client's
# role, from each host pattern that follows, and remove the account from
# every other host. Runs them with the caller's function `admin`.
set_client_account() {
  local user=$1 password=$2 h keep="" stmts="" default_role
  shift 2
  # MariaDB and MySQL 8 name the default role differently.
  if [ "$(admin -N -B -e "SELECT VERSION() LIKE '%MariaDB%'")" = 1 ]; then
    default_role="SET DEFAULT ROLE $CLIENT_ROLE FOR"
  else
    default_role="SET DEFAULT ROLE $CLIENT_ROLE TO"
  fi
  for h in "$@"; do
    local who="$(sql_text "$user")@$(sql_text "$h")"
    stmts+="CREATE USER IF NOT EXISTS $who IDENTIFIED BY $(sql_text "$password");
ALTER USER $who IDENTIFIED BY $(sql_text "$password");
REVOKE ALL PRIVILEGES, GRANT OPTION FROM $who;
GRANT $CLIENT_ROLE TO $who;
$default_role $who;
"
    keep+="${keep:+, }$(sql_text "$h")"
  done
  local other
  while IFS= read -r other; do
    [ -z "$other" ] || stmts+="DROP USER $(sql_text "$user")@$(sql_text "$other");
"
  done < <(admin -N -B -e "SELECT Host FROM mysql.user WHERE User = $(sql_text "$user") AND Host NOT IN ($keep)")
  admin <<<"$stmts"
}
