#!/usr/bin/env bash
# Prints an order whose conditions are 40,000 runs in one paragraph (time), then one whose
# letterhead and conditions both hold 44 large pictures (peak memory, each in its own process).
# usage: run.sh <builddir>; exits 1 when a figure misses its target.
set -uo pipefail
build=$(cd "${1:-build/bench}" && pwd)
status=0
"$build/bin/bench_letterhead" runs "$build/share/ordivo" || status=1
"$build/bin/bench_letterhead" pictures "$build/share/ordivo" || status=1
exit $status
