#!/usr/bin/env bash
# The run command: installs what is missing, builds the release preset, starts
# a local vt2hubd with its demo world on a free port of this machine, and the
# hub against it in a window (the EXIT button, Escape with /Q, or the close
# box end it; the server stops with the hub). Without a display the hub runs
# headless through a short script and the screenshots are listed.
#
#   bash scripts/demo.sh [hub options, e.g. /F for full screen]
#   bash scripts/demo.sh --gallery    the toolkit's gadget gallery instead
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
bin="$root/build/release/bin"
data="$root/build/release/data"
out="$root/build/release/demo"
mkdir -p "$out"

have_display() { [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; }

if [[ "${1:-}" == "--gallery" ]]; then
    shift
    if have_display; then
        exec "$bin/gallery" /W /Q "$@"
    fi
    printf 'move 150 125\nclick 150 125\ntype Hello\nwait 100\nshot gallery.png\nquit\n' >"$out/gallery-script.txt"
    (cd "$out" && VT2_VIDEO=headless VT2_SCRIPT=gallery-script.txt "$bin/gallery" /LOG=events.log)
    echo "demo: screenshot $out/gallery.png, event log $out/events.log"
    exit 0
fi

rm -f "$out/ports" "$out"/hub-*.png
"$bin/vt2hubd" --port 0 --file-port 0 --udp-port 0 --update-port 0 --port-file "$out/ports" \
    --log "$out/vt2hubd.log" >"$out/vt2hubd.out" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    [[ -s "$out/ports" ]] && break
    sleep 0.05
done
port=$(awk '$1 == "hub" { print $2 }' "$out/ports")
[[ -n "$port" ]] || { echo "demo: vt2hubd did not start (see $out/vt2hubd.out)"; exit 1; }
echo "demo: vt2hubd serves the demo world on 127.0.0.1:$port (transcript: $out/vt2hubd.log)"

hub_args=(/H=127.0.0.1 "/P=$port" /K=demo-pilot)
if have_display; then
    echo "demo: the hub opens in a window"
    (cd "$data" && VT2_REGISTRY="$out/registry" "$bin/vt2h" /W "${hub_args[@]}" "$@") || true
    exit 0
fi

# Without a game.cfg (a first start) the hub opens its options over the main
# screen; their back button saves the file and shows the lobby.
options_steps=""
if [[ ! -f "$data/game.cfg" ]]; then
    options_steps=$'wait 1000\nshot '"$out"$'/hub-0-options.png\nclick 738 564\n'
fi
cat >"$out/hub-script.txt" <<SCRIPT
# Let the demo world arrive, look at the lobby, then leave through EXIT and
# the exit dialog the server's farewell brings up.
${options_steps}wait 2500
shot $out/hub-1-lobby.png
move 745 564
wait 200
shot $out/hub-2-pointer.png
click 745 564
wait 300
shot $out/hub-3-exit-dialog.png
click 201 319
SCRIPT
echo "demo: no display here (\$DISPLAY is not set); running the hub headless"
(cd "$data" && VT2_VIDEO=headless VT2_SCRIPT="$out/hub-script.txt" VT2_REGISTRY="$out/registry" \
    "$bin/vt2h" "${hub_args[@]}" "$@") || true
echo "demo: screenshots:"
ls -1 "$out"/hub-*.png
