#!/usr/bin/env bash
# Times the history of a customer with about 300 orders among 30,000, and a copy of 300 rows.
# usage: run.sh <builddir>
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/ordivo-demo" --out "$work/Anagrafica.mdb" --ordini "$work/Ordini.mdb" --orders 30000 >/dev/null
"$build/bin/bench_storico" "$work"
