#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests: initdb into a new temp folder, listening on a Unix
# socket only, run as an unprivileged user when started as root.
#   postgres-test-server.sh start STATE   starts one; writes its URL to STATE/url
#   postgres-test-server.sh stop STATE    stops it and removes its folder and STATE
# Without the PostgreSQL binaries, start writes no URL and the PostgreSQL cases skip.
# The server trusts whoever can reach its socket: it is for tests and measurements only. It skips
# syncs unless BUMPER_PG_DURABLE=1 (measurements, crash checks).
set -euo pipefail

command=${1:-}
state=${2:-}
if [ -z "$command" ] || [ -z "$state" ]; then
  echo "usage: $0 start|stop STATE_DIR" >&2
  exit 2
fi

bindir() {
  if [ -n "${BUMPER_PG_BIN:-}" ]; then
    echo "$BUMPER_PG_BIN"
  elif command -v initdb >/dev/null 2>&1; then
    dirname "$(command -v initdb)"
  else
    # Debian keeps them beside each other per major version, off PATH.
    find /usr/lib/postgresql -maxdepth 2 -name bin -type d 2>/dev/null | sort -V | tail -n 1
  fi
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

stop() {
  if [ -f "$state/data_dir" ]; then
    local data
    data=$(cat "$state/data_dir")
    local bin
    bin=$(bindir)
    if [ -n "$bin" ] && [ -f "$data/db/postmaster.pid" ]; then
      as_owner "$bin/pg_ctl" -D "$data/db" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    case "$data" in
      */bumper-pg.*) rm -rf "$data" ;;
    esac
  fi
  rm -rf "$state"
}

case "$command" in
  stop)
    stop
    ;;
  start)
    stop  # whatever an interrupted run left
    mkdir -p "$state"
    bin=$(bindir)
    if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
      echo "postgres-test-server: no PostgreSQL binaries (scripts/install-deps.sh installs them);" \
        "the PostgreSQL cases will skip"
      exit 0
    fi
    data=$(mktemp -d "${TMPDIR:-/tmp}/bumper-pg.XXXXXX")
    echo "$data" >"$state/data_dir"
    mkdir "$data/db" "$data/socket"
    chmod 755 "$data"
    if [ "$(id -u)" -eq 0 ]; then
      chown nobody "$data/db" "$data/socket"
    fi
    if ! as_owner "$bin/initdb" -D "$data/db" -U bumper --auth=trust -E UTF8 --locale=C \
      --no-sync --no-instructions >"$data/initdb.log" 2>&1; then
      cat "$data/initdb.log" >&2
      stop
      exit 1
    fi
    # fsync off for tests: they kill no machine, and a sync per commit would only slow them.
    sync_options="-c fsync=off -c full_page_writes=off"
    if [ "${BUMPER_PG_DURABLE:-0}" = 1 ]; then
      sync_options="-c fsync=on -c full_page_writes=on -c shared_buffers=256MB"
    fi
    if ! as_owner "$bin/pg_ctl" -D "$data/db" -l "$data/socket/server.log" -w -t 30 \
      -o "-k $data/socket -c listen_addresses= -c max_connections=400 -c shared_buffers=32MB \
          $sync_options" start >/dev/null; then
      cat "$data/socket/server.log" >&2
      stop
      exit 1
    fi
    echo "postgresql://bumper@/postgres?host=$data/socket" >"$state/url"
    echo "postgres-test-server: running in $data"
    ;;
  *)
    echo "usage: $0 start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
