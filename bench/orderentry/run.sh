#!/usr/bin/env bash
# usage: run.sh <builddir>
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
"$build/bin/bench_orderentry" "$build/share/ordivo"
