#!/usr/bin/env bash
# Load benchmark of amorelle-server: saveEp.php and login9.php over reused connections (wrk)
# against a no-op endpoint of the same server, then a new TLS connection with a full handshake per
# request (ab, which never resumes a session, as a game opening a fresh connection would not), on
# SQLite and on a private PostgreSQL cluster. Everything runs on loopback and stops by itself.
#   bench/gameserver_load.sh [SECONDS [sqlite|postgresql]]    (default 5 s per run, both engines)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-5}
engines=${2:-sqlite postgresql}
connections=256
wrk_threads=$(( $(nproc) > 8 ? 8 : $(nproc) ))
# ab runs on one thread and spends about as long on each handshake as the server does, so several
# share the connections; wrk is no use here, since it resumes its TLS sessions on reconnecting.
ab_processes=$(( $(nproc) > 8 ? 8 : $(nproc) ))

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
    # One loopback address makes every account and sends every request: the abuse limits that
    # count by address and by account would measure themselves, not the server.
    for limit in accounts_per_address_hour paying_per_second; do
        "$server_binary" admin --data-dir "$work/$name" --db "$db" config set "limit.$limit" 0 >/dev/null
    done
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

# run_ab LABEL ENDPOINT: a new TLS connection and a full handshake for every request, from
# ab_processes clients sharing the connections; prints requests/s and p99 over every request.
run_ab() {
    local label=$1 endpoint=$2
    local pids=() i
    for i in $(seq 1 "$ab_processes"); do
        # Each client posts as an account of its own.
        local uid; uid=$(sed -n "${i}p" "$work/uids")
        printf 'data=%s' "$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]), end="")' \
            '{"u_id":"'"$uid"'","n":"'"$i"'","ep":"2"}')" >"$work/ab$i.body"
        ab -q -r -s 10 -t "$seconds" -n 100000000 -c $(( connections / ab_processes )) -g "$work/ab$i.tsv" \
            -p "$work/ab$i.body" -T application/x-www-form-urlencoded "$server_address/Vesperine/$endpoint" \
            >"$work/ab$i.out" 2>&1 &
        pids+=($!)
    done
    wait "${pids[@]}"
    local rate p99 failed
    rate=$(cat "$work"/ab*.out | awk '/Requests per second/ {sum += $4} END {printf "%.2f", sum}')
    failed=$(cat "$work"/ab*.out | awk '/^(Failed requests|Non-2xx responses)/ {sum += $NF} END {print sum + 0}')
    # Column 5 of ab's data is each request's whole time in milliseconds, handshake included.
    p99=$(cat "$work"/ab*.tsv | awk -F'\t' 'NR > 1 && $5 ~ /^[0-9]+$/ {print $5}' | sort -n |
        awk '{time[NR] = $1} END {at = int(NR * 0.99); if (at < 1) at = 1; print time[at] "ms"}')
    printf '%-44s %12s req/s   p99 %8s   %s\n' "$label" "$rate" "$p99" \
        "$([ "$failed" -gt 0 ] && echo "failed or non-2xx: $failed")"
    rm -f "$work"/ab*.out "$work"/ab*.tsv "$work"/ab*.body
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
    echo "== $name, a new TLS connection and a full handshake per request ($connections connections, ${seconds}s)"
    start_server "$name-tls" "$db"
    make_accounts
    run_ab "saveEp.php, full TLS handshake each" saveEp.php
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
