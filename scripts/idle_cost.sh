#!/usr/bin/env bash
# What a program costs while it waits: CPU time (from /proc/PID/task/*/schedstat)
# and voluntary context switches, i.e. wake-ups (from /proc/PID/task/*/status),
# summed over its threads and measured over a span of time.
#
#   bash scripts/idle_cost.sh PID [SECONDS]
#       one running program (20 s by default); prints
#       "<name> (pid N): X.XXX % of a core, Y.Y wake-ups/s over S s"
#
#   bash scripts/idle_cost.sh --xvfb [BIN_DIR [SECONDS]]
#       starts a private Xvfb, vt2hubd with its demo world, the hub signed in
#       against it (in a window, no sound) and the gadget gallery, and
#       measures the hub and then the gallery one after the other.
#       BIN_DIR holds the programs (default build/release/bin; its data is
#       taken from ../data). Extra hub options go in HUB_OPTIONS.
#
# Threads that end during the span take their counts with them; the programs
# measured here keep theirs for their whole run.
set -euo pipefail

# Prints "<cpu-ns> <voluntary-switches>" summed over the threads of a process.
sample() {
    local pid=$1 ns=0 switches=0 task run value
    for task in /proc/"$pid"/task/*; do
        read -r run _ <"$task/schedstat" || continue
        value=$(awk '/^voluntary_ctxt_switches:/ { print $2 }' "$task/status" 2>/dev/null || echo 0)
        ns=$((ns + run))
        switches=$((switches + ${value:-0}))
    done
    echo "$ns $switches"
}

measure() {
    local pid=$1 seconds=${2:-20} name before after t0 t1
    [[ -d /proc/$pid ]] || { echo "idle_cost: no process $pid" >&2; return 1; }
    name=$(cat /proc/"$pid"/comm)
    t0=$(date +%s%N)
    before=$(sample "$pid")
    sleep "$seconds"
    after=$(sample "$pid")
    t1=$(date +%s%N)
    [[ -d /proc/$pid ]] || { echo "idle_cost: $name (pid $pid) ended during the measurement" >&2; return 1; }
    read -r ns0 sw0 <<<"$before"
    read -r ns1 sw1 <<<"$after"
    awk -v name="$name" -v pid="$pid" -v ns=$((ns1 - ns0)) -v sw=$((sw1 - sw0)) -v wall=$((t1 - t0)) \
        'BEGIN { printf "%s (pid %d): %.3f %% of a core, %.1f wake-ups/s over %.1f s\n",
                 name, pid, 100 * ns / wall, sw * 1e9 / wall, wall / 1e9 }'
}

if [[ "${1:-}" != "--xvfb" ]]; then
    [[ $# -ge 1 ]] || { sed -n '2,17p' "$0"; exit 2; }
    measure "$1" "${2:-20}"
    exit 0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${2:-$root/build/release/bin}" && pwd)
data=$(cd "$bin/../data" && pwd)
seconds=${3:-20}
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# A private X server; it writes its display number once it accepts clients.
exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1920x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 5>&-
until [[ -s "$work/display" ]]; do
    kill -0 "${pids[0]}" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.05
done
export DISPLAY=":$(cat "$work/display")"

"$bin/vt2hubd" --port 0 --file-port 0 --udp-port 0 --update-port 0 --port-file "$work/ports" \
    --log "$work/hubd.log" >"$work/hubd.out" 2>&1 &
pids+=($!)
until [[ -s "$work/ports" ]]; do
    kill -0 "${pids[1]}" 2>/dev/null || { cat "$work/hubd.out" >&2; exit 1; }
    sleep 0.05
done
port=$(awk '$1 == "hub" { print $2 }' "$work/ports")

# shellcheck disable=SC2086 # HUB_OPTIONS is a list of words
(cd "$data" && exec env VT2_REGISTRY="$work/registry" "$bin/vt2h" /W /NS /H=127.0.0.1 "/P=$port" \
    /K=demo-pilot ${HUB_OPTIONS:-}) >"$work/hub.out" 2>&1 &
hub=$!
pids+=("$hub")
# Signed in and shown: the server has sent the pilot the welcome, and the window is up.
until grep -q 'Welcome to the hub' "$work/hubd.log" 2>/dev/null; do
    kill -0 "$hub" 2>/dev/null || { cat "$work/hub.out" >&2; exit 1; }
    sleep 0.05
done
xdotool search --sync --name '^Vantor 2 Hub$' >/dev/null
measure "$hub" "$seconds"

(cd "$data" && exec "$bin/gallery" /W) >"$work/gallery.out" 2>&1 &
gallery=$!
pids+=("$gallery")
xdotool search --sync --name '^Vantor 2 Gadget Gallery$' >/dev/null
measure "$gallery" "$seconds"
