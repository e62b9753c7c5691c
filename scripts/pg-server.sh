#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests: a cluster of its own in DIR, made with
# initdb and run with pg_ctl as an unprivileged user, listening only on a Unix socket
# in DIR (no TCP port). Nothing outside DIR is touched.
#   bash scripts/pg-server.sh start DIR   prints the connection string on success
#   bash scripts/pg-server.sh stop DIR
# Exits 3 with a message when the server's programs are not installed.
set -euo pipefail
action=${1:-}
dir=${2:-}
if [ -z "$action" ] || [ -z "$dir" ]; then
  echo "usage: bash scripts/pg-server.sh start|stop DIR" >&2
  exit 2
fi

bindir=""
for d in /usr/lib/postgresql/*/bin; do
  [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && bindir=$d
done
if [ -z "$bindir" ]; then
  echo "The PostgreSQL server's programs (initdb, pg_ctl) are not installed." >&2
  exit 3
fi

# The server refuses to run as root: it runs as nobody then.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

case "$action" in
start)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  chmod 755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    as_owner "$bindir/initdb" -D "$dir/data" -U krtest --auth=trust -E UTF8 --locale=C \
      >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  fi
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-k $dir -c listen_addresses= -c fsync=off -c max_connections=60" start >/dev/null ||
    { cat "$dir/server.log" >&2; exit 1; }
  as_owner "$bindir/psql" -h "$dir" -U krtest -d postgres -qtA \
    -c "SELECT 1 FROM pg_database WHERE datname = 'krtest'" | grep -q 1 ||
    as_owner "$bindir/createdb" -h "$dir" -U krtest krtest
  echo "host=$dir dbname=krtest user=krtest"
  ;;
stop)
  [ -f "$dir/data/postmaster.pid" ] &&
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  ;;
*)
  echo "usage: bash scripts/pg-server.sh start|stop DIR" >&2
  exit 2
  ;;
esac
