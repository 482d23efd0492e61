#!/usr/bin/env bash
# Runs every benchmark against a Release build tree and prints their figures.
set -uo pipefail
build=$(cd "${1:-build/bench}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
status=0
run() { echo "== $*"; "$@" || status=1; }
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
exit $status
