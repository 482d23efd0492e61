#!/usr/bin/env bash
# Times the archive and the statistics on 30,000 orders with about 600,000 rows.
# usage: run.sh <builddir>
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/ordivo-demo" --out "$work/Anagrafica.mdb" --ordini "$work/Ordini.mdb" --orders 30000
"$build/bin/bench_archive" "$work"
