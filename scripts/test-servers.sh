#!/bin/bash
# Starts or stops the database servers the tests use, all inside one state folder:
#   scripts/test-servers.sh start STATE_DIR   starts PostgreSQL 15, MariaDB and an ODBC setup,
#                                             and writes STATE_DIR/env.sh with their facts
#   scripts/test-servers.sh stop STATE_DIR    stops whatever was started there
# Servers listen on 127.0.0.1 only, on free ports.
set -u
cmd=${1:-}
state=${2:-}
[ -n "$cmd" ] && [ -n "$state" ] || { echo "usage: $0 start|stop STATE_DIR" >&2; exit 2; }
mkdir -p "$state"
state=$(cd "$state" && pwd)
pgbin=/usr/lib/postgresql/15/bin
pgdir=$state/pg
mydir=$state/mariadb
odbcdir=$state/odbc
envfile=$state/env.sh
TEST_PASSWORD=${CORVANE_TEST_PASSWORD:-corvane-test}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# The folder PostgreSQL works in, as a path the postgres user can follow: when the state folder
# lies where that user cannot reach (a build tree under /root), $pgdir is a link to a folder in
# /tmp, and every path handed to PostgreSQL must be the link's target.
pg_real() {
  if [ -L "$pgdir" ]; then readlink -f "$pgdir"; else echo "$pgdir"; fi
}

start_pg() {
  [ -x "$pgbin/initdb" ] || { echo "test-servers: PostgreSQL 15 is not installed" >&2; return 1; }
  [ -L "$pgdir" ] && rm -rf "$(pg_real)"
  rm -rf "$pgdir"; mkdir -p "$pgdir"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$pgdir"
    if ! runuser -u postgres -- test -w "$pgdir"; then
      rm -rf "$pgdir"
      local tmp; tmp=$(mktemp -d /tmp/corvane-pg.XXXXXX)
      chown postgres:postgres "$tmp"
      ln -s "$tmp" "$pgdir"
    fi
  fi
  local real; real=$(pg_real)
  local port; port=$(free_port)
  (umask 077; printf '%s\n' "$TEST_PASSWORD" > "$real/pwfile")
  [ "$(id -u)" -eq 0 ] && chown postgres "$real/pwfile"
  as_pg "$pgbin/initdb" -D "$real/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
      --pwfile="$real/pwfile" -E UTF8 --locale=C.UTF-8 > "$state/pg-initdb.log" 2>&1 \
    || { rm -f "$real/pwfile"; echo "test-servers: initdb failed, see $state/pg-initdb.log" >&2; return 1; }
  rm -f "$real/pwfile"
  as_pg "$pgbin/pg_ctl" -D "$real/data" -w -t 60 \
      -o "-p $port -k $real -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" \
      -l "$real/server.log" start > /dev/null \
    || { echo "test-servers: PostgreSQL did not start, see $real/server.log" >&2; return 1; }
  as_pg psql -h "$real" -p "$port" -U postgres -q -c "CREATE DATABASE corvane_test" postgres > /dev/null \
    || { echo "test-servers: PostgreSQL does not answer, see $real/server.log" >&2; return 1; }
  cat >> "$envfile" <<EOT
export CORVANE_TEST_PG_HOST=127.0.0.1
export CORVANE_TEST_PG_PORT=$port
export CORVANE_TEST_PG_USER=postgres
export CORVANE_TEST_PG_PASSWORD='$TEST_PASSWORD'
export CORVANE_TEST_PG_DATABASE=corvane_test
export CORVANE_TEST_PG_SOCKETDIR=$real
EOT
  echo "test-servers: PostgreSQL on 127.0.0.1:$port"
}

