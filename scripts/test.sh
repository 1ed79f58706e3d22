#!/usr/bin/env bash
# The one command that installs, builds and tests everything:
#   1. installs the Debian packages (scripts/bootstrap.sh)
#   2. builds the release preset and runs every test label
#   3. builds the asan preset (AddressSanitizer + UBSan) and runs the unit and
#      integration labels under it
#   4. builds the libFuzzer targets and runs each over its committed seeds
# Ends with one line "N passed, N failed[, N skipped]" and a non-zero exit on any failure.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/bootstrap.sh || { echo "bootstrap failed"; exit 1; }

jobs=$(nproc)
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
build_failures=0

step() { printf '\n== %s\n' "$*"; }

run_ctest() { # <build dir> <junit file> [ctest args...]
    local dir=$1 junit=$2
    shift 2
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" --output-junit "$junit" "$@"
}

step "release: configure and build"
if cmake --preset release && cmake --build --preset release -j "$jobs"; then
    step "release: all tests"
    run_ctest build/release "$results/release.xml"
else
    echo "release build failed"
    build_failures=$((build_failures + 1))
fi

step "asan: configure and build"
if cmake --preset asan && cmake --build --preset asan -j "$jobs"; then
    step "asan: unit and integration tests"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_ctest build/asan "$results/asan.xml" -L 'unit|integration'
else
    echo "asan build failed"
    build_failures=$((build_failures + 1))
fi

fuzz_passed=0
fuzz_failed=0
step "fuzz: build the targets and replay their seeds"
if cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$jobs" --target fuzz_targets; then
    for target in build/fuzz/bin/fuzz_*; do
        [[ -x "$target" ]] || continue
        name=${target##*/fuzz_}
        seeds=fuzz/seeds/$name
        if [[ -d "$seeds" ]] && "$target" -runs=0 "$seeds" >"$results/fuzz_$name.log" 2>&1; then
            fuzz_passed=$((fuzz_passed + 1))
        else
            echo "fuzz target $name failed on its seeds:"
            tail -n 30 "$results/fuzz_$name.log" 2>/dev/null
            fuzz_failed=$((fuzz_failed + 1))
        fi
    done
else
    echo "fuzz build failed"
    build_failures=$((build_failures + 1))
fi

count() { # <attribute> <junit files...>
    local attr=$1 total=0 f v
    shift
    for f in "$@"; do
        [[ -f "$f" ]] || continue
        v=$(sed -n "s/^[[:space:]]*$attr=\"\([0-9]*\)\".*/\1/p" "$f" | head -n 1)
        total=$((total + ${v:-0}))
    done
    echo "$total"
}
xmls=("$results"/release.xml "$results"/asan.xml)
tests=$(count tests "${xmls[@]}")
failed=$(count failures "${xmls[@]}")
skipped=$(( $(count skipped "${xmls[@]}") + $(count disabled "${xmls[@]}") ))
passed=$((tests - failed - skipped + fuzz_passed))
failed=$((failed + fuzz_failed + build_failures))

summary="$passed passed, $failed failed"
[[ $skipped -gt 0 ]] && summary="$summary, $skipped skipped"
echo
echo "$summary"
[[ $failed -eq 0 && $tests -gt 0 ]]
