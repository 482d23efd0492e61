#!/usr/bin/env bash
# Times the master-data lookups on a large generated database.
# usage: run.sh <builddir>
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/ordivo-demo" --out "$work/Anagrafica.mdb" --scale 26
"$build/bin/bench_masterdata" "$work"