start_mariadb() {
  command -v mariadbd > /dev/null || [ -x /usr/sbin/mariadbd ] || { echo "test-servers: MariaDB is not installed" >&2; return 1; }
  rm -rf "$mydir"; mkdir -p "$mydir"
  local port; port=$(free_port)
  local user=root; [ "$(id -u)" -eq 0 ] || user=$(id -un)
  mariadb-install-db --no-defaults --datadir="$mydir/data" --user="$user" \
      --auth-root-authentication-method=normal > "$state/mariadb-install.log" 2>&1 \
    || { echo "test-servers: mariadb-install-db failed, see $state/mariadb-install.log" >&2; return 1; }
  /usr/sbin/mariadbd --no-defaults --datadir="$mydir/data" --user="$user" --port="$port" \
      --bind-address=127.0.0.1 --socket="$mydir/sock" --pid-file="$mydir/pid" \
      --log-error="$mydir/server.log" --innodb-flush-log-at-trx-commit=0 --skip-log-bin \
      > /dev/null 2>&1 &
  local i
  for i in $(seq 1 120); do
    mariadb --no-defaults --socket="$mydir/sock" -u root -e "SELECT 1" > /dev/null 2>&1 && break
    sleep 0.5
  done
  mariadb --no-defaults --socket="$mydir/sock" -u root -e "
    CREATE DATABASE corvane_test;
    CREATE USER 'corvane'@'127.0.0.1' IDENTIFIED BY '$TEST_PASSWORD';
    CREATE USER 'corvane'@'localhost' IDENTIFIED BY '$TEST_PASSWORD';
    GRANT ALL PRIVILEGES ON *.* TO 'corvane'@'127.0.0.1' WITH GRANT OPTION;
    GRANT ALL PRIVILEGES ON *.* TO 'corvane'@'localhost' WITH GRANT OPTION;" \
    || { echo "test-servers: MariaDB did not start, see $mydir/server.log" >&2; return 1; }
  cat >> "$envfile" <<EOT
export CORVANE_TEST_MYSQL_HOST=127.0.0.1
export CORVANE_TEST_MYSQL_PORT=$port
export CORVANE_TEST_MYSQL_USER=corvane
export CORVANE_TEST_MYSQL_PASSWORD='$TEST_PASSWORD'
export CORVANE_TEST_MYSQL_DATABASE=corvane_test
export CORVANE_TEST_MYSQL_SOCKET=$mydir/sock
EOT
  echo "test-servers: MariaDB on 127.0.0.1:$port"
}

driver_path() {  # first existing file of the arguments
  local f; for f in "$@"; do [ -f "$f" ] && { echo "$f"; return; }; done
}

setup_odbc() {
  rm -rf "$odbcdir"; mkdir -p "$odbcdir"
  local ml=/usr/lib/x86_64-linux-gnu/odbc
  [ -d "$ml" ] || ml=$(dirname "$(find /usr/lib -name libsqlite3odbc.so 2>/dev/null | head -1)")
  {
    echo "[SQLite3]"; echo "Description=SQLite3 ODBC Driver"; echo "Driver=$(driver_path "$ml/libsqlite3odbc.so")"; echo
    echo "[PostgreSQL Unicode]"; echo "Description=PostgreSQL ODBC driver (Unicode)"; echo "Driver=$(driver_path "$ml/psqlodbcw.so")"; echo
    echo "[MariaDB Unicode]"; echo "Description=MariaDB Connector/ODBC"; echo "Driver=$(driver_path "$ml/libmaodbc.so")"; echo
    echo "[FreeTDS]"; echo "Description=FreeTDS (SQL Server)"; echo "Driver=$(driver_path "$ml/libtdsodbc.so")"; echo
    echo "[MDBTools]"; echo "Description=MDBTools (Access files)"; echo "Driver=$(driver_path "$ml/libmdbodbc.so" /usr/lib/x86_64-linux-gnu/libmdbodbc.so)"; echo
  } > "$odbcdir/odbcinst.ini"
  : > "$odbcdir/odbc.ini"
  cat >> "$envfile" <<EOT
export ODBCSYSINI=$odbcdir
export ODBCINSTINI=odbcinst.ini
export ODBCINI=$odbcdir/odbc.ini
EOT
  echo "test-servers: ODBC drivers in $odbcdir/odbcinst.ini"
}

stop_all() {
  local real; real=$(pg_real)
  if [ -f "$real/data/postmaster.pid" ]; then
    as_pg "$pgbin/pg_ctl" -D "$real/data" -m fast -w stop > /dev/null 2>&1 || true
  fi
  if [ -S "$mydir/sock" ]; then
    mariadb --no-defaults --socket="$mydir/sock" -u root -e shutdown > /dev/null 2>&1 || true
    for _ in $(seq 1 60); do [ -f "$mydir/pid" ] || break; sleep 0.5; done
  fi
  if [ -f "$mydir/pid" ]; then kill "$(cat "$mydir/pid")" 2>/dev/null || true; fi
}

case "$cmd" in
  start)
    stop_all
    : > "$envfile"
    rc=0
    start_pg || rc=1
    start_mariadb || rc=1
    setup_odbc || rc=1
    exit $rc ;;
  stop)
    stop_all
    [ -L "$pgdir" ] && rm -rf "$(pg_real)" "$pgdir"
    echo "test-servers: stopped" ;;
  *) echo "usage: $0 start|stop STATE_DIR" >&2; exit 2 ;;
esac
