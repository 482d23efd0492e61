#!/usr/bin/env bash
# Runs every benchmark against a Release build tree and prints their figures.
set -uo pipefail
build=$(cd "${1:-build/bench}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
status=0
run() { echo "== $*"; "$@" || status=1; }
# One line per benchmark:
run "$build/bin/bench_orders" "$build/share/ordivo"
exit $status
