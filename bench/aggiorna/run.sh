#!/usr/bin/env bash
# Times the order package, the master-data installation and a whole update run against the
# head-office simulator on loopback.
# usage: run.sh <builddir>
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/ordivo-demo" --out "$work/Anagrafica50k.mdb" --scale 26 >/dev/null
"$build/bin/bench_aggiorna" "$build/share/ordivo" "$work" "$here/../../tools/head-office/head-office.py" "$build/bin/ordivo-cab"
