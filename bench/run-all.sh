#!/usr/bin/env bash
# Runs every benchmark against a Release build tree and prints their figures. A benchmark that
# misses a target marks the line "** over target" (or "** failed") and exits non-zero; at the end
# the lines that missed are repeated, with the benchmark they came from, and the status is 1.
set -uo pipefail
build=$(cd "${1:-build/bench}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
status=0
missed=()
# A benchmark's name: its program, or the folder of its script.
name_of() { if [ "$1" = bash ]; then basename "$(dirname "$2")"; else basename "$1"; fi; }
run() {
    echo "== $*"
    local out rc line named=0
    out=$(mktemp)
    "$@" 2>&1 | tee "$out"
    rc=${PIPESTATUS[0]}
    while IFS= read -r line; do
        missed+=("$(name_of "$@"): $line")
        named=1
    done < <(grep -E '\*\* (over target|failed)' "$out")
    if [ "$rc" -ne 0 ] && [ "$named" -eq 0 ]; then
        missed+=("$(name_of "$@"): exit status $rc")
        named=1
    fi
    [ "$named" -eq 0 ] || status=1
    rm -f "$out"
}
# One line per benchmark:
run "$build/bin/bench_orders" "$build/share/ordivo"
run "$build/bin/bench_ordine" "$build/share/ordivo"
run bash "$here/cabwrite/run.sh" "$build"
run bash "$here/cabread/run.sh" "$build"
run bash "$here/ftp/run.sh" "$build"
run bash "$here/masterdata/run.sh" "$build"
run bash "$here/zoom/run.sh" "$build"
run bash "$here/storico/run.sh" "$build"
run bash "$here/archive/run.sh" "$build"
run bash "$here/print/run.sh" "$build"
run bash "$here/conditions/run.sh" "$build"
run bash "$here/letterhead/run.sh" "$build"
run bash "$here/orderentry/run.sh" "$build"
run bash "$here/aggiorna/run.sh" "$build"
run bash "$here/fleet/run.sh" "$build"
if [ "$status" -ne 0 ]; then
    echo
    echo "== missed targets:"
    printf '  %s\n' "${missed[@]}"
fi
exit $status
