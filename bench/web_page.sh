#!/usr/bin/env bash
# The web version's goals in headless chromium (bench/web_page.mjs): first interactive menu frame with a
# warm cache <= 1.5 s, the page's download <= 6 MB compressed, story frame <= 8 ms.
#
#   bench/web_page.sh            (builds build/web and the server of build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build="$root/build/release"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMORELLE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target amorelle-server amorelle-content
./scripts/web >/dev/null
(cd tests/web && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --silent; })

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^project(Amorelle VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
cd tests/web
node ../../bench/web_page.mjs --server "$build/gameserver/amorelle-server" --content-tool "$build/tools/amorelle-content" \
    --novels "$root/novels" --web "$root/build/web" --work "$work" --version "$version"
