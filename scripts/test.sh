#!/usr/bin/env bash
# The one command that installs, builds and tests everything:
#   1. installs the Debian packages (scripts/bootstrap.sh)
#   2. builds the release preset and runs every test label
#   3. builds the asan preset (AddressSanitizer + UBSan) and runs the unit and
#      integration labels under it
#   4. runs every test program once more as one whole process, its tests in a
#      random order (CTest runs each test in a process of its own, which hides
#      tests that depend on what an earlier one left behind)
#   5. builds the Debian package (scripts/package.sh), checks it with lintian
#      (errors fail the run), unpacks it and runs the layout tests on it
#   6. builds the libFuzzer targets and runs each over its committed seeds
# Ends with one line "N passed, N failed[, N skipped]" and a non-zero exit on any failure.
#
# In CI (the environment variable CI set to anything but "", "0" or "false";
# .ci/run sets it) a skipped test is a failure: the bootstrap installs
# everything the tests need, so a skip there means a test silently did not run.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/bootstrap.sh || { echo "bootstrap failed"; exit 1; }

in_ci() {
    case "${CI:-}" in
        "" | 0 | false | FALSE | False) return 1 ;;
        *) return 0 ;;
    esac
}

jobs=$(nproc)
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
build_failures=0

step() { printf '\n== %s\n' "$*"; }

run_ctest() { # <build dir> <junit file> [ctest args...]
    local dir=$1 junit=$2
    shift 2
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" --output-junit "$junit" "$@" |
        tee "$junit.log"
}

# Each test program of a build as one process, its tests shuffled. Every
# program counts as one result; the tests it skipped are counted too.
whole_passed=0
whole_failed=0
whole_skipped=0
run_whole() { # <build dir>
    local dir=$1 exe name log skips
    while IFS= read -r exe; do
        name=${exe##*/}
        log="$results/whole_$name.log"
        # The same working directory CTest gives the program's tests.
        if (cd "$(dirname "$exe")" && timeout 1800 "./$name" --gtest_shuffle) >"$log" 2>&1; then
            whole_passed=$((whole_passed + 1))
            echo "whole run passed: $name"
        else
            whole_failed=$((whole_failed + 1))
            echo "whole run FAILED: $name ($(grep -m1 -o 'Randomizing tests. orders with a seed of [0-9]*' "$log"))"
            grep -E '^\[  FAILED  \]|Failure$' "$log" | head -n 40
        fi
        skips=$(grep -cE '^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$' "$log")
        if [[ $skips -gt 0 ]]; then
            whole_skipped=$((whole_skipped + skips))
            grep -E '^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$' "$log" | sed "s/^/$name: /"
        fi
    done < <(find "$dir/tests" -type f -perm -u+x -regex '.*/test_[a-z0-9_]*_\(unit\|integration\|e2e\)' | sort)
}

step "release: configure and build"
if cmake --preset release && cmake --build --preset release -j "$jobs"; then
    step "release: all tests"
    run_ctest build/release "$results/release.xml"
    step "release: every test program whole, its tests shuffled"
    run_whole build/release
else
    echo "release build failed"
    build_failures=$((build_failures + 1))
fi

package_passed=0
package_failed=0
step "package: build, lintian, and the layout tests on the unpacked package"
if [[ $build_failures -eq 0 ]] && deb=$(bash scripts/package.sh | tail -n 1) && [[ -f "$deb" ]]; then
    echo "package: $deb"
    if lintian --fail-on error --no-tag-display-limit "$deb"; then
        echo "lintian: no errors"
        package_passed=$((package_passed + 1))
    else
        echo "lintian FAILED"
        package_failed=$((package_failed + 1))
    fi
    unpacked="$results/unpacked"
    if dpkg-deb -x "$deb" "$unpacked"; then
        VT2_INSTALLED_ROOT="$unpacked" run_ctest build/release "$results/package.xml" -R '^packaging\.'
    else
        echo "the package does not unpack"
        package_failed=$((package_failed + 1))
    fi
else
    echo "package build failed"
    package_failed=$((package_failed + 1))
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
xmls=("$results"/release.xml "$results"/package.xml "$results"/asan.xml)
tests=$(count tests "${xmls[@]}")
failed=$(count failures "${xmls[@]}")
skipped=$(( $(count skipped "${xmls[@]}") + $(count disabled "${xmls[@]}") ))
passed=$((tests - failed - skipped + fuzz_passed + whole_passed + package_passed))
skipped=$((skipped + whole_skipped))
failed=$((failed + fuzz_failed + build_failures + whole_failed + package_failed))
if [[ $skipped -gt 0 ]] && in_ci; then
    echo
    echo "$skipped skipped in CI, where every test must run:"
    grep -h '\*\*\*Skipped' "$results"/*.xml.log 2>/dev/null
    failed=$((failed + skipped))
fi

summary="$passed passed, $failed failed"
[[ $skipped -gt 0 ]] && summary="$summary, $skipped skipped"
echo
echo "$summary"
[[ $failed -eq 0 && $tests -gt 0 ]]
