#!/usr/bin/env bash
# Load benchmark of amorelle-server, everything on loopback and stopping by itself:
# - a real player's log-in beside 10,000 slow connections that send a byte a second, and beside
#   10,000 idle keep-alive connections (bench/gameserver_connections.py);
# - the no-op endpoint over reused connections and new TLS connections, each beside Debian's nginx
#   serving a 2-byte file on the same machine with the same settings and the same certificate;
# - saveEp.php and login9.php over reused connections (wrk) against the no-op endpoint of the same
#   server, then a new TLS connection with a full handshake per request (ab, which never resumes a
#   session, as a game opening a fresh connection would not), on SQLite and on a private
#   PostgreSQL cluster.
# Each figure with a goal is printed beside its floor, and all of them again at the end, each with
# its ratio or time and pass or MISS.
#   bench/gameserver_load.sh [SECONDS [ENGINES [PARTS]]]
# SECONDS per run (default 5); ENGINES "sqlite", "postgresql" or both (the default); PARTS any of
# "held nginx storage" (the default, all three). The server and nginx run on the same cores
# (AMORELLE_BENCH_SERVER_CORES of them, default 4, the first the script may use) and every
# client on the others, so neither side takes the other's processors.
# The 10,000-connection runs need that many descriptors in each process: the script raises its
# soft limit to the hard one (`ulimit -Hn`, at least 10,300 for the full count).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-5}
engines=${2:-sqlite postgresql}
parts=${3:-held nginx storage}
connections=256
# The cores this script may use, split between the servers and their clients.
read -r -a usable <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
server_count=${AMORELLE_BENCH_SERVER_CORES:-4}
if [ "${#usable[@]}" -lt 2 ]; then
    server_cpus=${usable[0]} client_cpus=${usable[0]} client_count=1
