#!/usr/bin/env bash
# The run command: installs what is missing, builds the release preset and
# starts the gadget gallery in a window (Escape or the close box ends it).
# Without a display it runs the gallery headless through a short script and
# says where the screenshots are.
#
#   bash scripts/demo.sh [gallery options, e.g. /F for full screen]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
gallery="$root/build/release/bin/gallery"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    echo "demo: the gadget gallery opens in a window; Escape or the close box ends it"
    exec "$gallery" /W /Q "$@"
fi

out="$root/build/release/demo"
mkdir -p "$out"
rm -f "$out"/gallery-*.png "$out/events.log"
cat >"$out/demo-script.txt" <<'SCRIPT'
# Hover a tile, click it, type into it; destroy a gadget; show the frame rate.
move 150 125
wait 100
shot gallery-1-hover.png
click 150 125
type Hello
wait 100
shot gallery-2-typed.png
click 650 440
wait 100
move 420 300
key ctrl+F2
wait 1100
shot gallery-3-after.png
quit
SCRIPT
echo "demo: no display here (\$DISPLAY is not set); running the gallery headless"
(cd "$out" && VT2_VIDEO=headless VT2_SCRIPT=demo-script.txt "$gallery" /LOG=events.log)
echo "demo: screenshots:"
ls -1 "$out"/gallery-*.png
echo "demo: event log: $out/events.log"
