#!/usr/bin/env bash
# Load benchmark of amorelle-server with wrk: saveEp.php and login9.php over reused connections
# against a no-op endpoint of the same server, then a new TLS connection per request, on SQLite
# and on a private PostgreSQL cluster. Everything runs on loopback and stops by itself.
#   bench/gameserver_load.sh [SECONDS [sqlite|postgresql]]    (default 5 s per run, both engines)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-5}
engines=${2:-sqlite postgresql}
connections=256
wrk_threads=$(( $(nproc) > 8 ? 8 : $(nproc) ))

./scripts/install-deps
build="$root/build/release"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMORELLE_TESTS=OFF -DAMORELLE_BENCH=OFF >/dev/null
cmake --build "$build" --target amorelle-server >/dev/null
server_binary="$build/gameserver/amorelle-server"

work=$(mktemp -d /tmp/amorelle-bench-XXXXXX)
chmod 755 "$work" # the PostgreSQL cluster below runs as its own user
server_pid=""
pg_data=""
as_pg=()
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    if [ -n "$pg_data" ]; then
        "${as_pg[@]}" /usr/lib/postgresql/15/bin/pg_ctl -D "$pg_data" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# start_server NAME DB [--plain-http]: starts the server, waits for its address line.
start_server() {
    local name=$1 db=$2; shift 2
    local port; port=$(free_port)
    mkdir -p "$work/$name"
    "$server_binary" --data-dir "$work/$name" --db "$db" --listen "127.0.0.1:$port" --threads 600 --db-connections 64 "$@" \
        >"$work/$name.out" 2>"$work/$name.err" &
    server_pid=$!
    for _ in $(seq 1 100); do
        grep -q "listening on" "$work/$name.out" 2>/dev/null && break
        sleep 0.1
    done
    grep -q "listening on" "$work/$name.out" || { cat "$work/$name.err"; exit 1; }
    server_address=$(sed -n 's/^listening on //p' "$work/$name.out")
}

stop_server() { kill -TERM "$server_pid"; wait "$server_pid" || true; server_pid=""; }

make_accounts() {
    : >"$work/uids"
    for _ in $(seq 1 200); do
        curl -sk --data-urlencode 'data={"u_id":"-1","u_gc":"-1"}' "$server_address/Vesperine/login9.php" |
            python3 -c 'import json,sys; print(json.load(sys.stdin)["u_id"])' >>"$work/uids"
    done
}

# run_wrk LABEL ENDPOINT [wrk options]: prints requests/s and p99 latency.
run_wrk() {
    local label=$1 endpoint=$2; shift 2
    local out
    out=$(AMORELLE_BENCH_ENDPOINT=$endpoint AMORELLE_BENCH_UIDS="$work/uids" \
        wrk -t "$wrk_threads" -c "$connections" -d "${seconds}s" --latency -s "$root/bench/gameserver_post.lua" \
        "$@" "$server_address")
    local rate p99 errors
    rate=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
    p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
    errors=$(grep -E "Non-2xx|Socket errors" <<<"$out" | tr -s ' ' | paste -sd ';' - || true)
    printf '%-44s %12s req/s   p99 %8s   %s\n' "$label" "$rate" "$p99" "$errors"
    last_rate=${rate%.*}
}

measure() {
    local name=$1 db=$2
    echo "== $name, reused connections ($connections connections, ${seconds}s each)"
    start_server "$name-plain" "$db" --plain-http
    make_accounts
    run_wrk "no-op endpoint (ping)" ping; local noop=$last_rate
    run_wrk "saveEp.php" saveEp.php; local save=$last_rate
    run_wrk "login9.php" login9.php; local login=$last_rate
    echo "   saveEp.php at $(( save * 100 / (noop > 0 ? noop : 1) ))% of no-op, login9.php at $(( login * 100 / (noop > 0 ? noop : 1) ))%"
    stop_server
    echo "== $name, a new TLS connection per request"
    start_server "$name-tls" "$db"
    make_accounts
    run_wrk "saveEp.php, new TLS connection each" saveEp.php -H "Connection: close"
    stop_server
}

if [[ " $engines " == *" sqlite "* ]]; then measure sqlite "sqlite:$work/bench.db"; fi
[[ " $engines " == *" postgresql "* ]] || exit 0

# A private PostgreSQL cluster on loopback, as the tests make one.
pg_bin=/usr/lib/postgresql/15/bin
pg_dir="$work/pg"
mkdir -p "$pg_dir"
if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$pg_dir"
    as_pg=(runuser -u postgres --)
fi
pg_port=$(free_port)
pg_data="$pg_dir/data"
"${as_pg[@]}" "$pg_bin/initdb" -D "$pg_data" -U amorelle --auth=trust --no-sync -E UTF8 --locale=C >/dev/null
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_data" -w -l "$pg_dir/server.log" \
    -o "-c listen_addresses=127.0.0.1 -p $pg_port -k $pg_dir -c max_connections=100" start >/dev/null
measure postgresql "postgresql://amorelle@127.0.0.1:$pg_port/postgres"
