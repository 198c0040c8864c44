#!/usr/bin/env bash
# Times the game's start from process start to the catalogue menu with cached content and a local
# game server, and measures the peak memory of playing an episode of the demo novel.
#
# The game runs headless on its virtual clock, so the fixed waits of the start (a second in the first
# scene, a tenth in the menu) cost frames, not wall time. Goals: start at most 400 ms wall time, peak
# memory while playing at most 150 MB.
#
#   bench/flow_startup.sh            (uses build/release, as ./scripts/bench does)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build="$root/build/release"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMORELLE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target amorelle amorelle-server amorelle-content

work=$(mktemp -d)
server=""
cleanup() {
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/amorelle-content" build novels -o "$work/content" >/dev/null
key=$("$build/gameserver/amorelle-server" init --data-dir "$work/server")
# The local server announces the version of the game built here, so its menu is not held for an update.
version=$(sed -n 's/^project(Amorelle VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
"$build/gameserver/amorelle-server" admin --data-dir "$work/server" --db "sqlite:$work/server/bench.sqlite" config set config.v "$version" >/dev/null

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=18443
while listening "$port"; do port=$((port + 1)); done
"$build/gameserver/amorelle-server" --listen "127.0.0.1:$port" --data-dir "$work/server" \
    --db "sqlite:$work/server/bench.sqlite" --content "$work/content" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1 100); do listening "$port" && break; sleep 0.1; done

game=("$build/src/app/amorelle" --headless --data-dir "$work/game" --server "https://127.0.0.1:$port/Vesperine/"
      --pin "$key" --content "$work/content")
# 1.5 s of game time: the first scene's second, the menu's start-up and its tenth.
frames=90
# A first run fills the content cache, given the time the download takes; the timed runs start with it.
"${game[@]}" --frames 900 >/dev/null 2>&1

best=""
for run in 1 2 3 4 5; do
    start=$(date +%s%N)
    "${game[@]}" --frames "$frames" >/dev/null 2>&1
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    echo "start to menu, run $run: ${ms} ms"
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
echo "start to menu: best ${best} ms (goal 400 ms)"

# Peak memory: the preview plays the demo novel's first episode for 20 s of game time.
/usr/bin/time -f "%M" -o "$work/peak" "$build/src/app/amorelle" --headless --data-dir "$work/game" \
    --preview n1 1 --content "$work/content" --frames 1200 >/dev/null 2>&1
peak=$(tail -1 "$work/peak")
echo "peak memory playing an episode: $((peak / 1024)) MB (goal 150 MB)"
