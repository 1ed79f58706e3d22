#!/usr/bin/env bash
# Fuzzes every libFuzzer target of the tree for a while:
#
#   bash scripts/fuzz.sh [SECONDS] [NAME...]
#
# builds the fuzz preset, then runs each target build/fuzz/bin/fuzz_* (or only
# the NAMEs given, with or without the "fuzz_" prefix) for SECONDS seconds
# (default 60), one after the other, at a low priority. A target starts from
# its committed seeds (fuzz/seeds/NAME) and from what earlier runs of this
# script found (build/fuzz/corpus/NAME); new inputs go to the latter, never
# into the tree. An input that crashes a target is kept in
# build/fuzz/crashes/NAME/: make it a seed once the fault is fixed.
#
# Environment: FUZZ_JOBS=N runs N targets at once (default 1), FUZZ_NICE the
# priority (default 15), FUZZ_NO_BUILD=1 skips the build.
#
# Prints one line per target (runs, inputs found, crash or not) and exits
# non-zero when any target crashed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -eq 0 ]]; then
    echo "usage: scripts/fuzz.sh [SECONDS] [NAME...]" >&2
    exit 2
fi
shift $(($# > 0 ? 1 : 0))
jobs=${FUZZ_JOBS:-1}
niceness=${FUZZ_NICE:-15}

if [[ -z "${FUZZ_NO_BUILD:-}" ]]; then
    cmake --preset fuzz >/dev/null || exit 1
    cmake --build --preset fuzz -j 2 --target fuzz_targets || exit 1
fi

targets=()
if [[ $# -gt 0 ]]; then
    for name in "$@"; do
        targets+=("build/fuzz/bin/fuzz_${name#fuzz_}")
    done
else
    for target in build/fuzz/bin/fuzz_*; do
        [[ -x "$target" ]] && targets+=("$target")
    done
fi
if [[ ${#targets[@]} -eq 0 ]]; then
    echo "fuzz: no targets in build/fuzz/bin" >&2
    exit 1
fi

logs=build/fuzz/logs
mkdir -p "$logs"

run_one() { # <target>
    local target=$1 name corpus crashes seeds log
    name=${target##*/fuzz_}
    corpus=build/fuzz/corpus/$name
    crashes=build/fuzz/crashes/$name
    seeds=fuzz/seeds/$name
    log=$logs/$name.log
    if [[ ! -x "$target" ]]; then
        echo "fuzz $name: no such target ($target)"
        return 1
    fi
    mkdir -p "$corpus" "$crashes"
    local dirs=("$corpus")
    [[ -d "$seeds" ]] && dirs+=("$seeds")
    # New inputs land in the first directory: the build tree's corpus.
    nice -n "$niceness" "$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$crashes/" "${dirs[@]}" >"$log" 2>&1
    local status=$?
    local runs found
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    found=$(sed -n 's/^stat::new_units_added: *//p' "$log" | tail -n 1)
    if [[ $status -eq 0 ]]; then
        printf 'fuzz %-14s %7ss %10s runs %6s new inputs  ok\n' "$name" "$seconds" "${runs:-?}" "${found:-?}"
        return 0
    fi
    printf 'fuzz %-14s %7ss %10s runs %6s new inputs  CRASHED (exit %d)\n' "$name" "$seconds" "${runs:-?}" \
        "${found:-?}" "$status"
    grep -E 'ERROR:|SUMMARY:|Test unit written|deadly signal|Failed' "$log" | head -n 8 | sed 's/^/    /'
    return 1
}

failed=0
running=0
for target in "${targets[@]}"; do
    if [[ "$jobs" -le 1 ]]; then
        run_one "$target" || failed=$((failed + 1))
        continue
    fi
    run_one "$target" &
    running=$((running + 1))
    if [[ $running -ge $jobs ]]; then
        wait -n || failed=$((failed + 1))
        running=$((running - 1))
    fi
done
while [[ $running -gt 0 ]]; do
    wait -n || failed=$((failed + 1))
    running=$((running - 1))
done

echo "fuzz: ${#targets[@]} targets, $failed crashed (logs in $logs)"
[[ $failed -eq 0 ]]
