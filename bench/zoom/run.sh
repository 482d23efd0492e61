#!/usr/bin/env bash
# Times the customer lookup on an agent with about 50,000 customers.
# usage: run.sh <builddir>
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/ordivo-demo" --out "$work/Anagrafica.mdb" --scale 26
"$build/bin/bench_zoom" "$work"
