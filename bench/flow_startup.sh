#!/usr/bin/env bash
# Times the game's start from process start to the catalogue menu with cached content and a local
# game server, and measures the peak memory of playing episode 1 of the demo novel to its end panel.
#
# The start runs headless on its virtual clock, so the fixed waits of the start (the first scene's
# half second) cost frames, not wall time. The episode is played in the terminal player
# as a player would: a tap whenever a line shows, the first offered button whenever a choice or the
# wardrobe asks, until "To the menu" shows. Goals: start at most 400 ms wall time, peak memory over the
# episode at most 90 MB; its floor, in the same run, is the peak of the same program started and left
# at its first scene.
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
# 1 s of game time: the first scene's half second and the menu's start-up.
frames=60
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

# Plays whatever the terminal player shows until the end panel: the first button that is not one of
# the story's own (menu, wardrobe, report, settings, the crystal count) nor the editor's steps through
# looks when there is one, else a tap.
play_to_end_panel() {
    coproc GAME { "$@" 2>/dev/null; }
    local out=${GAME[0]} in=${GAME[1]} line pick i
    local fixed='^(Menu|Wardrobe|Report a problem|Settings|History|Skip: (on|off)|Auto: (on|off)|Previous|Next|[0-9]+ crystal\(s\))$'
    local -a names=() numbers=()
    taps=0 choices=0 reached=""
    local deadline=$((SECONDS + 240))
    while [ $SECONDS -lt $deadline ] && [ -z "$reached" ]; do
        while IFS= read -r -t 0.05 line <&"$out"; do
            if [[ $line == *$'\e[2J'* ]]; then names=(); numbers=(); fi
            if [[ $line =~ ^(.*\[)?\[([0-9]+)\]\ (.*)$ ]]; then
                numbers+=("${BASH_REMATCH[2]}"); names+=("${BASH_REMATCH[3]}")
            fi
        done
        pick=""
        for i in "${!names[@]}"; do
            if [[ ${names[$i]} == "To the menu" ]]; then reached=1; fi
            if [[ ! ${names[$i]} =~ $fixed ]] && [ -z "$pick" ]; then pick=${numbers[$i]}; fi
        done
        [ -n "$reached" ] && break
        if [ -n "$pick" ]; then
            printf '%s' "$pick" >&"$in"; choices=$((choices + 1)); names=(); numbers=(); sleep 0.3
        else
            printf ' ' >&"$in"; taps=$((taps + 1)); sleep 0.1
        fi
    done
    exec {in}>&-
    wait "$GAME_PID" 2>/dev/null || true
}

play_to_end_panel /usr/bin/time -f "%M" -o "$work/peak" "$build/src/app/amorelle" --tty --data-dir "$work/play" \
    --preview n1 1 --content "$work/content"
peak=$(tail -1 "$work/peak")
/usr/bin/time -f "%M" -o "$work/floor" "$build/src/app/amorelle" --headless --data-dir "$work/play" --frames 1 \
    >/dev/null 2>&1
floor=$(tail -1 "$work/floor")
if [ -z "$reached" ]; then echo "the episode did not reach its end panel ($taps taps, $choices choices)"; exit 1; fi
echo "peak memory over episode 1 to its end panel ($taps taps, $choices choices): $((peak / 1024)) MB (goal 90 MB)"
echo "floor (the game at its first scene): $((floor / 1024)) MB; ratio $(awk "BEGIN{printf \"%.2f\", $peak/$floor}")"
