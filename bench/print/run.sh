#!/usr/bin/env bash
# Times the printed order of a 500-row order: building the document, writing the PDF.
# usage: run.sh <builddir>
set -euo pipefail
build=$(cd "${1:-build/bench}" && pwd)
"$build/bin/bench_print" "$build/share/ordivo"
