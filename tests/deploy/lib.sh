# Shared by the deployment tests (run by ctest through scripts/test): checks,
# the administrative account of the test server, and throw-away servers.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${CK_TEST_DB_DIR:?run the tests through scripts/test}"
me=$(id -un)
admin_args=(--no-defaults --socket="$CK_TEST_DB_DIR/mysqld.sock" -u "$me")
admin() { mariadb "${admin_args[@]}" --default-character-set=utf8mb4 "$@"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ck-deploy.XXXXXX")
cleanups=()
on_exit() {
  local c
  for c in "${cleanups[@]}"; do eval "$c" || true; done
  rm -rf "$work"
}
trap on_exit EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
check_eq() { # actual expected what
  [ "$1" = "$2" ] || fail "$3"$'\n'"--- expected:"$'\n'"$2"$'\n'"--- actual:"$'\n'"$1"
}
check_contains() { # text part what
  [[ $1 == *"$2"* ]] || fail "$3: no \"$2\" in"$'\n'"$1"
}
check_lacks() { # text part what
  [[ $1 != *"$2"* ]] || fail "$3: unexpected \"$2\" in"$'\n'"$1"
}
pass() { echo "PASS: $*"; }

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# A bare MariaDB server as a distribution installs it (root by socket, no
# database of ours), in folder $1 on port $2 and address $3; stopped at exit.
start_bare_server() {
  local dir=$1 port=$2 address=${3:-127.0.0.1}
  mkdir -p "$dir"
  mariadb-install-db --no-defaults --datadir="$dir/data" --user="$me" --auth-root-authentication-method=socket \
    --skip-test-db >"$dir/install.log" 2>&1 || { cat "$dir/install.log"; fail "mariadb-install-db"; }
  setsid mariadbd --no-defaults --datadir="$dir/data" --socket="$dir/mysqld.sock" --pid-file="$dir/mysqld.pid" \
    --port="$port" --bind-address="$address" --user="$me" --log-error="$dir/server.log" \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci --skip-name-resolve \
    --innodb-buffer-pool-size=32M </dev/null >/dev/null 2>&1 &
  cleanups+=("mariadb-admin --no-defaults --socket='$dir/mysqld.sock' -u '$me' shutdown >/dev/null 2>&1")
  local _
  for _ in $(seq 1 120); do
    mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -u "$me" ping >/dev/null 2>&1 && return 0
    sleep 0.25
  done
  tail -n 20 "$dir/server.log"
  fail "the server in $dir did not start"
}
