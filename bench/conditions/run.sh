#!/usr/bin/env bash
# Times the printed order whose conditions file is 1 MiB of rich text, from the files to the PDF.
# usage: run.sh <builddir>; exits 1 when the figure misses its target.
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
"$build/bin/bench_print_conditions" "$build/share/ordivo"