else
    [ "$server_count" -ge "${#usable[@]}" ] && server_count=$(( ${#usable[@]} / 2 ))
    server_cpus=$(IFS=,; echo "${usable[*]:0:server_count}")
    client_cpus=$(IFS=,; echo "${usable[*]:server_count}")
    client_count=$(( ${#usable[@]} - server_count ))
fi
# The servers start with taskset itself in the background, not through a function: a function run
# with & is a subshell of its own, and $! would name it rather than the server the stop must reach.
on_client_cores() { taskset -c "$client_cpus" "$@"; }
wrk_threads=$(( client_count > 8 ? 8 : client_count ))
# ab runs on one thread and spends about as long on each handshake as the server does, so several
# share the connections; wrk is no use here, since it resumes its TLS sessions on reconnecting.
ab_processes=$(( client_count > 8 ? 8 : client_count ))
echo "servers on cores $server_cpus, clients on cores $client_cpus"

./scripts/install-deps
ulimit -n "$(ulimit -Hn)"
held=10000
if [ "$(ulimit -n)" -lt $(( held + 300 )) ]; then
    held=$(( $(ulimit -n) - 300 ))
    echo "note: the file limit allows $held held connections, not 10000 (raise ulimit -Hn)"
fi
build="$root/build/release"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMORELLE_TESTS=OFF -DAMORELLE_BENCH=OFF >/dev/null
cmake --build "$build" --target amorelle-server >/dev/null
connections_tool="$root/bench/gameserver_connections.py"
server_binary="$build/gameserver/amorelle-server"

work=$(mktemp -d /tmp/amorelle-bench-XXXXXX)
chmod 755 "$work" # the PostgreSQL cluster below runs as its own user
server_pid=""
nginx_pid=""
pg_data=""
as_pg=()
cleanup() {
    local pid
    for pid in "$server_pid" "$nginx_pid"; do
        if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
    done
    if [ -n "$pg_data" ]; then
        "${as_pg[@]}" /usr/lib/postgresql/15/bin/pg_ctl -D "$pg_data" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# start_server NAME DB [--plain-http]: starts the server, waits for its address line. Every
# client here shares one address, as nginx's do, so neither has a cap per address.
start_server() {
    local name=$1 db=$2; shift 2
    local port; port=$(free_port)
    mkdir -p "$work/$name"
    # One loopback address makes every account and sends every request: the abuse limits that
    # count by address and by account would measure themselves, not the server.
    for limit in accounts_per_address_hour paying_per_second; do
        "$server_binary" admin --data-dir "$work/$name" --db "$db" config set "limit.$limit" 0 >/dev/null
    done
    taskset -c "$server_cpus" "$server_binary" --data-dir "$work/$name" --db "$db" --listen "127.0.0.1:$port" --threads 64 --db-connections 64 \
        --connections-per-address 0 "$@" \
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

failures=0
summary=()
# to_ms 850.00us|12.3ms|1.02s: the time in milliseconds.
to_ms() { awk -v t="$1" 'BEGIN { v = t + 0; if (t ~ /us$/) v /= 1000; else if (t ~ /[0-9]s$/) v *= 1000; printf "%.2f", v }'; }
# check LABEL VALUE >=|<= GOAL: prints the figure beside its goal, and keeps it for the summary.
check() {
    local label=$1 value=$2 op=$3 goal=$4 verdict=pass line
    if ! awk -v v="$value" -v g="$goal" -v op="$op" 'BEGIN { exit !(op == ">=" ? v >= g : v <= g) }'; then
        verdict=MISS
        failures=$(( failures + 1 ))
    fi
    line=$(printf '%-60s %9s   goal %s %-5s %s' "$label" "$value" "$op" "$goal" "$verdict")
    echo "   $line"
    summary+=("$line")
}
finish() {
    echo "== goals (servers on cores $server_cpus, clients on cores $client_cpus)"
    printf '   %s\n' "${summary[@]}"
    echo "goals missed: $failures"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# run_wrk LABEL ENDPOINT|URL [wrk options]: prints requests/s and p99 latency. An endpoint is
# posted to as the game does; a URL is fetched with GET.
run_wrk() {
    local label=$1 endpoint=$2; shift 2
    local out
    if [[ $endpoint == http* ]]; then
        out=$(on_client_cores wrk -t "$wrk_threads" -c "$connections" -d "${seconds}s" --latency "$@" "$endpoint")
    else
        out=$(AMORELLE_BENCH_ENDPOINT=$endpoint AMORELLE_BENCH_UIDS="$work/uids" \
            on_client_cores wrk -t "$wrk_threads" -c "$connections" -d "${seconds}s" --latency -s "$root/bench/gameserver_post.lua" \
            "$@" "$server_address")
    fi
    local rate p99 errors
    rate=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
    p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
    errors=$(grep -E "Non-2xx|Socket errors" <<<"$out" | tr -s ' ' | paste -sd ';' - || true)
    printf '%-52s %12s req/s   p99 %8s   %s\n' "$label" "$rate" "$p99" "$errors"
    last_rate=${rate%.*}
    last_p99=$(to_ms "$p99")
}

# run_ab LABEL URL [post]: a new TLS connection and a full handshake for every request, from
# ab_processes clients sharing the connections; prints requests/s and p99 over every request.
# With "post" each client saves an episode as an account of its own; without, a GET.
run_ab() {
    local label=$1 url=$2 post=${3:-}
    local pids=() i
    for i in $(seq 1 "$ab_processes"); do
        local body=()
        if [ -n "$post" ]; then
            local uid; uid=$(sed -n "${i}p" "$work/uids")
            printf 'data=%s' "$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]), end="")' \
                '{"u_id":"'"$uid"'","n":"'"$i"'","ep":"2"}')" >"$work/ab$i.body"
            body=(-p "$work/ab$i.body" -T application/x-www-form-urlencoded)
        fi
        on_client_cores ab -q -r -s 10 -t "$seconds" -n 100000000 -c $(( connections / ab_processes )) -g "$work/ab$i.tsv" \
            "${body[@]}" "$url" >"$work/ab$i.out" 2>&1 &
        pids+=($!)
    done
    wait "${pids[@]}"
    local rate p99 failed
    rate=$(cat "$work"/ab*.out | awk '/Requests per second/ {sum += $4} END {printf "%.2f", sum}')
    failed=$(cat "$work"/ab*.out | awk '/^(Failed requests|Non-2xx responses)/ {sum += $NF} END {print sum + 0}')
    # Column 5 of ab's data is each request's whole time in milliseconds, handshake included.
    p99=$(cat "$work"/ab*.tsv | awk -F'\t' 'NR > 1 && $5 ~ /^[0-9]+$/ {print $5}' | sort -n |
        awk '{time[NR] = $1} END {at = int(NR * 0.99); if (at < 1) at = 1; print time[at] "ms"}')
    printf '%-52s %12s req/s   p99 %8s   %s\n' "$label" "$rate" "$p99" \
        "$([ "$failed" -gt 0 ] && echo "failed or non-2xx: $failed")"
    rm -f "$work"/ab*.out "$work"/ab*.tsv "$work"/ab*.body
    last_rate=${rate%.*}
}

# A real player's log-ins, each on a new connection, while held connections occupy the server.
held_connections() {
    echo "== a real player's log-in beside $held held connections (SQLite, plain HTTP)"
    start_server held "sqlite:$work/held.db" --plain-http
    make_accounts
    local port=${server_address##*:} mode holder out most p99
    for mode in slow idle; do
        on_client_cores python3 "$connections_tool" "$mode" "$port" "$held" 30 "$work/uids" >"$work/$mode.log" 2>&1 &
        holder=$!
        sleep 8 # the held connections open in batches within a few seconds
        out=$(on_client_cores python3 "$connections_tool" player "$port" 500 "$work/uids")
        wait "$holder"
        most=$(grep -o 'open: [0-9]*' "$work/$mode.log" | awk '{print $2}' | sort -n | tail -1)
        echo "   $mode: at most $most open at once; $(grep -E "open: ${most}[ ,]" "$work/$mode.log" | tail -1)"
        echo "   $out"
        p99=$(sed -n 's/.*p99 \([0-9.]*\) ms.*/\1/p' <<<"$out")
        check "player log-in p99 (ms) beside $held $mode connections" "$p99" "<=" 50
    done
    stop_server
}

# The no-op endpoint and new TLS connections beside nginx serving a 2-byte file: on the same cores,
# as many workers as the server has network threads (one a core), the same time-outs, an access
# log each, one certificate and key, and OpenSSL's own choice of ciphers and key exchange on both.
beside_nginx() {
    echo "== beside nginx ($server_count workers and network threads, the same certificate and client settings)"
    mkdir -p "$work/www" "$work/nginx-tls"
    printf 'ok' >"$work/www/two"
    "$server_binary" init --data-dir "$work/nginx-tls" >/dev/null
    local plain_port tls_port; plain_port=$(free_port); tls_port=$(free_port)
    cat >"$work/nginx.conf" <<CONF
worker_processes $server_count;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
worker_rlimit_nofile $(ulimit -n);
events { worker_connections $(( $(ulimit -n) / 2 )); }
http {
    access_log $work/nginx-access.log combined buffer=64k;
    keepalive_timeout 60s;
    keepalive_requests 1000000;
    client_header_timeout 10s;
    client_body_timeout 10s;
    send_timeout 10s;
    client_body_temp_path $work/nginx-body;
    server { listen 127.0.0.1:$plain_port; root $work/www; }
    server {
        listen 127.0.0.1:$tls_port ssl;
        ssl_certificate $work/nginx-tls/server-cert.pem;
        ssl_certificate_key $work/nginx-tls/server-key.pem;
        ssl_protocols TLSv1.2 TLSv1.3;
        root $work/www;
    }
}
CONF
    taskset -c "$server_cpus" nginx -p "$work" -c "$work/nginx.conf" -e "$work/nginx-error.log" &
    nginx_pid=$!
    for _ in $(seq 1 100); do curl -sf "http://127.0.0.1:$plain_port/two" >/dev/null && break; sleep 0.1; done

    # Other work on the machine moves both figures, so each is measured twice, in turns, and the
    # better of each pair counts.
    local theirs=0 ours=0
    start_server cmp-plain "sqlite:$work/cmp.db" --plain-http
    for _ in 1 2; do
        run_wrk "nginx: a 2-byte file, reused connections" "http://127.0.0.1:$plain_port/two"
        theirs=$(( last_rate > theirs ? last_rate : theirs ))
        run_wrk "server: GET /Vesperine/ping, reused connections" "$server_address/Vesperine/ping"
        ours=$(( last_rate > ours ? last_rate : ours ))
    done
    check "no-op endpoint / nginx's 2-byte file" "$(ratio "$ours" "$theirs")" ">=" 0.7
    stop_server

    mkdir -p "$work/cmp-tls"
    cp "$work/nginx-tls"/server-*.pem "$work/cmp-tls/"
    theirs=0 ours=0
    start_server cmp-tls "sqlite:$work/cmp.db"
    for _ in 1 2; do
        run_ab "nginx: a 2-byte file, a new TLS connection each" "https://127.0.0.1:$tls_port/two"
        theirs=$(( last_rate > theirs ? last_rate : theirs ))
        run_ab "server: GET /Vesperine/ping, a new TLS connection each" "$server_address/Vesperine/ping"
        ours=$(( last_rate > ours ? last_rate : ours ))
    done
    check "new TLS connections / nginx's" "$(ratio "$ours" "$theirs")" ">=" 0.9
    stop_server
    kill "$nginx_pid"; wait "$nginx_pid" 2>/dev/null || true; nginx_pid=""
}

measure() {
    local name=$1 db=$2
    echo "== $name, reused connections ($connections connections, ${seconds}s each)"
    start_server "$name-plain" "$db" --plain-http
    make_accounts
    run_wrk "no-op endpoint (ping)" ping; local noop=$last_rate
    run_wrk "saveEp.php" saveEp.php; local save=$last_rate save_p99=$last_p99
    run_wrk "login9.php" login9.php; local login=$last_rate login_p99=$last_p99
    check "saveEp.php / no-op" "$(ratio "$save" "$noop")" ">=" 0.5
    check "login9.php / no-op" "$(ratio "$login" "$noop")" ">=" 0.5
    check "saveEp.php p99 (ms)" "$save_p99" "<=" 20
    check "login9.php p99 (ms)" "$login_p99" "<=" 20
    stop_server
    echo "== $name, a new TLS connection and a full handshake per request ($connections connections, ${seconds}s)"
    start_server "$name-tls" "$db"
    make_accounts
    run_ab "saveEp.php, full TLS handshake each" "$server_address/Vesperine/saveEp.php" post
    stop_server
}

if [[ " $parts " == *" held "* ]]; then held_connections; fi
if [[ " $parts " == *" nginx "* ]]; then beside_nginx; fi
if [[ " $parts " == *" storage "* && " $engines " == *" sqlite "* ]]; then measure sqlite "sqlite:$work/bench.db"; fi
if [[ " $parts " != *" storage "* || " $engines " != *" postgresql "* ]]; then
    finish
    exit 0
fi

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
    -o "-c listen_addresses=127.0.0.1 -p $pg_port -k $pg_dir -c max_connections=200" start >/dev/null
measure postgresql "postgresql://amorelle@127.0.0.1:$pg_port/postgres"
finish
