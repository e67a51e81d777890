#!/usr/bin/env bash
# A local PostgreSQL 15 server for KvelLbl: role "admin" and database "KLBL", on 127.0.0.1.
#
#   tools/pg-cluster.sh run -- COMMAND...  throwaway cluster on a free port; runs COMMAND with
#                                          KVEL_PG_HOST and KVEL_PG_PORT set, then removes the cluster
#   tools/pg-cluster.sh start [PORT]       lasting server for trying server mode by hand (port 16000;
#                                          data under ~/.local/share/KvelLbl/pgdata, or
#                                          /var/lib/kvellbl/pgdata as root)
#   tools/pg-cluster.sh stop               stops the lasting server
#   tools/pg-cluster.sh spare DIR          a second throwaway cluster in the new folder DIR on a free
#                                          port, left running; prints the port (tests start it)
#   tools/pg-cluster.sh spare-stop DIR     stops that cluster and removes DIR
#
# initdb refuses to run as root, so as root the cluster belongs to the postgres user.
set -euo pipefail

password=47modrun
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[[ -x "$bindir/initdb" ]] || { echo "PostgreSQL server programs not found (install postgresql)" >&2; exit 1; }

as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

free_port() {
  python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

init_cluster() {  # data-dir port [server options]
  local data=$1 port=$2 options=${3:-} pwfile
  pwfile=$(mktemp)
  printf '%s\n' "$password" >"$pwfile"
  chmod 644 "$pwfile"
  as_owner "$bindir/initdb" -D "$data" -U admin --pwfile="$pwfile" -A scram-sha-256 -E UTF8 \
    --locale=C.UTF-8 >/dev/null
  rm -f "$pwfile"
  as_owner "$bindir/pg_ctl" -D "$data" -l "$data/server.log" -w -t 60 \
    -o "-p $port -k $data -c listen_addresses=127.0.0.1 $options" start >/dev/null
  PGPASSWORD=$password "$bindir/psql" -h 127.0.0.1 -p "$port" -U admin -d postgres -q \
    -c 'CREATE DATABASE "KLBL"' >/dev/null
}

lasting_data() {
  if [[ $(id -u) -eq 0 ]]; then
    echo /var/lib/kvellbl/pgdata
  else
    echo "${XDG_DATA_HOME:-$HOME/.local/share}/KvelLbl/pgdata"
  fi
}

case "${1:-}" in
  run)
    shift
    [[ "${1:-}" == "--" ]] && shift
    root=$(mktemp -d /tmp/kvel-pg.XXXXXX)
    chmod 755 "$root"
    data=$root/data
    mkdir "$data"
    [[ $(id -u) -eq 0 ]] && chown postgres: "$data"
    port=$(free_port)
    cleanup() {
      as_owner "$bindir/pg_ctl" -D "$data" -m immediate stop >/dev/null 2>&1 || true
      rm -rf "$root"
    }
    trap cleanup EXIT INT TERM
    # Nothing of a throwaway cluster outlives the run, so it need not reach the disk.
    init_cluster "$data" "$port" "-c fsync=off"
    echo "PostgreSQL test cluster on 127.0.0.1:$port"
    status=0
    KVEL_PG_HOST=127.0.0.1 KVEL_PG_PORT=$port "$@" || status=$?
    exit $status
    ;;
  start)
    port=${2:-16000}
    data=$(lasting_data)
    if [[ ! -d "$data" ]]; then
      mkdir -p "$data"
      [[ $(id -u) -eq 0 ]] && chown postgres: "$data"
      init_cluster "$data" "$port"
    else
      as_owner "$bindir/pg_ctl" -D "$data" -l "$data/server.log" -w \
        -o "-p $port -k $data -c listen_addresses=127.0.0.1" start >/dev/null
    fi
    echo "KvelLbl database server on 127.0.0.1:$port (start the program with: KvelLbl 127.0.0.1:$port)"
    ;;
  spare)
    root=${2:?folder}
    mkdir "$root"
    chmod 755 "$root"
    mkdir "$root/data"
    [[ $(id -u) -eq 0 ]] && chown postgres: "$root/data"
    port=$(free_port)
    init_cluster "$root/data" "$port" "-c fsync=off"
    echo "$port"
    ;;
  spare-stop)
    root=${2:?folder}
    as_owner "$bindir/pg_ctl" -D "$root/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$root"
    ;;
  stop)
    data=$(lasting_data)
    as_owner "$bindir/pg_ctl" -D "$data" -w stop
    ;;
  *)
    sed -n '2,15p' "$0"
    exit 2
    ;;
esac
